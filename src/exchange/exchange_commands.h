#pragma once

namespace plendra {

class DatabaseChanges;
class MainContext;
class TickControl;

// The "Сервис" menu's commands for iCalendar and vCard files. Each asks for the file in the
// file dialog (the one-second tick paused meanwhile); a cancelled dialog does nothing. An
// import is one change of the database text: it is saved whole or not at all, and the lists
// are refilled after it.

// "Экспорт в iCalendar (*.ics)": the calendar entries and tasks.
void ExportToICalendar(MainContext& main, TickControl& tick);
// "Экспорт в vCard (*.vcf)": the contacts.
void ExportToVCard(MainContext& main, TickControl& tick);
// "Импорт из iCalendar (*.ics)": events and to-dos become calendar entries and tasks.
void ImportFromICalendar(MainContext& main, DatabaseChanges& changes, TickControl& tick);
// "Импорт из vCard (*.vcf)": cards become contacts.
void ImportFromVCard(MainContext& main, DatabaseChanges& changes, TickControl& tick);

}  // namespace plendra
