#pragma once

#include "widgets/services.h"

#include <memory>

namespace plendra {

class TForm1;
class TForm2;
class TForm3;
class TForm4;
class TForm5;
class TForm6;
class TForm7;
class TForm8;
class TAboutBox;
class TForm9;
class TForm10;
class TForm11;
class TForm12;
class TForm13;
class TForm14;
class TForm15;
class TForm16;
class TForm17;
class TForm18;
class TForm19;
class TForm20;
class TForm21;
class TForm22;
class TForm23;
class TMailForm;
class TRegForm;
class TSearchForm;
class TSyncForm;
class SyncService;

// Every window of the program, created once at start and alive until the program ends; opening
// a window shows it, closing it hides it. The members are declared in the order of creation,
// the main window first. Windows never include one another: they reach another window through
// the interfaces of the widgets kit that the main window implements (RecordEditors) or through
// a signal connected here.
class ProgramWindows {
  public:
    explicit ProgramWindows(const Services& services);
    ~ProgramWindows();
    ProgramWindows(const ProgramWindows&) = delete;
    ProgramWindows& operator=(const ProgramWindows&) = delete;

    TForm1& Main() const { return *main_; }
    TForm2& Settings() const { return *settings_; }
    TForm3& ContactEditor() const { return *contactEditor_; }
    TForm4& NoteEditor() const { return *noteEditor_; }
    TForm5& CalendarEditor() const { return *calendarEditor_; }
    TForm6& PlacesEditor() const { return *placesEditor_; }
    TForm7& CategoriesEditor() const { return *categoriesEditor_; }
    TForm8& LinkEditor() const { return *linkEditor_; }
    TAboutBox& About() const { return *about_; }
    TForm9& TaskEditor() const { return *taskEditor_; }
    TForm10& ContactImport() const { return *contactImport_; }
    TForm11& CsvImport() const { return *csvImport_; }
    TForm12& Notification() const { return *notification_; }
    TForm13& SecondAlarm() const { return *secondAlarm_; }
    TForm14& Today() const { return *today_; }
    TForm15& QuickNote() const { return *quickNote_; }
    TForm16& AllInOne() const { return *allInOne_; }
    TForm17& QuickAlarm() const { return *quickAlarm_; }
    TForm18& ContactSearch() const { return *contactSearch_; }
    TForm19& Converter() const { return *converter_; }
    TForm20& UpdateInformation() const { return *updateInformation_; }
    TForm21& NextDays() const { return *nextDays_; }
    TForm22& Login() const { return *login_; }
    TForm23& GroupsEditor() const { return *groupsEditor_; }
    TMailForm& Mail() const { return *mail_; }
    TSearchForm& ComplexSearch() const { return *complexSearch_; }
    TRegForm& NewUser() const { return *newUser_; }
    TSyncForm& Sync() const { return *sync_; }

  private:
    // Declared in the order of creation; destroyed in reverse, the main window last.
    std::unique_ptr<TForm1> main_;
    std::unique_ptr<TForm2> settings_;
    std::unique_ptr<TForm3> contactEditor_;
    std::unique_ptr<TForm4> noteEditor_;
    std::unique_ptr<TForm5> calendarEditor_;
    std::unique_ptr<TForm6> placesEditor_;
    std::unique_ptr<TForm7> categoriesEditor_;
    std::unique_ptr<TForm8> linkEditor_;
    std::unique_ptr<TAboutBox> about_;
    std::unique_ptr<TForm9> taskEditor_;
    std::unique_ptr<TForm10> contactImport_;
    std::unique_ptr<TForm11> csvImport_;
    std::unique_ptr<TForm12> notification_;
    std::unique_ptr<TForm13> secondAlarm_;
    std::unique_ptr<TForm14> today_;
    std::unique_ptr<TForm15> quickNote_;
    std::unique_ptr<TForm16> allInOne_;
    std::unique_ptr<TForm17> quickAlarm_;
    std::unique_ptr<TForm18> contactSearch_;
    std::unique_ptr<TForm19> converter_;
    std::unique_ptr<TForm20> updateInformation_;
    std::unique_ptr<TForm21> nextDays_;
    std::unique_ptr<TForm22> login_;
    std::unique_ptr<TForm23> groupsEditor_;
    std::unique_ptr<TMailForm> mail_;
    std::unique_ptr<TSearchForm> complexSearch_;
    std::unique_ptr<TRegForm> newUser_;
    // The sync window's engine, made before the window and destroyed after it.
    std::unique_ptr<SyncService> syncEngine_;
    std::unique_ptr<TSyncForm> sync_;
};

}  // namespace plendra
