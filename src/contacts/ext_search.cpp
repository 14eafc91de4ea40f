/*
 * Builds a search window in which one text field, a whole-match box and a radio button per
 * searchable field make up the query. A radio button's id is the offset of its field in the
 * contact, so the checked id goes straight to the search without a lookup. Search replaces the
 * result rows, and a double click hands the selected number to the shared record editors. Showing
 * the window resets it and disables the main window; hiding it enables the main window again, so
 * the two event handlers have to stay a pair.
 */
#include "contacts/ext_search.h"

#include "contacts/contact_record.h"
#include "contacts/contact_search.h"
#include "widgets/cp1251.h"
#include "widgets/dialog_keys.h"
#include "widgets/editor_frame.h"
#include "widgets/main_context.h"
#include "widgets/page_layout.h"
#include "widgets/record_editors.h"
#include "widgets/report_rows.h"
#include "widgets/report_view.h"
#include "widgets/window_placement.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHideEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QShowEvent>
#include <QVBoxLayout>

namespace plendra {

namespace {

// One radio button: offset becomes its id in the group, name its object name, and caption its
// UTF-8 text.
struct FieldChoice {
    std::size_t offset;
    const char* name;
    const char* caption;
};

// In the order of kSearchableContactFields.
constexpr FieldChoice kFieldChoices[] = {
    {.offset = contact::kSurname, .name = "Fam", .caption = "Фамилия"},
    {.offset = contact::kFirstName, .name = "Nam", .caption = "Имя"},
    {.offset = contact::kPatronymic, .name = "FNam", .caption = "Отчество"},
    {.offset = contact::kTelephone, .name = "Tel", .caption = "Телефон"},
    {.offset = contact::kMobile, .name = "MTel", .caption = "Моб. Телефон"},
    {.offset = contact::kFax, .name = "Fax", .caption = "Факс"},
    {.offset = contact::kAddress, .name = "Address", .caption = "Адрес"},
    {.offset = contact::kWorkAddress, .name = "WAddress", .caption = "Раб. Адрес"},
    {.offset = contact::kEmail, .name = "Email", .caption = "E-mail"},
    {.offset = contact::kWebAddress, .name = "WWW", .caption = "Веб-адрес "},
    {.offset = contact::kOrganisation, .name = "Org", .caption = "Органицация"},
    {.offset = contact::kPosition, .name = "Post", .caption = "Должность"},
    {.offset = contact::kIcq, .name = "ICQ", .caption = "ICQ"},
    {.offset = contact::kAim, .name = "AIM", .caption = "AIM"},
    {.offset = contact::kAol, .name = "AOL", .caption = "AOL"},
    {.offset = contact::kYahoo, .name = "Yahoo", .caption = "Yahoo!"},
    {.offset = contact::kIndex, .name = "Index", .caption = "Индекс"},
    {.offset = contact::kBirthDate, .name = "BD", .caption = "Дата рождения"},
    {.offset = contact::kAdditional1, .name = "AI1", .caption = "Доп. Инф. 1"},
    {.offset = contact::kAdditional2, .name = "AI2", .caption = "Доп. Инф. 2"},
};
// Only the counts are compared, so a field added to one list alone stops the build, while the
// order has to be kept by hand.
static_assert(std::size(kFieldChoices) == kSearchableContactFields.size());

// The 20 choices fill five rows of four.
constexpr int kChoiceColumns = 4;

// Wide enough for the results' columns beside the query.
constexpr int kMinimumWidth = 560;

// An ordinary window of fixed size, not kept above others.
constexpr Qt::WindowFlags kSearchWindowFlags =
    Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint;

}  // namespace

TForm18::TForm18(MainContext& main, RecordEditors& editors)
    : QWidget(nullptr, kSearchWindowFlags),
      main_(main),
      editors_(editors),
      SearchT(new QLineEdit(this)),
      Full(new QCheckBox(QStringLiteral("Целиком"), this)),
      fields_(new QButtonGroup(this)) {
    setObjectName(QStringLiteral("Form18"));
    setWindowTitle(QStringLiteral("Расширенный поиск"));
    SearchT->setObjectName(QStringLiteral("SearchT"));
    SearchT->setMinimumWidth(300);
    Full->setObjectName(QStringLiteral("Full"));
    auto* search = new QPushButton(QStringLiteral("Поиск"), this);
    search->setObjectName(QStringLiteral("Button1"));
    connect(search, &QPushButton::clicked, this, &TForm18::Search);

    auto* settings = new QGroupBox(QStringLiteral("Настройки"), this);
    auto* choices = new QGridLayout(settings);
    auto* searchBy = new QLabel(QStringLiteral("Поск по:"), settings);
    choices->addWidget(searchBy, 0, 0, 1, kChoiceColumns);
    int index = 0;
    for (const FieldChoice& choice : kFieldChoices) {
        auto* button = new QRadioButton(QString::fromUtf8(choice.caption), settings);
        button->setObjectName(QString::fromLatin1(choice.name));
        // The offset serves as id so that SearchFieldOffset can read it back from the group; two
        // choices with one offset could not be told apart.
        fields_->addButton(button, int(choice.offset));
        // Row 0 belongs to the label, hence the 1. The button with index 5, "Fax", lands in row 1
        // + 5 / 4 = 2, column 5 % 4 = 1.
        choices->addWidget(button, 1 + index / kChoiceColumns, index % kChoiceColumns);
        if (index == 0) {
            // A label has one buddy, so the first button stands for the whole set.
            searchBy->setBuddy(button);
        }
        ++index;
    }
    // An exclusive group with one button checked cannot be emptied by clicking, so from here on
    // there is a chosen field.
    fields_->button(int(contact::kSurname))->setChecked(true);

    auto* results = new QGroupBox(QStringLiteral("Результаты"), this);
    ContactsView =
        new ReportView(QStringLiteral("ContactsView"),
                       {QStringLiteral("Фамилия"), QStringLiteral("Имя"), QStringLiteral("номер")},
                       {123, 123, 0}, results);
    ContactsView->setShowGrid(true);
    ContactsView->setMinimumHeight(180);
    auto* resultsLayout = new QVBoxLayout(results);
    resultsLayout->addWidget(
        FieldLabel(QStringLiteral("Значения найдены в следующих контактах:"), ContactsView));
    resultsLayout->addWidget(ContactsView);
    AttachDoubleClick(ContactsView, this, [this] { OpenSelected(); });

    auto* ok = new QPushButton(QStringLiteral("OK"), this);
    ok->setObjectName(QStringLiteral("Button2"));
    // Closing hides the window, and that runs hideEvent, which gives the main window back to the
    // user.
    connect(ok, &QPushButton::clicked, this, &QWidget::close);
    SetDialogKeys(*this, search, nullptr);

    auto* query = new QHBoxLayout;
    query->addWidget(FieldLabel(QStringLiteral("Строка поиска:"), SearchT));
    query->addWidget(SearchT, 1);
    query->addWidget(Full);
    query->addWidget(search);
    auto* closing = new QHBoxLayout;
    closing->addStretch();
    closing->addWidget(ok);
    auto* content = new QVBoxLayout;
    content->addLayout(query);
    content->addWidget(settings);
    content->addWidget(results);
    SetScrollingContent(*this, content, closing);
}

// The reset is not done here but in showEvent, which show() triggers. Calling this while the
// window is already shown sends no such event, so the choice and the results stay and the window
// just comes to the front with the focus in the query.
void TForm18::Open() {
    PlaceOnScreen(*this, kMinimumWidth);
    show();
    raise();
    activateWindow();
    SearchT->setFocus(Qt::OtherFocusReason);
}

// Relies on a button being checked: checkedId() is -1 otherwise, which would turn into a huge
// offset here.
std::size_t TForm18::SearchFieldOffset() const {
    return std::size_t(fields_->checkedId());
}

// The database is read anew at each press and the old rows are replaced, not added to. The query
// is converted to Windows-1251 before it is passed to the search.
void TForm18::Search() {
    ContactsView->SetRows(ReportRows(SearchContacts(main_.Database(), SearchFieldOffset(),
                                                    ToCp1251(SearchT->text()), Full->isChecked())));
}

// Without a selected record there is no number, and nothing is opened; the text is what
// SelectedRecord is given for that case.
void TForm18::OpenSelected() {
    if (const auto number =
            SelectedRecord(*ContactsView, main_, QStringLiteral("Ни один контакт не выбран."))) {
        editors_.OpenRecordEditor(RecordKind::Contact, *number);
    }
}

void TForm18::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // A spontaneous event comes from the window system, for example when a minimised window is
    // restored. Skipping it keeps the results and the chosen field in that case.
    if (event->spontaneous()) {
        return;
    }
    fields_->button(int(contact::kSurname))->setChecked(true);
    ContactsView->SetRows({});
    // Done here and not in Open, so that the main window is disabled however this window gets
    // shown.
    main_.MainWindow()->setEnabled(false);
}

void TForm18::hideEvent(QHideEvent* event) {
    QWidget::hideEvent(event);
    // The same test as in showEvent: minimising leaves the main window disabled, since this window
    // is still open. If only one of the two handlers had the test, disabling and enabling would no
    // longer match.
    if (event->spontaneous()) {
        return;
    }
    main_.MainWindow()->setEnabled(true);
}

}  // namespace plendra
