#pragma once

#include "widgets/services.h"

namespace plendra {

// Makes the program folder the current directory. The program reads some files relative to
// the program folder and others relative to the current directory; started from a desktop
// launcher or a terminal elsewhere, the two would differ and the login list would be empty.
// False when the folder cannot be entered; the current directory is unchanged then.
bool EnterProgramFolder(const Paths& paths);

}  // namespace plendra
