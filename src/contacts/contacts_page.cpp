/*
 * Builds the contacts tab and runs its commands: listing, filtering by group, editing, deleting,
 * exporting, and opening a contact's web address or e-mail. The list shows rows made from the
 * database text, and commands on a single contact find it by the record number of the selected
 * row, not by the row's position. Imports, the groups editor and the extended search are not
 * opened here; their buttons emit signals for others to handle. Group names and field values are
 * converted between Windows-1251 and QString at this boundary, so the record functions see stored
 * bytes only.
 */
#include "contacts/contacts_page.h"

#include "contacts/contact_export.h"
#include "contacts/contact_record.h"
#include "widgets/busy_cursor.h"
#include "widgets/cp1251.h"
#include "widgets/database_changes.h"
#include "widgets/icons.h"
#include "widgets/main_context.h"
#include "widgets/page_layout.h"
#include "widgets/path_conversion.h"
#include "widgets/record_editors.h"
#include "widgets/report_rows.h"
#include "widgets/report_view.h"

#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QToolBar>
#include <QUrl>

namespace plendra {

namespace {
// Shared by editing, deleting and opening, so that a missing selection is reported in the same
// words by each.
const QString kNoneSelected = QStringLiteral("Ни один контакт не выбран.");
}

ContactsPage::ContactsPage(QWidget* tab, MainContext& main, DatabaseChanges& changes,
                           RecordEditors& editors)
    : main_(main), changes_(changes), editors_(editors) {
    PageLayout page(tab, this);
    // The run callbacks capture this, so the page must live as long as its buttons can trigger
    // them.
    page.AddRecordToolbar(editors, RecordKind::Contact, "ToolButton13",
                          {EditButton("ToolButton15", [this] { EditSelected(); }),
                           DeleteButton("ToolButton16", [this] { DeleteSelected(); }),
                           {.designName = "ToolButton31",
                            .icon = "import",
                            .hint = "Импорт контактов из версий 1.0 - 2.0",
                            .run = [this] { emit ContactImportAsked(); },
                            .startsGroup = true},
                           {.designName = "ToolButton42",
                            .icon = "import",
                            .hint = "Импорт из *.csv файла",
                            .run = [this] { emit CsvContactImportAsked(); },
                            .hidden = true},
                           {.designName = "ToolButton52",
                            .icon = "import",
                            .hint = "Импорт контактов из MS Excel",
                            .run = [this] { emit SpreadsheetImporterAsked(); },
                            .hidden = true},
                           {.designName = "ToolButton39",
                            .icon = "export",
                            .hint = "Экспорт контактов в *.csv файл",
                            .run = [this] { ExportAll(); }},
                           {.designName = "ToolButton53",
                            .icon = "search",
                            .hint = "Расширенный поиск",
                            .run = [this] { emit ExtendedSearchAsked(); }}});

    QToolBar* filter = page.AddToolRow();
    auto* groupLabel = new QLabel(QStringLiteral("Показать только из группы:"), filter);
    GroupsList = new QComboBox(filter);
    GroupsList->setObjectName(QStringLiteral("GroupsList"));
    GroupsList->setEditable(false);
    GroupsList->setMinimumContentsLength(20);
    GroupsList->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    groupLabel->setBuddy(GroupsList);
    auto* allContacts = new QPushButton(QStringLiteral("Все контакты"), filter);
    allContacts->setObjectName(QStringLiteral("Button14"));
    allContacts->setIcon(ProgramIcon(QStringLiteral("all-contacts")));
    filter->addWidget(groupLabel);
    filter->addWidget(GroupsList);
    filter->addWidget(allContacts);
    page.AddCommands(filter, {{.designName = "ToolButton63",
                               .icon = "groups",
                               .hint = "Редактировать список групп",
                               .run = [this] { emit GroupsEditorAsked(); },
                               .startsGroup = true}});
    // The activated signal comes only from a user's choice, unlike currentIndexChanged, so
    // clearing and refilling the box in Fill starts no filter. It also comes when the same group
    // is chosen again, which then filters anew.
    connect(GroupsList, &QComboBox::activated, this,
            [this](int index) { FilterByGroup(GroupsList->itemText(index)); });
    // Fill serves as the way back from a filter: it asks for the rows of all contacts, reads the
    // group names again and empties the choice in the box.
    connect(allContacts, &QPushButton::clicked, this, &ContactsPage::Fill);

    // Made after the toolbars, so that Tab comes to the list last.
    ContactsView = new ReportView(QStringLiteral("ContactsView"),
                                  {QStringLiteral("Фамилия"), QStringLiteral("Имя"),
                                   QStringLiteral("Основное поле"), QStringLiteral("Номер")},
                                  {100, 100, 100, 100}, tab);
    ContactsView->setShowGrid(true);
    page.SetBody(ContactsView);
    page.AttachListMenu(ContactsView,
                        {{.text = "Перейти на веб-адрес контакта",
                          .run = [this] { OpenWebAddress(); },
                          .icon = "links"},
                         {.text = "Отправить письмо на e-mail контакта",
                          .run = [this] { SendMail(); },
                          .icon = "mail"},
                         {.text = "Редактировать",
                          .shortcut = QKeySequence(Qt::CTRL | Qt::Key_E),
                          .run = [this] { EditSelected(); },
                          .startsGroup = true,
                          .icon = "edit"},
                         DeleteListCommand([this] { DeleteSelected(); })},
                        [this] { EditSelected(); });
}

// A null group means no filter, which is not the same as an empty name: that one selects the
// contacts without a group. The name is converted first because ContactRows compares stored bytes.
ReportTable ContactsPage::Contacts(const QString* group) const {
    // Kept in a named variable because the optional passed below is only a view of it and must not
    // outlive the string.
    const std::string name = group ? ToCp1251(*group) : std::string();
    ReportTable rows = ReportRows(ContactRows(
        main_.Database(), group ? std::optional<std::string_view>(name) : std::nullopt));
    // The rows arrive in database order; the first column is the surname.
    SortByFirstColumn(rows);
    return rows;
}

void ContactsPage::Fill() {
    // The view gets a function instead of rows and can run it later. It captures only this, so it
    // stays valid after Fill returns, and it reads the database as it is when it runs, not as it
    // is now.
    ContactsView->SetRowsWhenNeeded([this] { return Contacts(nullptr); });
    // Without this, each further Fill would add the group names a second time.
    GroupsList->clear();
    for (const std::string& group : GroupNames(main_.Database())) {
        GroupsList->addItem(FromCp1251(group));
    }
    // A combo box makes its first added item current by itself. That choice is taken back, or the
    // box would name a group while the list shows all contacts.
    GroupsList->setCurrentIndex(-1);
}

// For callers that need the rows themselves: rows still deferred by Fill are made first, so the
// view is not handed out while its list is waiting.
ReportView& ContactsPage::ViewWithRows() const {
    ContactsView->MakeWaitingRows();
    return *ContactsView;
}

void ContactsPage::FilterByGroup(const QString& group) {
    // Built at once and not deferred as in Fill, because group refers to the caller's string, here
    // a temporary of the signal handler, which is gone by the time a deferred function would run.
    ContactsView->SetRows(Contacts(&group));
}

void ContactsPage::EditSelected() {
    if (const auto number = SelectedRecord(*ContactsView, main_, kNoneSelected)) {
        editors_.OpenRecordEditor(RecordKind::Contact, *number);
    }
}

void ContactsPage::DeleteSelected() {
    // The page supplies only the kind, the texts and DeleteContact as the removal to run; the
    // steps around it are those of the shared helper.
    DeleteSelectedRecord(*ContactsView, main_, changes_, RecordKind::Contact, kNoneSelected,
                         QStringLiteral("Вы уверены, что хотите удалить контакт?"), DeleteContact);
}

void ContactsPage::ExportAll() {
    // One file, made in memory and written in one piece: there is no part of it to keep or to
    // stop at, so the busy cursor shows while it is made.
    const Result<void> exported = [this] {
        // Lives only inside the lambda, so it ends before the error or success message is shown.
        const BusyCursor busy;
        return ExportContactsCsv(main_.Database(),
                                 FileSystemPath(main_.Services().paths.ProgramFolder()));
    }();
    if (!exported) {
        ShowError(main_, exported.Error());
        return;
    }
    // The size is passed along because a string_view does not promise a terminating null.
    main_.Services().messages.Inform(main_.MainWindow(),
                                     QString::fromUtf8(kContactsExportedMessage.data(),
                                                       qsizetype(kContactsExportedMessage.size())));
}

// Follows the selected row's number to the stored contact and hands one of its fields to the
// shell. The field is looked up in the database because the row itself holds just the names, the
// main field and the number.
void ContactsPage::OpenSelectedField(std::size_t offset, const QString& scheme) {
    const std::optional<RecordNumber> number = SelectedRecord(*ContactsView, main_, kNoneSelected);
    if (!number) {
        return;
    }
    const Result<std::optional<ContactContent>> found = FindContact(main_.Database(), *number);
    if (!found) {
        ShowError(main_, found.Error());
        return;
    }
    // Three layers: found is the result, *found the optional in it, and (*found)-> the contact. A
    // contact that is no longer there and an empty field both end the command without a message.
    if (!*found || (*found)->Field(offset).empty()) {
        return;
    }
    const QString value = FromCp1251((*found)->Field(offset));
    // "@" and "+" stay readable as ordinary parts of an e-mail, while a tail such as "?c=d"
    // becomes "%3Fc%3Dd". The encoded value is plain ASCII, so fromLatin1 loses nothing.
    if (offset == contact::kEmail) {
        // The address alone: "?", "&" and "#" in a stored e-mail (an imported one, say) could
        // otherwise add headers or attachments to the new letter.
        main_.Services().shell.Open(scheme +
                                    QString::fromLatin1(QUrl::toPercentEncoding(value, "@+")));
        return;
    }
    // A web address follows its scheme unencoded, so that "?" and "#" in it keep their meaning as
    // query and fragment.
    main_.Services().shell.Open(scheme + value);
}

void ContactsPage::OpenWebAddress() {
    OpenSelectedField(contact::kWebAddress, QStringLiteral("http://"));
}

void ContactsPage::SendMail() {
    OpenSelectedField(contact::kEmail, QStringLiteral("mailto:"));
}

}  // namespace plendra
