#include "app/icons.h"

// The pictures are compiled into the static window library; naming the resource here keeps
// the linker from dropping it.
static void InitIconResources() { Q_INIT_RESOURCE(icons); }

namespace plendra {

QIcon ProgramIcon(const QString& name) {
    static const bool initialised = (InitIconResources(), true);
    Q_UNUSED(initialised);
    return QIcon(QStringLiteral(":/icons/%1.svg").arg(name));
}

}  // namespace plendra
