/*
 * Builds the contact form, fills it from a stored contact or for a new one, and turns what was
 * typed back into contact lines. Tables describe the edits and the main-field buttons; the contact
 * offsets in them index the edits and serve as button ids, so loading, checking and saving can
 * loop over offsets. The RecordEditor base supplies the frame, and this class overrides its steps
 * for clearing, checking, collecting lines and writing. Write keeps the result of a new contact in
 * saved_, and AfterSave later takes it out to offer the link and the birthday through signals.
 */
#include "contacts/newcontact.h"

#include "widgets/cp1251.h"
#include "widgets/field_input.h"
#include "widgets/main_context.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QVBoxLayout>

#include <algorithm>
#include <vector>

namespace plendra {

namespace {

// One line edit: offset selects its slot in fields_, name is its object name, and label is the
// UTF-8 text beside it.
struct FieldDesign {
    std::size_t offset;
    const char* name;
    const char* label;
};

// The four box tables together have 3 + 3 + 5 + 10 = 21 entries, one for each slot of fields_. An
// offset left out would leave a null pointer there, and Clear and TypedLines go through the slots
// without a check; an offset used twice would hide the first edit from loading and saving.
constexpr FieldDesign kMainBox[] = {
    {.offset = contact::kSurname, .name = "SName", .label = "Фамилия:"},
    {.offset = contact::kFirstName, .name = "Name", .label = "Имя:"},
    {.offset = contact::kPatronymic, .name = "FName", .label = "Отчество:"}};
constexpr FieldDesign kNumbersBox[] = {
    {.offset = contact::kTelephone, .name = "Tel", .label = "Телефон:"},
    {.offset = contact::kMobile, .name = "MTel", .label = "Моб. тел.:"},
    {.offset = contact::kFax, .name = "Fax", .label = "Факс:"}};
constexpr FieldDesign kAddressesBox[] = {
    {.offset = contact::kAddress, .name = "Address", .label = "Адрес:"},
    {.offset = contact::kWorkAddress, .name = "WAddress", .label = "Раб. адрес:"},
    {.offset = contact::kIndex, .name = "Index", .label = "Индекс:"},
    {.offset = contact::kEmail, .name = "Email", .label = "E-mail:"},
    {.offset = contact::kWebAddress, .name = "WWWAddress", .label = "Веб-адрес:"}};
constexpr FieldDesign kMoreBox[] = {
    {.offset = contact::kOrganisation, .name = "Org", .label = "Организация:"},
    {.offset = contact::kPosition, .name = "Post", .label = "Должность:"},
    {.offset = contact::kIcq, .name = "ICQ", .label = "ICQ:"},
    {.offset = contact::kAim, .name = "AIM", .label = "AIM:"},
    {.offset = contact::kAol, .name = "AOL", .label = "AOL:"},
    {.offset = contact::kYahoo, .name = "Yahoo", .label = "Yahoo!:"},
    {.offset = contact::kBirthDate, .name = "Birth", .label = "Дата рождения: "},
    {.offset = contact::kNote, .name = "Note", .label = "Заметка:"},
    {.offset = contact::kAdditional1, .name = "Addi1", .label = "Доп. инф. 1:"},
    {.offset = contact::kAdditional2, .name = "Addi2", .label = "Доп. инф. 2:"}};

// One main-field choice: code is both the button's id and the number stored in the contact.
struct MainFieldButton {
    std::size_t code;
    const char* name;
    const char* caption;
};

// Each code that MainFieldCodeOf can return needs a button here, because OpenContactEditor uses
// the button it looks up without a null check.
constexpr MainFieldButton kMainFieldButtons[] = {
    {.code = contact::kPatronymic, .name = "Rfname", .caption = "Отчество"},
    {.code = contact::kTelephone, .name = "Rtel", .caption = "Телефон"},
    {.code = contact::kMobile, .name = "Rmtel", .caption = "Моб. телефон"},
    {.code = contact::kFax, .name = "Rfax", .caption = "Факс"},
    {.code = contact::kAddress, .name = "Raddress", .caption = "Адрес"},
    {.code = contact::kWorkAddress, .name = "Rwaddress", .caption = "Раб. адрес"},
    {.code = contact::kEmail, .name = "Remail", .caption = "E-mail"},
    {.code = contact::kIcq, .name = "Ricq", .caption = "ICQ"},
    {.code = contact::kAim, .name = "Raim", .caption = "AIM"},
    {.code = contact::kAol, .name = "Raol", .caption = "AOL"},
    {.code = contact::kYahoo, .name = "Ryahoo", .caption = "Yahoo!"}};

// Typing stops here; a longer stored or pasted date is refused by the check on saving.
constexpr int kBirthDateLength = 10;

}  // namespace

// The order matters: the boxes are made first, because the input rules and SetContent fetch edits
// through FieldAt, and the main-field buttons must exist before the default one is looked up and
// the tab order is set.
TForm3::TForm3(MainContext& main, DatabaseChanges& changes)
    : RecordEditor(main, changes,
                   {.objectName = QStringLiteral("Form3"),
                    .caption = QStringLiteral("Новый контакт/редактировать контакт"),
                    .numberField = QStringLiteral("number"),
                    .saveButton = QStringLiteral("Button3"),
                    .cancelButton = QStringLiteral("Button2"),
                    .cancelText = QStringLiteral("Отмена"),
                    // A new contact's link and birthday entry may be written with it.
                    .lists = {RecordKind::Contact, RecordKind::Link, RecordKind::Calendar}}),
      GroupsBox(new QComboBox(this)),
      mainField_(new QButtonGroup(this)) {
    std::vector<QLabel*> leftLabels;
    // Makes one titled box from a table and registers its edits in fields_. It is generic because
    // the tables have different lengths and so different array types. Labels are collected only
    // when a list is passed; the right column passes null and keeps its own alignment.
    const auto box = [this](const char* title, const auto& designs, std::vector<QLabel*>* labels) {
        auto* group = new QGroupBox(QString::fromUtf8(title), this);
        auto* form = new QFormLayout(group);
        for (const FieldDesign& design : designs) {
            auto* field = new QLineEdit(group);
            field->setObjectName(QString::fromLatin1(design.name));
            field->setMinimumWidth(180);
            // The slot is the distance from kFirstField, so the first field goes to slot 0 and the
            // last to slot 20, whichever box shows it.
            fields_.at(design.offset - contact::kFirstField) = field;
            QLabel* label = FieldLabel(QString::fromUtf8(design.label), field);
            if (labels != nullptr) {
                labels->push_back(label);
            }
            if (design.offset == contact::kWebAddress) {
                // The address is stored as typed after this fixed prefix.
                auto* row = new QHBoxLayout;
                row->addWidget(new QLabel(QStringLiteral("http://"), group));
                row->addWidget(field, 1);
                form->addRow(label, row);
            } else {
                form->addRow(label, field);
            }
        }
        return group;
    };
    QGroupBox* mainBox = box("Основное", kMainBox, &leftLabels);
    QGroupBox* numbersBox = box("Номера", kNumbersBox, &leftLabels);
    QGroupBox* addressesBox = box("Адреса", kAddressesBox, &leftLabels);
    QGroupBox* moreBox = box("Дополнительно", kMoreBox, nullptr);
    // The three boxes of the left column line their fields up at one edge.
    int labelWidth = 0;
    // The widest label is known only once all three boxes are made, so the widths are measured in
    // one pass and set in a second. With hints of 60, 90 and 75 pixels, each label gets at least
    // 90.
    for (const QLabel* label : leftLabels) {
        labelWidth = std::max(labelWidth, label->sizeHint().width());
    }
    for (QLabel* label : leftLabels) {
        label->setMinimumWidth(labelWidth);
    }

    // Of the telephone fields, mobile and fax list "#" and "*" besides the brackets and the dash;
    // the plain telephone does not. The index lists no extra characters.
    SetFieldInput(FieldAt(contact::kTelephone), {.digitsAnd = QStringLiteral("()-")});
    SetFieldInput(FieldAt(contact::kMobile), {.digitsAnd = QStringLiteral("#()*-")});
    SetFieldInput(FieldAt(contact::kFax), {.digitsAnd = QStringLiteral("#()*-")});
    SetFieldInput(FieldAt(contact::kIndex), {.digitsAnd = QString()});
    SetFieldInput(FieldAt(contact::kBirthDate), {.digitsAnd = QStringLiteral("."),
                                                 .typingLimit = kBirthDateLength,
                                                 .refuseMixedPaste = true});

    auto* mainFieldBox = new QGroupBox(QStringLiteral("Основное поле"), this);
    auto* buttons = new QGridLayout(mainFieldBox);
    int index = 0;
    for (const MainFieldButton& design : kMainFieldButtons) {
        auto* button = new QRadioButton(QString::fromUtf8(design.caption), mainFieldBox);
        button->setObjectName(QString::fromLatin1(design.name));
        // With the code as id, MainFieldCode needs only the checked id, and OpenContactEditor
        // finds the button for a stored code directly.
        mainField_->addButton(button, int(design.code));
        // Two buttons to a row: index 4, "Адрес", goes to row 4 / 2 = 2, column 4 % 2 = 0.
        buttons->addWidget(button, index / 2, index % 2);
        ++index;
    }
    // Kept as a member because Clear returns to this choice. kDefaultMainField has to be one of
    // the codes in kMainFieldButtons, or the pointer would be null on the next line.
    Rtel = qobject_cast<QRadioButton*>(mainField_->button(int(contact::kDefaultMainField)));
    Rtel->setChecked(true);

    GroupsBox->setObjectName(QStringLiteral("GroupsBox"));
    // With no free typing, the group is either a name from the list or empty.
    GroupsBox->setEditable(false);
    GroupsBox->setMinimumContentsLength(20);
    // The group list is made first but stands below the main-field choice: Tab reaches it there.
    setTabOrder(mainField_->buttons().last(), GroupsBox);
    auto* groupRow = new QHBoxLayout;
    groupRow->addWidget(FieldLabel(QStringLiteral("Группа:"), GroupsBox));
    groupRow->addWidget(GroupsBox, 1);

    auto* left = new QVBoxLayout;
    left->addWidget(mainBox);
    left->addWidget(numbersBox);
    left->addWidget(addressesBox);
    left->addStretch();
    auto* right = new QVBoxLayout;
    right->addWidget(moreBox);
    right->addWidget(mainFieldBox);
    right->addLayout(groupRow);
    right->addStretch();
    auto* columns = new QHBoxLayout;
    columns->addLayout(left);
    columns->addLayout(right);
    auto* content = new QVBoxLayout;
    content->addLayout(columns);
    SetContent(content, FieldAt(contact::kSurname));
}

// Valid from kFirstField up to, but not including, kGroup. For other offsets at() throws
// std::out_of_range; an offset below kFirstField wraps round to a huge index and is caught in the
// same way.
QLineEdit* TForm3::FieldAt(std::size_t offset) const {
    return fields_.at(offset - contact::kFirstField);
}

// Unlike OpenContactEditor, this names no record to edit. The groups are read at each opening, so
// changes made to the list in between show up.
void TForm3::OpenForNew() {
    FillGroups(std::nullopt);
    ShowEditor();
}

// The lookup comes first, so a contact that is not found leaves the form as it was. Only then is
// the number recorded with BeginEditing, and the fields are filled before the editor is shown.
void TForm3::OpenContactEditor(RecordNumber recordNumber) {
    const std::optional<ContactContent> found =
        RecordToEdit(FindContact(Main().Database(), recordNumber));
    if (!found) {
        return;
    }
    BeginEditing(recordNumber);
    // A code that is none of the eleven leaves the button chosen before.
    if (const std::optional<std::size_t> code = MainFieldCodeOf(found->mainField)) {
        mainField_->button(int(*code))->setChecked(true);
    }
    // Stops before kGroup, which has no line edit; the group goes through FillGroups below.
    for (std::size_t offset = contact::kFirstField; offset < contact::kGroup; ++offset) {
        FieldAt(offset)->setText(FromCp1251(found->Field(offset)));
    }
    FillGroups(FromCp1251(found->Field(contact::kGroup)));
    ShowEditor();
}

// A button with id 19 gives "19". One button is checked from construction on, so the -1 of an
// empty group does not arise.
QString TForm3::MainFieldCode() const {
    return QString::number(mainField_->checkedId());
}

// Both ways of opening the editor come through here. A missing group and a name no longer in the
// list end alike: nothing is chosen and currentText() is empty, which is then also what gets
// collected as the group.
void TForm3::FillGroups(const std::optional<QString>& group) {
    GroupsBox->clear();
    for (const std::string& name : GroupNames(Main().Database())) {
        GroupsBox->addItem(FromCp1251(name));
    }
    // Adding the first item to an empty combo box selects it by itself, so "nothing chosen" has to
    // be set explicitly with -1. findText() also returns -1 when there is no match, and the first
    // match when a name occurs twice.
    GroupsBox->setCurrentIndex(group ? GroupsBox->findText(*group, Qt::MatchExactly) : -1);
}

// Leaves the group alone, since FillGroups sets it at each opening.
void TForm3::Clear() {
    Rtel->setChecked(true);
    for (QLineEdit* field : fields_) {
        field->clear();
    }
}

// Reads the widgets without changing them. The main field is made of digits and needs no
// conversion, while the other texts are converted to Windows-1251.
ContactContent TForm3::TypedContact() const {
    ContactContent typed;
    typed.mainField = MainFieldCode().toStdString();
    for (std::size_t offset = contact::kFirstField; offset < contact::kGroup; ++offset) {
        typed.Field(offset) = ToCp1251(FieldAt(offset)->text());
    }
    typed.Field(contact::kGroup) = ToCp1251(GroupsBox->currentText());
    return typed;
}

// Checks a contact built afresh from the form, so nothing needs to be stored between checking and
// writing.
Result<void> TForm3::Validate() const {
    return ValidateContact(TypedContact());
}

// The order is a contract with Write, which copies lines by position: the 21 edits by offset at
// indexes 0 to 20, then the group at index 21. A line inserted or moved here would shift values
// into other fields.
QStringList TForm3::TypedLines() const {
    QStringList lines;
    for (QLineEdit* field : fields_) {
        lines << field->text();
    }
    lines << GroupsBox->currentText();
    return lines;
}

Result<RecordNumber> TForm3::Write(DatabaseText& text, std::optional<RecordNumber> edited,
                                   const Lines& lines, const std::filesystem::path& counterBase) {
    // Drops the offers of an earlier save first, so that neither an edited contact nor a failed
    // write leaves old ones for AfterSave.
    saved_.reset();
    ContactContent contact;
    contact.mainField = MainFieldCode().toStdString();
    // The copy has no bounds check: lines must not hold more entries than contact.fields. The main
    // field is not among the lines and is set separately above.
    std::copy(lines.begin(), lines.end(), contact.fields.begin());
    if (edited) {
        // An edited contact is saved without offers.
        return ReplaceContact(text, *edited, contact, counterBase);
    }
    // Today comes from the clock service, not straight from the system, and is passed on in the
    // order day, month, year.
    const QDate today = Main().Services().clock.Now().date();
    Result<NewContact> saved =
        SaveNewContact(text, contact, {today.day(), today.month(), today.year()}, counterBase);
    // On failure saved_ is still empty, so there is nothing to offer for a contact that was not
    // written.
    if (!saved) {
        return saved.Error();
    }
    saved_ = std::move(saved).Value();
    return saved_->number;
}

// Finds saved_ empty after an edit, because Write fills it only for a new contact. The link is
// offered before the birthday.
void TForm3::AfterSave() {
    if (!saved_) {
        return;
    }
    // Taken out and reset before the offers, which show questions and emit signals that may open
    // other editors. Whatever those lead to, this contact's offers are not made twice, and the
    // local copy stays valid until both are done.
    const NewContact saved = std::move(*saved_);
    saved_.reset();
    OfferLink(saved.link);
    OfferBirthday(saved.birthday);
}

// AskFirst puts the question, and a "no" ends here; a "yes" goes on to the same signal that
// OpenEditor reaches without a question. With another step neither condition holds and nothing
// happens. The texts are converted from Windows-1251 for the receiver.
void TForm3::OfferLink(const LinkOffer& offer) {
    // The step is tested before the call, so the question appears only for AskFirst.
    if (offer.step == OfferStep::AskFirst &&
        !Main().Services().messages.Ask(
            Main().MainWindow(), QStringLiteral("Ссылка"),
            QStringLiteral("Сохранить ссылку контакта в \"ссылки\"?"))) {
        return;
    }
    if (offer.step == OfferStep::OpenEditor || offer.step == OfferStep::AskFirst) {
        emit NewLinkOffered(FromCp1251(offer.link.name), FromCp1251(offer.link.prefix),
                            FromCp1251(offer.link.address), FromCp1251(offer.link.comment));
    }
}

// Decides by the same steps as OfferLink, independently of the answer given there: refusing the
// link still leaves the birthday to be offered. The signal carries a whole calendar entry,
// prepared by BirthdayEditorEntry from the offered one.
void TForm3::OfferBirthday(const BirthdayOffer& offer) {
    if (offer.step == OfferStep::AskFirst &&
        !Main().Services().messages.Ask(
            Main().MainWindow(), QStringLiteral("Дата рождения"),
            QStringLiteral("Сохранить дату рождения контакта в календарь?"))) {
        return;
    }
    if (offer.step == OfferStep::OpenEditor || offer.step == OfferStep::AskFirst) {
        emit NewCalendarEntryOffered(BirthdayEditorEntry(offer.entry));
    }
}

}  // namespace plendra
