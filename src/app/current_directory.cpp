/*
 * Switches the whole process's working directory, so relative paths resolve differently
 * afterwards.
 */
#include "app/current_directory.h"

#include <QDir>

namespace plendra {

bool EnterProgramFolder(const Paths& paths) {
    return QDir::setCurrent(paths.ProgramFolder());
}

}  // namespace plendra
