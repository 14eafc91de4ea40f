/*
 * Creates all the program's windows at once, keeps them for its own lifetime and wires them
 * together. The main window comes first, because nearly every other window receives a reference to
 * it. After that, signals carry requests between windows: a page or editor only announces what it
 * wants, and the connections made here choose the window that answers. The last step gives the
 * finished windows their keyboard mnemonics. Since everything exists from the start, opening a
 * window elsewhere means showing an object that is already there.
 */
#include "app/program_windows.h"

#include "alarms/alarms_form.h"
#include "alarms/alarms_form2.h"
#include "alarms/fast_tray_alarm.h"
#include "app/about.h"
#include "app/enter.h"
#include "app/fast_tray_note.h"
#include "app/main_form.h"
#include "app/renewal_info.h"
#include "app/sendmail.h"
#include "app/settings.h"
#include "calendar/calendar_page.h"
#include "calendar/editcateg.h"
#include "calendar/editplaces.h"
#include "calendar/newcalend.h"
#include "contacts/contacts_page.h"
#include "contacts/editgroups.h"
#include "contacts/ext_search.h"
#include "contacts/newcontact.h"
#include "converter/converter.h"
#include "import/contact_csv_importer.h"
#include "import/contact_importer.h"
#include "overviews/today.h"
#include "overviews/today2.h"
#include "overviews/view31.h"
#include "records/newlink.h"
#include "records/newnote.h"
#include "records/newtodo.h"
#include "search/complexsearch.h"
#include "storage/reg_form.h"
#include "sync/sync_form.h"
#include "sync/sync_service.h"
#include "widgets/mnemonics.h"

#include <QTimer>

#include <initializer_list>

namespace plendra {

// Members are initialized in the order the class declares them, whatever the order of this list.
// So main_ has to be declared before the windows that dereference it, and syncEngine_ before
// sync_. TForm1 receives *this while the other pointers are still empty, so its constructor may
// keep the reference but must not ask for another window. It must also have created its pages by
// the time it returns, because notification_ takes the clock page.
ProgramWindows::ProgramWindows(const Services& services)
    : main_(std::make_unique<TForm1>(services, *this)),
      settings_(std::make_unique<TForm2>(*main_)),
      contactEditor_(std::make_unique<TForm3>(*main_, *main_)),
      noteEditor_(std::make_unique<TForm4>(*main_, *main_)),
      calendarEditor_(std::make_unique<TForm5>(*main_, *main_)),
      placesEditor_(std::make_unique<TForm6>(*main_, *main_)),
      categoriesEditor_(std::make_unique<TForm7>(*main_, *main_)),
      linkEditor_(std::make_unique<TForm8>(*main_, *main_)),
      about_(std::make_unique<TAboutBox>(services)),
      taskEditor_(std::make_unique<TForm9>(*main_, *main_)),
      contactImport_(std::make_unique<TForm10>(*main_, *main_, *main_)),
      csvImport_(std::make_unique<TForm11>(*main_, *main_)),
      notification_(std::make_unique<TForm12>(*main_, *main_, main_->ClockPage())),
      secondAlarm_(std::make_unique<TForm13>(services)),
      today_(std::make_unique<TForm14>(*main_)),
      quickNote_(std::make_unique<TForm15>()),
      allInOne_(std::make_unique<TForm16>(*main_)),
      quickAlarm_(std::make_unique<TForm17>(*main_)),
      contactSearch_(std::make_unique<TForm18>(*main_, *main_)),
      converter_(std::make_unique<TForm19>(services, main_.get())),
      updateInformation_(std::make_unique<TForm20>(services)),
      nextDays_(std::make_unique<TForm21>(*main_)),
      login_(std::make_unique<TForm22>(services, *this)),
      groupsEditor_(std::make_unique<TForm23>(*main_, *main_)),
      mail_(std::make_unique<TMailForm>()),
      complexSearch_(std::make_unique<TSearchForm>(*main_, *main_)),
      newUser_(std::make_unique<TRegForm>(services)),
      syncEngine_(std::make_unique<EngineSyncService>()),
      sync_(std::make_unique<TSyncForm>(*main_, *main_, *main_, *syncEngine_)) {
    // Both windows live side by side, so the login window has to reload its users to show one
    // created after it was built.
    QObject::connect(newUser_.get(), &TRegForm::UserCreated, login_.get(), &TForm22::ReloadUsers);
    ContactsPage& contacts = main_->ContactsPage();
    // The contacts page needs no knowledge of the editor's class; it only emits the request.
    QObject::connect(&contacts, &ContactsPage::GroupsEditorAsked, groupsEditor_.get(),
                     &TForm23::Open);
    QObject::connect(&contacts, &ContactsPage::ExtendedSearchAsked, contactSearch_.get(),
                     &TForm18::Open);
    // The import requests lead to the same TForm1 slots as the items in the main menu, so both
    // routes behave alike.
    QObject::connect(&contacts, &ContactsPage::ContactImportAsked, main_.get(),
                     &TForm1::OpenContactImport);
    QObject::connect(&contacts, &ContactsPage::CsvContactImportAsked, main_.get(),
                     &TForm1::OpenCsvContactImport);
    QObject::connect(&contacts, &ContactsPage::SpreadsheetImporterAsked, main_.get(),
                     &TForm1::StartSpreadsheetImporter);
    // The main window's tick drives the check for due signals, so the notification window needs no
    // connection to a timer of its own here.
    QObject::connect(main_.get(), &TForm1::Ticked, notification_.get(), &TForm12::CheckSignals);
    // QTimer::start is overloaded, and qOverload<>() picks the form without arguments. It uses the
    // interval already set on the timer and restarts the count if the timer is running.
    QObject::connect(quickAlarm_.get(), &TForm17::AlarmSaved, &main_->TrayAlarmTimer(),
                     qOverload<>(&QTimer::start));
    // Open is inherited from NameListEditor, which the places and categories editors share.
    QObject::connect(&main_->CalendarPage(), &CalendarPage::PlacesEditorRequested,
                     placesEditor_.get(), &NameListEditor::Open);
    QObject::connect(&main_->CalendarPage(), &CalendarPage::CategoriesEditorRequested,
                     categoriesEditor_.get(), &NameListEditor::Open);
    // The contact editor's offer below ends in this same slot, so an entry is started the same way
    // from either place.
    QObject::connect(&main_->CalendarPage(), &CalendarPage::NewEntryRequested,
                     calendarEditor_.get(), &TForm5::OpenNewCalendarEntry);
    // OpenForNew has several overloads, so the one taking four strings must be named; a plain
    // member pointer would be ambiguous.
    QObject::connect(contactEditor_.get(), &TForm3::NewLinkOffered, linkEditor_.get(),
                     qOverload<const QString&, const QString&, const QString&, const QString&>(
                         &TForm8::OpenForNew));
    QObject::connect(contactEditor_.get(), &TForm3::NewCalendarEntryOffered, calendarEditor_.get(),
                     &TForm5::OpenNewCalendarEntry);
    // The importer only reads the rows; the main window takes care of showing them.
    QObject::connect(csvImport_.get(), &TForm11::ContactRowsRead, main_.get(),
                     &TForm1::ShowContactRows);
    // Sync waits for a successful login instead of starting when the window is created.
    QObject::connect(login_.get(), &TForm22::LoggedIn, sync_.get(), &TSyncForm::StartAfterLogin);
    // Sync messages become a tray balloon, or status bar text when no tray icon is visible.
    QObject::connect(sync_.get(), &TSyncForm::QuietNotice, main_.get(), &TForm1::ShowQuietNotice);
    // Every window reached by the keyboard alone: Alt and a letter for each button and item.
    for (QWidget* window : std::initializer_list<QWidget*>{main_.get(),
                                                           settings_.get(),
                                                           contactEditor_.get(),
                                                           noteEditor_.get(),
                                                           calendarEditor_.get(),
                                                           placesEditor_.get(),
                                                           categoriesEditor_.get(),
                                                           linkEditor_.get(),
                                                           about_.get(),
                                                           taskEditor_.get(),
                                                           contactImport_.get(),
                                                           csvImport_.get(),
                                                           notification_.get(),
                                                           secondAlarm_.get(),
                                                           today_.get(),
                                                           quickNote_.get(),
                                                           allInOne_.get(),
                                                           quickAlarm_.get(),
                                                           contactSearch_.get(),
                                                           converter_.get(),
                                                           updateInformation_.get(),
                                                           nextDays_.get(),
                                                           login_.get(),
                                                           groupsEditor_.get(),
                                                           mail_.get(),
                                                           complexSearch_.get(),
                                                           newUser_.get(),
                                                           sync_.get()}) {
        // Runs after every window has been constructed. A window added to the class needs an entry
        // in the list above as well, or it gets no mnemonics.
        GiveMnemonics(*window);
    }
}

// Defined here, where the window headers are included, because unique_ptr needs the complete type
// to delete its object. Members are destroyed in reverse order of declaration, so windows declared
// after main_ go before the form they refer to.
ProgramWindows::~ProgramWindows() = default;

}  // namespace plendra
