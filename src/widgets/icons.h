#pragma once

#include <QIcon>
#include <QString>

namespace plendra {

// The program's own pictures, by name: "new", "edit", "delete", "export", "import", "search",
// "contacts", "notes", "calendar", "links", "tasks", "clock", "converter", "today", "settings",
// "groups", "all-contacts", "categories", "places", "autodelete", "signal", "done", "program".
QIcon ProgramIcon(const QString& name);

}  // namespace plendra
