#include "app/program_windows.h"

#include "app/about.h"
#include "app/enter.h"
#include "app/fast_tray_note.h"
#include "app/main_form.h"
#include "app/renewal_info.h"
#include "app/sendmail.h"
#include "contacts/contacts_page.h"
#include "contacts/editgroups.h"
#include "contacts/ext_search.h"
#include "contacts/newcontact.h"
#include "converter/converter.h"
#include "records/newlink.h"
#include "records/newnote.h"
#include "records/newtodo.h"
#include "storage/reg_form.h"

namespace plendra {

ProgramWindows::ProgramWindows(const Services& services)
    : main_(std::make_unique<TForm1>(services, *this)),
      contactEditor_(std::make_unique<TForm3>(*main_)),
      noteEditor_(std::make_unique<TForm4>(*main_)),
      linkEditor_(std::make_unique<TForm8>(*main_)),
      about_(std::make_unique<TAboutBox>(services)),
      taskEditor_(std::make_unique<TForm9>(*main_)),
      quickNote_(std::make_unique<TForm15>()),
      contactSearch_(std::make_unique<TForm18>(*main_)),
      converter_(std::make_unique<TForm19>(services, main_.get())),
      updateInformation_(std::make_unique<TForm20>(services)),
      login_(std::make_unique<TForm22>(services, *this)),
      groupsEditor_(std::make_unique<TForm23>(*main_)),
      mail_(std::make_unique<TMailForm>()),
      newUser_(std::make_unique<TRegForm>(services)) {
    QObject::connect(newUser_.get(), &TRegForm::userCreated, login_.get(), &TForm22::ReloadUsers);
    ContactsPage& contacts = main_->contactsPage();
    QObject::connect(&contacts, &ContactsPage::groupsEditorAsked, groupsEditor_.get(),
                     &TForm23::Open);
    QObject::connect(&contacts, &ContactsPage::extendedSearchAsked, contactSearch_.get(),
                     &TForm18::Open);
}

ProgramWindows::~ProgramWindows() = default;

}  // namespace plendra
