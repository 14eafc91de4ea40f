#pragma once

#include <QIcon>
#include <QString>

namespace plendra {

// The program's own pictures, by name: "new", "edit", "delete", "export", "import", "search",
// "contacts", "notes", "calendar", "links", "tasks", "clock", "converter", "today", "settings",
// "groups", "all-contacts", "categories", "places", "autodelete", "signal", "done", "program",
// "alarm-set", "alarm-off", "all-in-one", "mail", "help", "minimize", "restore", "quit". They are
// drawn as vector pictures, so they stay sharp at any scale of the screen.
QIcon ProgramIcon(const QString& name);

}  // namespace plendra
