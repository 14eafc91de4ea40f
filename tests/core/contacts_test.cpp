/*
 * Checks the contact functions against in-memory database texts, comparing whole line blocks
 * rather than single values. The tests start from an empty database and fill it either through
 * AddContact, where the test picks the record number, or through the calls under test that number
 * a record from a counter file in a temporary folder. The results are then read back as list rows,
 * search hits, found records, CSV bytes or raw lines. Offsets tie these together: a field's offset
 * is its line's position inside the 26-line contact block, with the opening tag at 0, the number
 * at 1 and the main field at 2. Each test builds its own text, so no state passes between tests.
 */
#include "contacts/contact_export.h"
#include "contacts/contact_offers.h"
#include "contacts/contact_record.h"
#include "contacts/contact_search.h"
#include "storage/cp1251_text.h"
#include "storage/header_block.h"
#include "storage/line_file.h"
#include "storage/saved_change.h"
#include "support/empty_database.h"
#include "support/temp_folder.h"

#include <gtest/gtest.h>

namespace plendra {
namespace {

using test::PlaceholderHeader;
using test::ReadBytes;
using test::TempFolder;
using test::WriteBytes;

// No records, and a header whose lines 10 and 11 write nothing for a new contact.
DatabaseText NoOffersDatabase() {
    DatabaseText text = test::EmptyDatabase();
    // A setting of "3" yields OfferStep::Nothing. Tests that need another setting overwrite these
    // two header lines before they save.
    text.SetLine(header::kContactWebAddress, "3");
    text.SetLine(header::kContactBirthday, "3");
    return text;
}

// A contact whose every field says its offset ("f3" .. "f24"), so a misplaced line shows.
ContactContent NumberedContact(const std::string& mainField = "6") {
    ContactContent contact;
    contact.mainField = mainField;
    // Field takes the line offset inside the block, not an index into the fields vector, and both
    // bounds are included: offsets 3 to 24 give 22 fields.
    for (std::size_t offset = contact::kFirstField; offset <= contact::kLastField; ++offset) {
        contact.Field(offset) = "f" + std::to_string(offset);
    }
    return contact;
}

// The group defaults to an empty string, which the group filter treats as having no group. The
// fields not set here stay at what a fresh ContactContent holds.
ContactContent Person(const std::string& surname, const std::string& name,
                      const std::string& group = "") {
    ContactContent contact;
    contact.Field(contact::kSurname) = surname;
    contact.Field(contact::kFirstName) = name;
    contact.Field(contact::kGroup) = group;
    return contact;
}

// Writes the record under the number the caller gives and leaves the counter file alone, so a test
// needs no folder for it. Duplicate numbers are accepted, which the deletion test relies on.
void AddContact(DatabaseText& text, RecordNumber number, const ContactContent& contact) {
    // The main field must come first: it stands at offset 2, directly after the number, and the
    // fields from offset 3 on follow it in order.
    Lines fields{contact.mainField};
    fields.insert(fields.end(), contact.fields.begin(), contact.fields.end());
    AppendRecord(text, RecordKind::Contact, number, fields);
}

// Gives the lines from an index to the end as a copy that can be compared with a literal list. The
// index must not exceed the line count; tests pass a size taken before a record was appended, so
// the tail is just what was added.
Lines Tail(const DatabaseText& text, std::size_t from) {
    return Lines(text.Lines().begin() + std::ptrdiff_t(from), text.Lines().end());
}

// A program folder whose counter holds 41.
struct CounterFolder : TempFolder {
    // The file keeps the last number taken, not the next free one: with 41 stored, the first
    // record numbered from it becomes 42, and a save that takes three numbers leaves 44.
    CounterFolder() { WriteBytes(Db() / "counter.tpc", "41\r\n"); }
    // Returns the raw bytes, so comparisons such as "44\r\n" check the line ending too.
    std::string Counter() const { return ReadBytes(Db() / "counter.tpc"); }
};

TEST(ContactBlock, TheLayoutIsTwentySixLinesWithTheFieldsAtTheirOffsets) {
    const CounterFolder folder;
    DatabaseText text = NoOffersDatabase();
    // The size before appending is also the index of the new block's opening tag.
    const std::size_t before = text.Size();
    const Result<RecordNumber> number = AppendContact(text, NumberedContact("11"), folder.Path());
    ASSERT_TRUE(number.Ok());
    EXPECT_EQ(*number, 42);
    // Three leading lines, 22 fields and the closing tag make 26, the length that TagsOf must
    // report as fixed for contacts.
    Lines expected{"<contact>", "42", "11"};
    for (int offset = 3; offset <= 24; ++offset) {
        expected.push_back("f" + std::to_string(offset));
    }
    expected.push_back("</contact>");
    EXPECT_EQ(Tail(text, before), expected);
    EXPECT_EQ(TagsOf(RecordKind::Contact).fixedLength, contact::kLines);

    // Reading back goes through two layers, a Result for failure and an optional for the record
    // itself, so both are asserted before the content is dereferenced.
    const Result<std::optional<ContactContent>> found = FindContact(text, 42);
    ASSERT_TRUE(found.Ok());
    ASSERT_TRUE(found->has_value());
    // NumberedContact() carries main field "6" here while the stored record has "11", so just the
    // fields are compared and the main field is checked on its own.
    EXPECT_EQ((*found)->fields, NumberedContact().fields);
    EXPECT_EQ((*found)->mainField, "11");
}

TEST(ContactsList, TheMainFieldColumnShowsTheLineOfTheCode) {
    // The code is the offset of the field to show: "16" picks the line at offset 16, which
    // NumberedContact filled with "f16". Offsets 12 and 24 hold text as well, yet they are not
    // accepted as codes, so the cell stays empty.
    const struct {
        std::string code;
        std::string shown;
    } cases[] = {
        {"5", "f5"},
        {"6", "f6"},
        {"7", "f7"},
        {"8", "f8"},
        {"9", "f9"},
        {"10", "f10"},
        {"11", "f11"},
        {"16", "f16"},
        {"17", "f17"},
        {"18", "f18"},
        {"19", "f19"},
        // Codes that are none of the eleven show nothing rather than another field.
        {"12", ""},
        {"24", ""},
        {"25", ""},
        {"0", ""},
        {"x", ""},
        {"", ""},
    };
    for (const auto& c : cases) {
        DatabaseText text = NoOffersDatabase();
        AddContact(text, 7, NumberedContact(c.code));
        const std::vector<RecordRow> rows = ContactRows(text).Copy();
        ASSERT_EQ(rows.size(), 1u) << c.code;
        // The row has three cells: surname (offset 3), first name (offset 4) and the field the
        // code picks.
        EXPECT_EQ(rows[0].cells, (Lines{"f3", "f4", c.shown})) << c.code;
        EXPECT_EQ(rows[0].number, "7");
    }

    // E-mail chosen but empty: an empty cell.
    DatabaseText text = NoOffersDatabase();
    // The e-mail field sits at offset 11, so code "11" picks exactly the field that is cleared
    // next.
    ContactContent noEmail = NumberedContact("11");
    noEmail.Field(contact::kEmail).clear();
    AddContact(text, 8, noEmail);
    EXPECT_EQ(ContactRows(text)[0].cells.at(2), "");
}

TEST(ContactsList, TheGroupFilterComparesWholeNamesAndEmptyMeansNoGroup) {
    DatabaseText text = NoOffersDatabase();
    // Contacts 3 and 4 differ from the wanted group name just by a lower-case first letter and by
    // a trailing space. A filter that folded case or trimmed would return them beside 1 and 5.
    AddContact(text, 1, Person("Иванов", "Иван", "Работа"));
    AddContact(text, 2, Person("Петров", "Пётр", ""));
    AddContact(text, 3, Person("Сидоров", "Сидор", "работа"));
    AddContact(text, 4, Person("Козлов", "Кузьма", "Работа "));
    AddContact(text, 5, Person("Орлов", "Олег", "Работа"));

    const auto numbers = [](const RecordRows& rows) {
        std::vector<std::string> result;
        for (std::size_t row = 0; row < rows.size(); ++row) {
            result.emplace_back(rows.Number(row));
        }
        return result;
    };
    // Leaving the group argument out lists everybody, while passing an empty string selects
    // contact 2, the one whose group is empty. The two calls must not be confused.
    EXPECT_EQ(numbers(ContactRows(text)), (std::vector<std::string>{"1", "2", "3", "4", "5"}));
    EXPECT_EQ(numbers(ContactRows(text, "Работа")), (std::vector<std::string>{"1", "5"}));
    EXPECT_EQ(numbers(ContactRows(text, "")), (std::vector<std::string>{"2"}));
    EXPECT_TRUE(ContactRows(text, "Семья").empty());
}

TEST(ContactGroups, NamesAreTheLinesInsideTheBlock) {
    DatabaseText text = NoOffersDatabase();
    EXPECT_TRUE(GroupNames(text).empty());

    text.Insert(64, {"Работа", "", "Семья"});
    EXPECT_EQ(GroupNames(text), (Lines{"Работа", "", "Семья"}));

    DatabaseText noBlock(PlaceholderHeader());
    noBlock.Append({"<categories>", "</categories>"});
    EXPECT_TRUE(GroupNames(noBlock).empty());

    // Without a closing tag the block counts as no block: the name after the opening tag is not
    // returned.
    DatabaseText unclosed(PlaceholderHeader());
    unclosed.Append({"<groups>", "Работа"});
    EXPECT_TRUE(GroupNames(unclosed).empty());
}

TEST(ContactGroups, RewritingReplacesOnlyTheLinesInsideTheBlock) {
    DatabaseText text = NoOffersDatabase();
    AddContact(text, 1, Person("Иванов", "Иван", "Работа"));
    const Lines after(text.Lines().begin() + 65, text.Lines().end());

    ASSERT_TRUE(SaveListNames(text, ListKind::Groups, {"Семья", "Работа"}).Ok());
    EXPECT_EQ(GroupNames(text), (Lines{"Семья", "Работа"}));
    ASSERT_TRUE(SaveListNames(text, ListKind::Groups, {"Работа", "Семья"}).Ok());
    EXPECT_EQ(GroupNames(text), (Lines{"Работа", "Семья"}));
    EXPECT_EQ(Lines(text.Lines().begin() + 67, text.Lines().end()), after);

    ASSERT_TRUE(SaveListNames(text, ListKind::Groups, {}).Ok());
    EXPECT_EQ(text.Line(63), "<groups>");
    EXPECT_EQ(text.Line(64), "</groups>");
    EXPECT_EQ(Lines(text.Lines().begin() + 65, text.Lines().end()), after);

    // A name equal to the closing tag would end the list early: refused, nothing changed.
    const Lines kept = text.Lines().Copy();
    // The acceptable name stands first on purpose: names have to be checked before the text is
    // touched, or the first one would already have replaced the old list.
    const Result<void> refused = SaveListNames(text, ListKind::Groups, {"Работа", "</groups>"});
    ASSERT_FALSE(refused.Ok());
    EXPECT_EQ(refused.Error().kind, ErrorKind::Refusal);
    EXPECT_EQ(text.Lines(), kept);

    // Without a list block there is nothing to rewrite, and that is no error.
    DatabaseText noBlock(PlaceholderHeader());
    const Lines noBlockLines = noBlock.Lines().Copy();
    EXPECT_TRUE(SaveListNames(noBlock, ListKind::Groups, {"Работа"}).Ok());
    EXPECT_EQ(noBlock.Lines(), noBlockLines);
}

TEST(ContactRecords, DeleteRemovesEveryCopyAndFindGivesTheTagLineOrTheLineCount) {
    // Number 5 is stored twice with 6 between its copies, and a link with number 9 follows, to
    // show that duplicates are handled and that other record kinds are ignored.
    DatabaseText text = NoOffersDatabase();
    const Lines original = text.Lines().Copy();
    AddContact(text, 5, Person("Иванов", "Иван"));
    AddContact(text, 6, Person("Петров", "Пётр"));
    AddContact(text, 5, Person("Иванов", "Иван"));
    text.Append({"<link>", "9", "n", "http://", "a", "c", "</link>"});

    // For a duplicated number the first copy is found. Contact 6 starts one block of 26 lines
    // later.
    EXPECT_EQ(*FindContactLine(text, 5), original.size());
    EXPECT_EQ(*FindContactLine(text, 6), original.size() + 26);
    // Number 9 exists, but as a link, so the contact search does not find it and answers with the
    // line count, an index one past the last line.
    EXPECT_EQ(*FindContactLine(text, 9), text.Size());

    const Result<int> removed = DeleteContact(text, 5);
    ASSERT_TRUE(removed.Ok());
    EXPECT_EQ(*removed, 2);
    // Two blocks of 26 lines are gone; contact 6 and the seven lines of the link remain.
    ASSERT_EQ(text.Size(), original.size() + 26 + 7);
    EXPECT_EQ(text.Line(original.size()), "<contact>");
    EXPECT_EQ(text.Line(original.size() + 1), "6");
    EXPECT_EQ(text.Line(original.size() + 26), "<link>");

    // An unknown number is no error: the call succeeds with 0 removed. The same holds for 9, which
    // belongs to the link, and the final size shows that those seven lines are still there.
    EXPECT_EQ(*DeleteContact(text, 77), 0);
    EXPECT_EQ(*DeleteContact(text, 6), 1);
    EXPECT_EQ(*DeleteContact(text, 9), 0);
    EXPECT_TRUE(ContactRows(text).empty());
    EXPECT_EQ(text.Size(), original.size() + 7);
}

TEST(ContactRecords, AnEditedContactGetsANewNumberAtTheEnd) {
    const CounterFolder folder;
    DatabaseText text = NoOffersDatabase();
    AddContact(text, 5, Person("Иванов", "Иван"));
    AddContact(text, 6, Person("Петров", "Пётр"));
    // Editing removes the old block and appends a fresh one numbered from the counter, so the
    // contact loses number 5 and moves behind contact 6. A number kept from before the edit no
    // longer finds it.
    const Result<RecordNumber> number =
        ReplaceContact(text, 5, Person("Иванов", "Иван", "Работа"), folder.Path());
    ASSERT_TRUE(number.Ok());
    EXPECT_EQ(*number, 42);
    const std::vector<RecordRow> rows = ContactRows(text).Copy();
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0].number, "6");
    EXPECT_EQ(rows[1].number, "42");
    // The group is the last field, at offset 24, so it is the line just before the closing tag.
    EXPECT_EQ(text.Line(text.Size() - 2), "Работа");
}

TEST(ContactChecks, NamesFirstThenTheBirthDate) {
    // The second row has both a blank first name and an impossible day and must report the names,
    // which fixes the order of the checks. In the date rows, the message with the format goes with
    // texts of eight and eleven characters; those of ten characters get as far as being split and
    // converted. Refusal marks input that was judged wrong, Failure a part that could not be
    // turned into a number.
    const struct {
        std::string surname;
        std::string name;
        std::string birth;
        std::optional<ErrorKind> kind;
        std::string message;
    } cases[] = {
        {"", "Иван", "", ErrorKind::Refusal, "Не введены имя или фамилия!"},
        {"Иванов", "", "32.01.2000", ErrorKind::Refusal, "Не введены имя или фамилия!"},
        {"Иванов", "Иван", "", std::nullopt, ""},
        {"Иванов", "Иван", "31.12.1999", std::nullopt, ""},
        // A day or month of 0 and any year pass.
        {"Иванов", "Иван", "00.00.0000", std::nullopt, ""},
        {"Иванов", "Иван", "32.01.2000", ErrorKind::Refusal, "Дата рождения задана неправильно."},
        {"Иванов", "Иван", "01.13.2000", ErrorKind::Refusal, "Дата рождения задана неправильно."},
        {"Иванов", "Иван", "1.1.2000", ErrorKind::Refusal,
         "Дата рождения задана неправильно. Формат: ДД.ММ.ГГГГ"},
        {"Иванов", "Иван", "01.01.20000", ErrorKind::Refusal,
         "Дата рождения задана неправильно. Формат: ДД.ММ.ГГГГ"},
        // Runs of dots are one separator.
        {"Иванов", "Иван", "1..12.2000", std::nullopt, ""},
        {"Иванов", "Иван", "1..13.2000", ErrorKind::Refusal, "Дата рождения задана неправильно."},
        // A missing month or a part that is no number cannot be converted.
        {"Иванов", "Иван", "01........", ErrorKind::Failure, "\"\" не является целым числом."},
        {"Иванов", "Иван", "..........", ErrorKind::Failure, "\"\" не является целым числом."},
        {"Иванов", "Иван", "ab.01.2000", ErrorKind::Failure, "\"ab\" не является целым числом."},
    };
    for (const auto& c : cases) {
        ContactContent contact = Person(c.surname, c.name);
        contact.Field(contact::kBirthDate) = c.birth;
        const Result<void> checked = ValidateContact(contact);
        // A row without a kind is one that must pass, and its message is not looked at.
        ASSERT_EQ(checked.Ok(), !c.kind.has_value()) << c.birth;
        if (c.kind) {
            EXPECT_EQ(checked.Error().kind, *c.kind) << c.birth;
            EXPECT_EQ(checked.Error().message, c.message) << c.birth;
        }
    }
    // The doubled dot gives no empty part between day and month, and the trailing dot adds none at
    // the end. The parts keep their leading zeros.
    EXPECT_EQ(BirthDateParts("05..03.1980."), (std::vector<std::string>{"05", "03", "1980"}));
}

// The day the new contacts below are saved on.
constexpr CalendarDay kToday{21, 12, 2026};

TEST(NewContacts, ThreeNumbersAreTakenThoughOnlyTheContactIsWritten) {
    const CounterFolder folder;
    DatabaseText text = NoOffersDatabase();
    // "0" means writing at once. Nothing is offered here all the same, because the contact has
    // neither a web address nor a birth date.
    text.SetLine(header::kContactWebAddress, "0");
    text.SetLine(header::kContactBirthday, "0");
    const std::size_t before = text.Size();
    const Result<NewContact> saved =
        SaveNewContact(text, Person("Иванов", "Иван"), kToday, folder.Path());
    ASSERT_TRUE(saved.Ok());
    EXPECT_EQ(saved->number, 42);
    EXPECT_EQ(saved->link.step, OfferStep::Nothing);
    EXPECT_EQ(saved->birthday.step, OfferStep::Nothing);
    EXPECT_EQ(text.Size(), before + 26);
    // From 41 the save takes 42 for the contact, 43 for the link and 44 for the birthday, even
    // when the last two are not written. The numbers therefore have gaps.
    EXPECT_EQ(folder.Counter(), "44\r\n");
}

TEST(NewContacts, WrittenAtOnceTheLinkAndTheBirthdayFollowTheContact) {
    const CounterFolder folder;
    DatabaseText text = NoOffersDatabase();
    text.SetLine(header::kContactWebAddress, "0");
    text.SetLine(header::kContactBirthday, "0");
    ContactContent contact = Person("Иванов", "Иван");
    contact.Field(contact::kWebAddress) = "example.org/ivanov";
    contact.Field(contact::kBirthDate) = "05.03.1980";
    const std::size_t before = text.Size();
    const Result<NewContact> saved = SaveNewContact(text, contact, kToday, folder.Path());
    ASSERT_TRUE(saved.Ok());
    EXPECT_EQ(saved->link.step, OfferStep::Written);
    EXPECT_EQ(saved->birthday.step, OfferStep::Written);
    EXPECT_EQ(text.Line(before + 1), "42");
    EXPECT_EQ(Tail(text, before + 26), (Lines{"<link>",
                                              "43",
                                              "Иванов Иван",
                                              "http://",
                                              "example.org/ivanov",
                                              Cp1251FromUtf8("Ссылка контакта"),
                                              "</link>",
                                              "<calendar>",
                                              "44",
                                              "05",
                                              "03",
                                              "1980",
                                              "",
                                              "",
                                              Cp1251FromUtf8("День рождения: ") + "Иванов Иван",
                                              "12",
                                              "00",
                                              "12",
                                              "00",
                                              "y",
                                              "12",
                                              "00",
                                              "0",
                                              "05",
                                              "03",
                                              "2027",
                                              "</calendar>"}));
    EXPECT_EQ(folder.Counter(), "44\r\n");
}

TEST(NewContacts, OtherSettingsWriteNothingAndCarryTheOfferedRecords) {
    // "7" is a number without a meaning of its own and behaves like "3". It differs from a setting
    // that is no number at all, which makes the save fail.
    const struct {
        std::string setting;
        OfferStep step;
    } cases[] = {{"1", OfferStep::OpenEditor},
                 {"2", OfferStep::AskFirst},
                 {"3", OfferStep::Nothing},
                 {"7", OfferStep::Nothing}};
    for (const auto& c : cases) {
        const CounterFolder folder;
        DatabaseText text = NoOffersDatabase();
        text.SetLine(header::kContactWebAddress, c.setting);
        text.SetLine(header::kContactBirthday, c.setting);
        ContactContent contact = Person("Иванов", "Иван");
        contact.Field(contact::kWebAddress) = "example.org";
        // Repeated dots collapse, so this splits into "5", "3" and "1980". The parts are carried
        // into the entry as typed, without zero padding.
        contact.Field(contact::kBirthDate) = "5.3...1980";
        const std::size_t before = text.Size();
        const Result<NewContact> saved = SaveNewContact(text, contact, kToday, folder.Path());
        ASSERT_TRUE(saved.Ok()) << c.setting;
        EXPECT_EQ(text.Size(), before + 26) << c.setting;
        EXPECT_EQ(folder.Counter(), "44\r\n") << c.setting;
        EXPECT_EQ(saved->link.step, c.step) << c.setting;
        EXPECT_EQ(saved->birthday.step, c.step) << c.setting;
        // The link and the entry are filled in for each of these settings, even where the step is
        // Nothing, so the caller can open an editor or ask without building them again.
        EXPECT_EQ(saved->link.link.name, "Иванов Иван");
        EXPECT_EQ(saved->link.link.prefix, "http://");
        EXPECT_EQ(saved->link.link.address, "example.org");
        EXPECT_EQ(saved->link.link.comment, Cp1251FromUtf8("Ссылка контакта"));
        const CalendarEntry& entry = saved->birthday.entry;
        EXPECT_EQ(entry.day, "5");
        EXPECT_EQ(entry.month, "3");
        EXPECT_EQ(entry.year, "1980");
        EXPECT_EQ(entry.nextYear, "2027");
        EXPECT_EQ(entry.text, Cp1251FromUtf8("День рождения: ") + "Иванов Иван");
        EXPECT_EQ(entry.repeat, "y");
        EXPECT_EQ(entry.signalStatus, "0");
        EXPECT_EQ(entry.signalHour + ":" + entry.signalMinute, "12:00");
        // The editor is filled with the birthday of the next year.
        const CalendarEntry filled = BirthdayEditorEntry(entry);
        EXPECT_EQ(filled.day + "." + filled.month + "." + filled.year, "5.3.2027");
        EXPECT_EQ(filled.text, entry.text);
    }
}

// The birthday's next signal is its first date from today on, as the login's advance of a
// yearly entry gives it: this year's while it is still ahead, in the record and the editor.
TEST(NewContacts, TheBirthdaySignalsNextOnItsFirstDateFromToday) {
    const struct {
        std::string birth;
        CalendarDay today;
        std::string next;
    } cases[] = {
        {"25.12.1980", {21, 12, 2026}, "25.12.2026"},
        {"21.12.1980", {21, 12, 2026}, "21.12.2026"},  // today's birthday is not past
        {"20.12.1980", {21, 12, 2026}, "20.12.2027"},
        {"05.03.1980", {21, 12, 2026}, "05.03.2027"},
        {"01.01.2030", {21, 12, 2026}, "01.01.2027"},  // a birth year ahead changes nothing
        // 29 February stays the 29th: ahead until the end of February, in any year.
        {"29.02.1980", {21, 12, 2026}, "29.02.2027"},
        {"29.02.1980", {28, 2, 2027}, "29.02.2027"},
        {"29.02.1980", {1, 3, 2027}, "29.02.2028"},
    };
    for (const auto& c : cases) {
        // "0" writes the entry and "1" leaves it for the editor. The next date must come out the
        // same on both ways.
        for (const char* setting : {"0", "1"}) {
            const CounterFolder folder;
            DatabaseText text = test::EmptyDatabase();
            text.SetLine(header::kContactBirthday, setting);
            ContactContent contact = Person("Иванов", "Иван");
            contact.Field(contact::kBirthDate) = c.birth;
            const Result<NewContact> saved = SaveNewContact(text, contact, c.today, folder.Path());
            ASSERT_TRUE(saved.Ok()) << c.birth;
            const CalendarEntry& entry = saved->birthday.entry;
            EXPECT_EQ(entry.nextDay + "." + entry.nextMonth + "." + entry.nextYear, c.next)
                << c.birth << " on " << c.today.day << "." << c.today.month;
            const CalendarEntry filled = BirthdayEditorEntry(entry);
            EXPECT_EQ(filled.day + "." + filled.month + "." + filled.year, c.next) << c.birth;
            // With "0" the calendar block is the last thing appended, and its last line before the
            // closing tag is the next year. For "25.12.2026", substr(6) gives "2026".
            if (saved->birthday.step == OfferStep::Written) {
                EXPECT_EQ(text.Line(text.Size() - 2), c.next.substr(6)) << c.birth;
            }
        }
    }
}

TEST(NewContacts, OneFailedStepUndoesTheWholeSave) {
    // A counter that cannot be read stops the save before anything is written.
    {
        const TempFolder noCounter;
        DatabaseText text = NoOffersDatabase();
        const Lines original = text.Lines().Copy();
        EXPECT_FALSE(SaveNewContact(text, Person("Иванов", "Иван"), kToday, noCounter.Path()).Ok());
        EXPECT_EQ(text.Lines(), original);
    }
    // A setting that is no number is the conversion error, and the contact already appended
    // goes with the undone change, as does everything when the file cannot be written.
    const struct {
        std::string setting;
        // Tells whether the saver would succeed. With setting "x" it could, but the change fails
        // first.
        bool saves;
    } cases[] = {{"x", true}, {"0", false}};
    for (const auto& c : cases) {
        const CounterFolder folder;
        DatabaseText text = NoOffersDatabase();
        text.SetLine(header::kContactWebAddress, c.setting);
        text.SetLine(header::kContactBirthday, "0");
        const Lines original = text.Lines().Copy();
        ContactContent contact = Person("Иванов", "Иван");
        contact.Field(contact::kWebAddress) = "example.org";
        contact.Field(contact::kBirthDate) = "05.03.1980";
        int saves = 0;
        const DatabaseSaver saver = [&](const DatabaseText&) -> Result<void> {
            ++saves;
            if (c.saves) {
                return {};
            }
            return Failure("Ошибка!");
        };
        // The change runs before the saver. With "x" it fails on the conversion, so the saver is
        // called 0 times; with "0" it succeeds and the saver is called once and fails. Either way
        // the caller gets an error and the text equals the original, without the appended contact.
        const Result<NewContact> saved = ChangeAndSave(text, saver, [&](DatabaseText& changed) {
            return SaveNewContact(changed, contact, kToday, folder.Path());
        });
        EXPECT_FALSE(saved.Ok()) << c.setting;
        EXPECT_EQ(saves, c.saves ? 0 : 1) << c.setting;
        EXPECT_EQ(text.Lines(), original) << c.setting;
    }
}

TEST(ContactsCsv, OneLineOfTheTwentyTwoFieldsPerContact) {
    DatabaseText text = NoOffersDatabase();
    AddContact(text, 1, NumberedContact("7"));
    ContactContent withSeparator = Person("Иванов;мл.", "Иван", "Работа");
    AddContact(text, 2, withSeparator);
    const Result<std::string> bytes = ContactsCsvBytes(text);
    ASSERT_TRUE(bytes.Ok());
    // Neither the record number nor the main field "7" is exported, just offsets 3 to 24 joined by
    // semicolons. A semicolon inside a value is written as it stands, without quotes, and each
    // contact ends with CRLF.
    EXPECT_EQ(*bytes,
              "f3;f4;f5;f6;f7;f8;f9;f10;f11;f12;f13;f14;f15;f16;f17;f18;f19;f20;f21;f22;f23;f24\r\n"
              "Иванов;мл.;Иван;;;;;;;;;;;;;;;;;;;;Работа\r\n");
}

TEST(ContactsCsv, TheFileIsWrittenInTheProgramFolderEvenWithoutContacts) {
    const TempFolder folder;
    DatabaseText text = NoOffersDatabase();
    // The export folder is missing: it is made.
    ASSERT_TRUE(ExportContactsCsv(text, folder.Path()).Ok());
    const std::filesystem::path file = folder.Path() / "export" / "contacts" / "exported.csv";
    EXPECT_EQ(ContactsCsvPath(folder.Path()), file);
    ASSERT_TRUE(std::filesystem::exists(file));
    // With no contacts the file is still created, with zero bytes: there is no heading line.
    EXPECT_EQ(ReadBytes(file), "");

    AddContact(text, 1, Person("Иванов", "Иван"));
    ASSERT_TRUE(ExportContactsCsv(text, folder.Path()).Ok());
    // 22 fields need 21 semicolons, so the empty fields after the first name still keep their
    // columns.
    EXPECT_EQ(ReadBytes(file), "Иванов;Иван;;;;;;;;;;;;;;;;;;;;\r\n");
}

TEST(ContactsCsv, ABrokenBlockOrAnUnwritableFolderWritesNothing) {
    const TempFolder folder;
    DatabaseText broken = NoOffersDatabase();
    // The block stops after four lines and has no closing tag. The export fails before it creates
    // anything, which is why even the "export" folder must not exist afterwards.
    broken.Append({"<contact>", "1", "6", "Иванов"});
    EXPECT_FALSE(ExportContactsCsv(broken, folder.Path()).Ok());
    EXPECT_FALSE(std::filesystem::exists(folder.Path() / "export"));

    // A file where the folder should be.
    WriteBytes(folder.Path() / "export", "");
    const Result<void> failed = ExportContactsCsv(NoOffersDatabase(), folder.Path());
    ASSERT_FALSE(failed.Ok());
    EXPECT_EQ(failed.Error().kind, ErrorKind::Failure);
}

TEST(ContactSearch, PrefixOrWholeValueByteForByte) {
    DatabaseText text = NoOffersDatabase();
    AddContact(text, 1, Person("Иванов", "Иван"));
    AddContact(text, 2, Person("Иваненко", "Пётр"));
    AddContact(text, 3, Person("Сиванов", "Сидор"));
    AddContact(text, 4, Person("", "Безфамильный"));
    ContactContent withPhone = Person("Орлов", "Олег");
    withPhone.Field(contact::kTelephone) = "123-45";
    AddContact(text, 5, withPhone);

    // With whole set to false the query has to match the beginning of the field, with true the
    // entire field. Hits come back in the order of the records.
    const auto found = [&](std::size_t offset, std::string_view query, bool whole) {
        std::vector<std::string> numbers;
        for (const RecordRow& row : SearchContacts(text, offset, query, whole)) {
            numbers.push_back(row.number);
        }
        return numbers;
    };
    using Numbers = std::vector<std::string>;
    // "Сиванов" contains similar letters but does not begin with "Ив", so contact 3 is left out.
    EXPECT_EQ(found(contact::kSurname, "Ив", false), (Numbers{"1", "2"}));
    EXPECT_EQ(found(contact::kSurname, "Иванов", true), (Numbers{"1"}));
    // An empty query is a prefix of every value and finds all five contacts, the blank surname
    // included. As a whole value it equals just that blank surname, contact 4.
    EXPECT_EQ(found(contact::kSurname, "", false), (Numbers{"1", "2", "3", "4", "5"}));
    EXPECT_EQ(found(contact::kSurname, "", true), (Numbers{"4"}));
    // Case and trailing spaces count: "ив" does not match "Иванов", and neither does "Иванов "
    // with a space at its end. A query longer than the value cannot match either.
    EXPECT_EQ(found(contact::kSurname, "ив", false), Numbers{});
    EXPECT_EQ(found(contact::kSurname, "Иванов ", false), Numbers{});
    EXPECT_EQ(found(contact::kSurname, "Ивановский", false), Numbers{});
    EXPECT_EQ(found(contact::kTelephone, "123", false), (Numbers{"5"}));
    EXPECT_EQ(found(contact::kTelephone, "123", true), Numbers{});

    const std::vector<RecordRow> rows = SearchContacts(text, contact::kFirstName, "Сид", false);
    ASSERT_EQ(rows.size(), 1u);
    // Search rows carry two cells, surname and first name, whichever field was searched. They have
    // no main field column, unlike the rows of ContactRows.
    EXPECT_EQ(rows[0].cells, (Lines{"Сиванов", "Сидор"}));
    EXPECT_EQ(rows[0].number, "3");
}

}  // namespace
}  // namespace plendra
