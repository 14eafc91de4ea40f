#pragma once

#include "calendar/calendar_entry.h"
#include "storage/blocks.h"
#include "storage/database_text.h"
#include "storage/result.h"
#include "widgets/report_view.h"
#include "widgets/services.h"

#include <functional>
#include <vector>

#include <QString>

class QWidget;

namespace plendra {

// What the pages and editors need from the main window, which owns the database text and the
// current user name for the whole run.
class MainContext {
  public:
    virtual ~MainContext() = default;

    // The type is qualified: inside this class and those derived from it, the bare name
    // Services is this function.
    virtual const plendra::Services& Services() const = 0;
    virtual DatabaseText& Database() = 0;
    virtual QString UserName() const = 0;
    // The main window, parent of message boxes and disabled while an editor is open.
    virtual QWidget* MainWindow() = 0;

    // Every command that changes the database text goes through here: runs change, then saves
    // the text. The change is kept only when both succeeded; otherwise the text is exactly as
    // before and the error is shown in its box ("Ошибка!" for a failed save). Refreshing the
    // lists that changed is the caller's, on true; an editor stays open on false. Nothing
    // else writes the database text to the user's file.
    virtual bool ChangeDatabase(const std::function<Result<void>(DatabaseText&)>& change) = 0;
    // FillContactsList, FillNotesList, FillCalendarList, FillLinksList, FillTasksList: after a
    // login.
    virtual void RefreshAllLists() = 0;
    // After a change: fills again the lists of the kinds it touched, and the contacts list too
    // while it shows rows that are not the database's contacts (ShowContactRows), as a refill
    // of every list would. The other lists are left as they are, showing what they showed.
    virtual void RefreshLists(const std::vector<RecordKind>& kinds) = 0;
    // Selects the row of the record with number in the list of its page (after a save, the
    // record under its new number); the other lists keep their selection.
    virtual void SelectRecord(RecordNumber number) = 0;
    // Opens the editor of a kind for a new record (the pages' "Новый" drop-down menu).
    virtual void OpenNewRecordEditor(RecordKind kind) = 0;
    // Opens the editor of a kind on the stored record with that number (the pages' "Edit";
    // for contacts OpenContactEditor, also used by the searches).
    virtual void OpenRecordEditor(RecordKind kind, RecordNumber number) = 0;
    // Opens the link editor for a new link filled in with these texts (the contact editor's
    // offer of a new contact's web address).
    virtual void OpenNewLink(const QString& name, const QString& prefix, const QString& address,
                             const QString& comment) = 0;
    // OpenCalendarEntry: the calendar entry editor on the stored entry with that number (the
    // calendar list's "Редактировать", the overlap question, the complex search).
    virtual void OpenCalendarEntry(RecordNumber number) = 0;
    // The calendar entry editor for a new entry, its fields filled from entry (date, category,
    // place, text, times, repeat code, signal time and status; number and next-signal date are
    // not used). Its opening for a new entry then sets start and end to the current time.
    virtual void OpenNewCalendarEntry(const CalendarEntry& entry) = 0;
    // Stops and starts the one-second tick (Timer1) of alarm clocks and calendar signals:
    // windows that show a file dialog or import stop it meanwhile.
    virtual void StopTick() = 0;
    virtual void StartTick() = 0;
    // Shows the import of contacts from the earlier releases' folders.
    virtual void OpenContactImport() = 0;
    // Shows the import of contacts from a CSV file into the earlier releases' contacts folder.
    virtual void OpenCsvContactImport() = 0;
    // Starts the separate spreadsheet importer, which is not part of this program.
    virtual void StartSpreadsheetImporter() = 0;
    // Shows rows in the contacts list in place of the database's contacts, until the list is
    // next filled; rows without a key name no record.
    virtual void ShowContactRows(std::vector<ReportRow> rows) = 0;
};

// Keeps the one-second tick stopped while it lives: however the command ends, the tick runs
// again afterwards.
class PausedTick {
  public:
    explicit PausedTick(MainContext& main) : main_(main) { main_.StopTick(); }
    ~PausedTick() { main_.StartTick(); }
    PausedTick(const PausedTick&) = delete;
    PausedTick& operator=(const PausedTick&) = delete;

  private:
    MainContext& main_;
};

}  // namespace plendra
