// plendra-cli sync against real Radicale and Xandikos servers, one table of cases for both. The
// tool runs as a user runs it, on a program folder of its own; the records change through the
// editors' own functions, and the other device (a phone) changes the server through plain
// requests. Every request of the tool goes through a loopback proxy that counts them and cuts,
// holds back or rewrites them where a case says so.
#include "support/dav_server.h"
#include "support/loopback_proxy.h"
#include "support/other_device.h"

#include "calendar/calendar_editing.h"
#include "calendar/calendar_entry.h"
#include "calendar/calendar_records.h"
#include "contacts/contact_record.h"
#include "records/record_reading.h"
#include "records/task_records.h"
#include "storage/cp1251_text.h"
#include "storage/database_file.h"
#include "storage/encrypted_database.h"
#include "storage/form_conversion.h"
#include "storage/password.h"
#include "storage/program_folder_lock.h"
#include "storage/record_identities.h"
#include "storage/saved_change.h"
#include "storage/user_database.h"
#include "sync/sync_state.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <random>
#include <set>
#include <thread>

namespace plendra::test {
namespace {

namespace fs = std::filesystem;

std::string ReadText(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void WriteText(const fs::path& file, const std::string& text) {
    std::ofstream(file, std::ios::binary) << text;
}

std::string Utf8(std::string_view cp1251) {
    std::string utf8;
    AppendCp1251AsUtf8(utf8, cp1251);
    return utf8;
}

int PortOf(const std::string& url) {
    return std::stoi(url.substr(url.rfind(':') + 1));
}

// A property line of an item's body, whole ("DESCRIPTION:..."), folded lines joined; the
// lines of its zones are passed over.
std::string PropertyLine(const std::string& body, const std::string& name) {
    const std::size_t zones = body.rfind("END:VTIMEZONE");
    std::string_view rest = body;
    rest.remove_prefix(zones == std::string::npos ? 0 : zones);
    std::string line;
    bool taking = false;
    while (!rest.empty()) {
        const std::size_t end = std::min(rest.find("\r\n"), rest.size());
        const std::string_view next = rest.substr(0, end);
        rest.remove_prefix(std::min(end + 2, rest.size()));
        if (taking && (next.starts_with(' ') || next.starts_with('\t'))) {
            line.append(next.substr(1));
        } else if (taking) {
            break;
        } else if (next.starts_with(name) && next.size() > name.size() &&
                   (next[name.size()] == ':' || next[name.size()] == ';')) {
            line = next;
            taking = true;
        }
    }
    return line;
}

// The value of the first property name of an item's body.
std::string Property(const std::string& body, const std::string& name) {
    const std::string line = PropertyLine(body, name);
    const std::size_t colon = line.find(':');
    return colon == std::string::npos ? std::string() : line.substr(colon + 1);
}

// body with the line that begins with start made line.
std::string WithLine(std::string body, const std::string& start, const std::string& line) {
    const std::size_t at = body.find("\n" + start);
    if (at != std::string::npos) {
        body.replace(at + 1, body.find('\r', at) - at - 1, line);
    }
    return body;
}

// A text value without its escapes.
std::string Unescaped(const std::string& value) {
    std::string text;
    for (std::size_t i = 0; i < value.size(); ++i) {
        if (value[i] == '\\' && i + 1 < value.size()) {
            ++i;
            text += value[i] == 'n' || value[i] == 'N' ? '\n' : value[i];
        } else {
            text += value[i];
        }
    }
    return text;
}

// What LocalTitles names an item by: the entry's or the task's summary, the card's surname.
std::string TitleOf(const std::string& body) {
    if (body.find("BEGIN:VCARD") != std::string::npos) {
        const std::string n = Property(body, "N");
        return Unescaped(n.substr(0, n.find(';')));
    }
    return Unescaped(Property(body, "SUMMARY"));
}

std::string TodoBody(const std::string& uid, const std::string& summary) {
    return "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//other device//EN\r\nBEGIN:VTODO\r\n"
           "UID:" +
           uid + "\r\nDTSTAMP:20260101T000000Z\r\nDUE;VALUE=DATE:20270610\r\nSUMMARY:" + summary +
           "\r\nEND:VTODO\r\nEND:VCALENDAR\r\n";
}

// What a phone writes: a weekly event in its own zone, with a description and an exception.
std::string PhoneEventBody(const std::string& uid) {
    return "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//phone//EN\r\nBEGIN:VTIMEZONE\r\n"
           "TZID:Europe/Moscow\r\nBEGIN:STANDARD\r\nDTSTART:19700101T000000\r\n"
           "TZOFFSETFROM:+0300\r\nTZOFFSETTO:+0300\r\nTZNAME:MSK\r\nEND:STANDARD\r\n"
           "END:VTIMEZONE\r\nBEGIN:VEVENT\r\nUID:" +
           uid +
           "\r\nDTSTAMP:20260101T000000Z\r\nDTSTART;TZID=Europe/Moscow:20270607T090000\r\n"
           "DTEND;TZID=Europe/Moscow:20270607T100000\r\nRRULE:FREQ=WEEKLY\r\n"
           "EXDATE;TZID=Europe/Moscow:20270614T090000\r\nSUMMARY:Планёрка\r\n"
           "DESCRIPTION:Повестка: отчёт\\, планы\r\nEND:VEVENT\r\nEND:VCALENDAR\r\n";
}

// What a run of the tool left: its exit code and output.
struct CliRun {
    int exit = -1;
    std::string out;
    std::string err;
    std::string Text() const { return "exit " + std::to_string(exit) + "\n" + out + err; }
};

// A record of the user database, its title in UTF-8: the entry's text, the task's comment,
// the contact's surname.
struct LocalRecord {
    RecordKind kind;
    RecordNumber number;
    std::string title;
};

// An item of a collection as the other device reads it.
struct ServerItem {
    std::string href;
    std::string body;
};

class SyncTableTest : public ::testing::TestWithParam<ServerKind> {
  protected:
    void SetUp() override {
        fs::create_directories(folder_ / "db");
        WriteText(database_, EncodeDatabaseFile(ReadText(PLENDRA_TEMPLATE_DATABASE)));
        WriteText(folder_ / "db" / "counter.tpc", "0\r\n");
        WriteText(folder_ / "server-password", server_.Password() + "\n");
    }
    void TearDown() override {
        if (HasFailure()) {
            std::cerr << server_.Name() << " log:\n" << server_.Log() << "\n";
        }
        fs::remove_all(folder_);
    }

    // plendra-cli with args; killed when kill_when, polled while it runs, says so.
    CliRun Cli(const std::vector<std::string>& args,
               const std::function<bool()>& kill_when = nullptr) const {
        const fs::path out = folder_ / "out.txt";
        const fs::path err = folder_ / "err.txt";
        const pid_t child = fork();
        if (child == 0) {
            const int out_fd = open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
            const int err_fd = open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
            const int none = open("/dev/null", O_RDONLY);
            dup2(none, STDIN_FILENO);
            dup2(out_fd, STDOUT_FILENO);
            dup2(err_fd, STDERR_FILENO);
            // No terminal to ask at: the password comes from its command or nowhere.
            setsid();
            std::vector<char*> argv{const_cast<char*>(PLENDRA_CLI)};
            for (const std::string& arg : args) {
                argv.push_back(const_cast<char*>(arg.c_str()));
            }
            argv.push_back(nullptr);
            execv(PLENDRA_CLI, argv.data());
            _exit(127);
        }
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(120);
        int status = 0;
        while (waitpid(child, &status, WNOHANG) == 0) {
            if ((kill_when && kill_when()) || std::chrono::steady_clock::now() > deadline) {
                kill(child, SIGKILL);
                waitpid(child, &status, 0);
                break;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        return {WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status), ReadText(out),
                ReadText(err)};
    }

    std::string PasswordCommand() const {
        return "cat '" + (folder_ / "server-password").string() + "'";
    }
    // A sync with the account given, as the first run needs it.
    CliRun FirstSync(std::vector<std::string> extra = {}) {
        std::vector<std::string> args = {
            "sync",         database_.string(),   "--url",          proxy_.BaseUrl(), "--user",
            server_.User(), "--password-command", PasswordCommand()};
        args.insert(args.end(), extra.begin(), extra.end());
        return Cli(args);
    }
    // A sync with the account the state remembers.
    CliRun Sync(std::vector<std::string> extra = {},
                const std::function<bool()>& kill_when = nullptr) {
        std::vector<std::string> args = {"sync", database_.string(), "--password-command",
                                         PasswordCommand()};
        args.insert(args.end(), extra.begin(), extra.end());
        return Cli(args, kill_when);
    }
    // A sync that must succeed with result; the result line is the first of its output.
    void ExpectSync(const std::string& result, std::vector<std::string> extra = {}) {
        const CliRun run = Sync(std::move(extra));
        ASSERT_EQ(run.exit, 0) << run.Text();
        EXPECT_EQ(run.out.substr(0, run.out.find('\n')), result) << run.Text();
    }

    // The user database, changed as the program's windows change it: one change, one save.
    template <typename Change>
    void EditDatabase(Change change) {
        Result<DecodedText> read = ReadDatabaseText(database_);
        ASSERT_TRUE(read) << read.Error().message;
        DatabaseText& text = read.Value().text;
        const Result<void> saved = ChangeAndSave(
            text, [&](const DatabaseText& t) { return SaveDatabaseFile(t, database_); },
            [&](DatabaseText& t) -> Result<void> {
                change(t);
                return {};
            });
        ASSERT_TRUE(saved) << saved.Error().message;
    }
    std::vector<LocalRecord> LocalRecords() const {
        const Result<DecodedText> read = ReadDatabaseText(database_);
        EXPECT_TRUE(read);
        std::vector<LocalRecord> records;
        for (const RecordKind kind :
             {RecordKind::Calendar, RecordKind::Task, RecordKind::Contact}) {
            const std::size_t title = kind == RecordKind::Calendar ? calendar_line::kText
                                      : kind == RecordKind::Task   ? task_line::kComment
                                                                   : contact::kSurname;
            ForEachWholeRecord(read->text, kind, [&](std::size_t tag, std::size_t) {
                records.push_back({kind, std::stoll(std::string(read->text.Line(tag + 1))),
                                   Utf8(read->text.Line(tag + title))});
            });
        }
        return records;
    }
    // The titles of the local records, sorted, kind by kind: "calendar:...", "task:...".
    std::multiset<std::string> LocalTitles() const {
        std::multiset<std::string> titles;
        for (const LocalRecord& record : LocalRecords()) {
            titles.insert(KindName(record.kind) + record.title);
        }
        return titles;
    }
    RecordNumber NumberOf(const std::string& title) const {
        for (const LocalRecord& record : LocalRecords()) {
            if (record.title == title) {
                return record.number;
            }
        }
        ADD_FAILURE() << "no record " << title;
        return 0;
    }
    static std::string KindName(RecordKind kind) {
        return kind == RecordKind::Calendar ? "calendar:"
               : kind == RecordKind::Task   ? "task:"
                                            : "contact:";
    }

    // The editors' saves and deletions, each its own change.
    void AddEntry(const std::string& text, long long day = 15) {
        EditDatabase([&](DatabaseText& t) {
            CalendarEntry entry{.day = std::to_string(day),
                                .month = "6",
                                .year = "2027",
                                .text = Cp1251FromUtf8(text),
                                .startHour = "10",
                                .startMinute = "30"};
            ASSERT_TRUE(SaveCalendarEntry(t, std::nullopt, entry, {}, kToday, folder_));
        });
    }
    void AddTask(const std::string& comment) {
        EditDatabase([&](DatabaseText& t) {
            const TaskContent task{.priority = kTaskPriorities[1],
                                   .comment = Cp1251FromUtf8(comment),
                                   .day = "20",
                                   .month = "6",
                                   .year = "2027",
                                   .done = "0"};
            ASSERT_TRUE(SaveTask(t, std::nullopt, task, folder_));
        });
    }
    void AddContact(const std::string& surname) {
        EditDatabase([&](DatabaseText& t) {
            ContactContent contact;
            contact.Field(contact::kSurname) = Cp1251FromUtf8(surname);
            contact.Field(contact::kFirstName) = Cp1251FromUtf8("Анна");
            contact.Field(contact::kTelephone) = "+7 495 123-45-67";
            ASSERT_TRUE(AppendContact(t, contact, folder_));
        });
    }
    // The editor's save of a changed title: the record takes a new number.
    void Retitle(const std::string& title, const std::string& changed) {
        const RecordNumber number = NumberOf(title);
        EditDatabase([&](DatabaseText& t) {
            for (const LocalRecord& record : LocalRecords()) {
                if (record.number != number) {
                    continue;
                }
                const Result<std::optional<std::size_t>> tag = FindRecord(t, record.kind, number);
                ASSERT_TRUE(tag && *tag);
                if (record.kind == RecordKind::Calendar) {
                    CalendarEntry entry = CalendarEntryAt(t.Lines(), **tag);
                    entry.text = Cp1251FromUtf8(changed);
                    ASSERT_TRUE(SaveCalendarEntry(t, number, entry, {}, kToday, folder_));
                } else if (record.kind == RecordKind::Task) {
                    TaskContent task = ReadTask(t, **tag);
                    task.comment = Cp1251FromUtf8(changed);
                    ASSERT_TRUE(SaveTask(t, number, task, folder_));
                } else {
                    ContactContent contact = ContactAt(t.Lines(), **tag);
                    contact.Field(contact::kSurname) = Cp1251FromUtf8(changed);
                    ASSERT_TRUE(ReplaceContact(t, number, contact, folder_));
                }
            }
        });
        EXPECT_NE(NumberOf(changed), number);
    }
    void Delete(const std::string& title) {
        const RecordNumber number = NumberOf(title);
        EditDatabase([&](DatabaseText& t) {
            for (const LocalRecord& record : LocalRecords()) {
                if (record.number == number) {
                    ASSERT_TRUE(DeleteRecord(t, record.kind, number));
                }
            }
        });
    }

    // The collections of the state, as the other device addresses them.
    std::string CollectionUrl(CollectionKind kind) const {
        const LoadedSyncState loaded = LoadSyncState(SyncStatePath(database_), state_key_.get());
        for (const auto& [address, collection] : loaded.state.collections) {
            if (collection.kind == kind) {
                const std::size_t path = address.find('/', address.find("//") + 2);
                return server_.BaseUrl() + address.substr(path + 1);
            }
        }
        ADD_FAILURE() << "the state has no collection of that kind";
        return {};
    }
    std::vector<ServerItem> ServerItems(CollectionKind kind) const {
        const std::string url = CollectionUrl(kind);
        const RawAnswer listing =
            phone_.Send("PROPFIND", url,
                        R"(<?xml version="1.0"?><D:propfind xmlns:D="DAV:"><D:prop>)"
                        R"(<D:getetag/></D:prop></D:propfind>)",
                        {{"Depth", "1"}, {"Content-Type", "application/xml"}});
        EXPECT_EQ(listing.status, 207) << listing.body;
        std::vector<ServerItem> items;
        const std::string origin = server_.BaseUrl().substr(0, server_.BaseUrl().size() - 1);
        const std::string& xml = listing.body;
        for (std::size_t at = xml.find("href>"); at != std::string::npos;
             at = xml.find("href>", at + 5)) {
            const std::string path = xml.substr(at + 5, xml.find('<', at) - at - 5);
            // Closing tags, and the collection itself.
            if (path.starts_with("/") && !path.ends_with("/")) {
                items.push_back({path, phone_.Send("GET", origin + path).body});
            }
        }
        return items;
    }
    // Every title on the server, as LocalTitles names them, with the UIDs checked unique.
    std::multiset<std::string> ServerTitles() const {
        std::multiset<std::string> titles;
        std::set<std::string> uids;
        for (const CollectionKind kind : {CollectionKind::Calendar, CollectionKind::AddressBook}) {
            for (const ServerItem& item : ServerItems(kind)) {
                const std::string uid = Property(item.body, "UID");
                EXPECT_TRUE(uids.insert(uid).second) << "UID twice on the server: " << uid;
                const bool todo = item.body.find("BEGIN:VTODO") != std::string::npos;
                titles.insert((kind == CollectionKind::AddressBook ? "contact:"
                               : todo                              ? "task:"
                                                                   : "calendar:") +
                              TitleOf(item.body));
            }
        }
        return titles;
    }
    std::string ServerUrlOf(const ServerItem& item) const {
        return server_.BaseUrl() + item.href.substr(1);
    }
    std::optional<ServerItem> ServerItemTitled(CollectionKind kind, const std::string& title) {
        for (const ServerItem& item : ServerItems(kind)) {
            if (TitleOf(item.body) == title) {
                return item;
            }
        }
        return std::nullopt;
    }
    // The other device puts body as a new item of the collection of kind.
    void PhonePuts(CollectionKind kind, const std::string& name, const std::string& body) {
        const RawAnswer put = phone_.Put(CollectionUrl(kind) + name, body);
        ASSERT_LT(put.status, 300) << put.body;
    }
    void PhoneDeletes(CollectionKind kind, const std::string& title) {
        const std::optional<ServerItem> item = ServerItemTitled(kind, title);
        ASSERT_TRUE(item) << title;
        ASSERT_LT(phone_.Delete(ServerUrlOf(*item)).status, 300);
    }
    // The other device's edit of an item's title, everything else kept.
    void PhoneRetitles(CollectionKind kind, const std::string& title, const std::string& changed) {
        const std::optional<ServerItem> item = ServerItemTitled(kind, title);
        ASSERT_TRUE(item) << title;
        std::string body = item->body;
        if (kind == CollectionKind::AddressBook) {
            const std::string n = Property(body, "N");
            body = WithLine(body, "N:", "N:" + changed + n.substr(std::min(n.find(';'), n.size())));
            body = WithLine(body, "FN:", "FN:" + changed);
        } else {
            body = WithLine(body, "SUMMARY:", "SUMMARY:" + changed);
        }
        const RawAnswer put = phone_.Put(ServerUrlOf(*item), body);
        ASSERT_LT(put.status, 300) << put.body;
    }

    // The proxy's requests of the last run that are not listings.
    std::vector<std::string> Writes() const {
        std::vector<std::string> writes;
        for (const std::string& request : proxy_.Requests()) {
            if (request.starts_with("PUT") || request.starts_with("DELETE") ||
                request.starts_with("MK")) {
                writes.push_back(request);
            }
        }
        return writes;
    }

    static constexpr CalendarDay kToday{5, 1, 2027};
    // The key of an encrypted database, which its state takes.
    std::shared_ptr<const DatabaseKey> state_key_;
    DavServer server_{GetParam()};
    LoopbackProxy proxy_{PortOf(server_.BaseUrl())};
    OtherDevice phone_{server_.User(), server_.Password()};
    const fs::path folder_ = [] {
        std::random_device random;
        return fs::temp_directory_path() /
               ("plendra-sync-" + std::to_string(random()) + std::to_string(random()));
    }();
    const fs::path database_ = folder_ / "db" / "anna.tdb";
};

std::string NameOf(const ::testing::TestParamInfo<ServerKind>& info) {
    return info.param == ServerKind::Radicale ? "Radicale" : "Xandikos";
}

INSTANTIATE_TEST_SUITE_P(Servers, SyncTableTest,
                         ::testing::Values(ServerKind::Radicale, ServerKind::Xandikos), NameOf);

using Titles = std::multiset<std::string>;

TEST_P(SyncTableTest, CreatesEditsAndDeletesOnEitherSide) {
    AddEntry("Встреча");
    AddTask("Купить хлеб");
    AddContact("Иванова");

    // A dry run plans and sends nothing that changes the server, and writes nothing.
    const CliRun dry = FirstSync({"--dry-run"});
    ASSERT_EQ(dry.exit, 0) << dry.Text();
    EXPECT_NE(dry.out.find("Отправить новых: 3"), std::string::npos) << dry.Text();
    EXPECT_TRUE(Writes().empty()) << ::testing::PrintToString(Writes());
    EXPECT_FALSE(fs::exists(SyncStatePath(database_)));
    EXPECT_FALSE(fs::exists(IdentitiesPath(database_)));

    const CliRun first = FirstSync();
    ASSERT_EQ(first.exit, 0) << first.Text();
    EXPECT_EQ(first.out.substr(0, first.out.find('\n')),
              "Получено 0, отправлено 3, удалено 0, конфликтов 0");
    EXPECT_EQ(ServerTitles(), (Titles{"calendar:Встреча", "task:Купить хлеб", "contact:Иванова"}));
    // The times as the user gave them, in the user's zone; the task's due day as a date.
    EXPECT_EQ(PropertyLine(ServerItemTitled(CollectionKind::Calendar, "Встреча")->body, "DTSTART"),
              "DTSTART;TZID=Europe/Moscow:20270615T103000");
    EXPECT_EQ(PropertyLine(ServerItemTitled(CollectionKind::Calendar, "Купить хлеб")->body, "DUE"),
              "DUE;VALUE=DATE:20270620");
    std::set<std::string> hrefs;
    for (const CollectionKind kind : {CollectionKind::Calendar, CollectionKind::AddressBook}) {
        for (const ServerItem& item : ServerItems(kind)) {
            hrefs.insert(item.href);
        }
    }

    // New on the phone.
    PhonePuts(CollectionKind::Calendar, "phone-1.ics", EventBody("phone-1", "Звонок"));
    PhonePuts(CollectionKind::AddressBook, "phone-2.vcf", CardBody("phone-2", "Петрова"));
    PhonePuts(CollectionKind::Calendar, "phone-3.ics", TodoBody("phone-3", "Позвонить"));
    // An event whose text Windows-1251 cannot hold: the import passes it over, and it stays on
    // the server untouched.
    PhonePuts(CollectionKind::Calendar, "phone-4.ics", EventBody("phone-4", "Чай 茶"));
    const CliRun taken = Sync();
    ASSERT_EQ(taken.exit, 0) << taken.Text();
    EXPECT_TRUE(taken.out.starts_with("Получено 3, отправлено 0, удалено 0, конфликтов 0\n"))
        << taken.Text();
    EXPECT_NE(taken.out.find("«Чай 茶» (phone-4.ics)"), std::string::npos) << taken.Text();
    // Numbered from the program folder's counter, as the editors number them.
    const long long counter = std::stoll(ReadText(folder_ / "db" / "counter.tpc"));
    std::set<RecordNumber> numbers;
    for (const LocalRecord& record : LocalRecords()) {
        EXPECT_LE(record.number, counter) << record.title;
        numbers.insert(record.number);
    }
    EXPECT_EQ(numbers.size(), 6u);
    EXPECT_EQ(LocalTitles(), (Titles{"calendar:Встреча", "task:Купить хлеб", "contact:Иванова",
                                     "calendar:Звонок", "contact:Петрова", "task:Позвонить"}));

    // Edited in the editors, which renumber the records: the same items change.
    Retitle("Встреча", "Встреча в 10");
    Retitle("Купить хлеб", "Купить молоко");
    Retitle("Иванова", "Сидорова");
    ExpectSync("Получено 0, отправлено 3, удалено 0, конфликтов 0");
    std::set<std::string> edited_hrefs;
    for (const CollectionKind kind : {CollectionKind::Calendar, CollectionKind::AddressBook}) {
        for (const ServerItem& item : ServerItems(kind)) {
            edited_hrefs.insert(item.href);
        }
    }
    for (const std::string& href : hrefs) {
        EXPECT_TRUE(edited_hrefs.contains(href)) << href << " is gone";
    }
    const Titles both{"calendar:Встреча в 10", "task:Купить молоко", "contact:Сидорова",
                      "calendar:Звонок",       "contact:Петрова",    "task:Позвонить",
                      "calendar:Чай 茶"};
    EXPECT_EQ(ServerTitles(), both);

    // Edited and deleted on the phone.
    PhoneRetitles(CollectionKind::Calendar, "Звонок", "Звонок маме");
    PhoneDeletes(CollectionKind::AddressBook, "Петрова");
    PhoneDeletes(CollectionKind::Calendar, "Позвонить");
    ExpectSync("Получено 1, отправлено 0, удалено 2, конфликтов 0");
    EXPECT_EQ(LocalTitles(), (Titles{"calendar:Встреча в 10", "task:Купить молоко",
                                     "contact:Сидорова", "calendar:Звонок маме"}));

    // Deleted here.
    Delete("Купить молоко");
    ExpectSync("Получено 0, отправлено 0, удалено 1, конфликтов 0");
    EXPECT_EQ(ServerTitles(), (Titles{"calendar:Встреча в 10", "contact:Сидорова",
                                      "calendar:Звонок маме", "calendar:Чай 茶"}));

    // Nothing changed: one listing request a collection, nothing written anywhere.
    const fs::path state = SyncStatePath(database_);
    const auto written = [&] { return std::pair(ReadText(database_), fs::last_write_time(state)); };
    const auto before = written();
    proxy_.ClearRequests();
    ExpectSync("Получено 0, отправлено 0, удалено 0, конфликтов 0");
    EXPECT_EQ(proxy_.Requests().size(), 2u) << ::testing::PrintToString(proxy_.Requests());
    EXPECT_TRUE(Writes().empty());
    EXPECT_EQ(written(), before);
}

TEST_P(SyncTableTest, KeepsWhatThePhoneWroteThroughAnEditHere) {
    ASSERT_EQ(FirstSync().exit, 0);
    PhonePuts(CollectionKind::Calendar, "weekly.ics", PhoneEventBody("weekly-1"));
    ExpectSync("Получено 1, отправлено 0, удалено 0, конфликтов 0");
    const std::vector<LocalRecord> records = LocalRecords();
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0].title, "Планёрка");
    // The phone's 09:00 Moscow time is 09:00 here, in the same zone.
    {
        const Result<DecodedText> read = ReadDatabaseText(database_);
        const Result<std::optional<CalendarEntry>> entry =
            FindCalendarEntry(read->text, records[0].number);
        ASSERT_TRUE(entry && *entry);
        EXPECT_EQ(std::stoi((*entry)->startHour), 9);
        EXPECT_EQ((*entry)->repeat, "w");
    }

    Retitle("Планёрка", "Планёрка у директора");
    ExpectSync("Получено 0, отправлено 1, удалено 0, конфликтов 0");
    const std::vector<ServerItem> items = ServerItems(CollectionKind::Calendar);
    ASSERT_EQ(items.size(), 1u);
    const ServerItem& item = items[0];
    EXPECT_TRUE(item.href.ends_with("/weekly.ics")) << item.href;
    EXPECT_EQ(Property(item.body, "SUMMARY"), "Планёрка у директора") << item.body;
    EXPECT_EQ(PropertyLine(item.body, "DESCRIPTION"), "DESCRIPTION:Повестка: отчёт\\, планы")
        << item.body;
    EXPECT_EQ(PropertyLine(item.body, "EXDATE"), "EXDATE;TZID=Europe/Moscow:20270614T090000")
        << item.body;
    EXPECT_EQ(PropertyLine(item.body, "DTSTART"), "DTSTART;TZID=Europe/Moscow:20270607T090000")
        << item.body;
    EXPECT_EQ(PropertyLine(item.body, "RRULE"), "RRULE:FREQ=WEEKLY") << item.body;
}

TEST_P(SyncTableTest, BothSidesEditedKeepsTheChosenVersions) {
    AddEntry("Обед");
    AddContact("Кузнецова");
    AddEntry("Ужин");
    AddEntry("Завтрак");
    ASSERT_EQ(FirstSync().exit, 0);

    // Keep both: the server's version replaces the record, the local one is a new record and a
    // new item, marked as a conflict of today.
    Retitle("Обед", "Обед дома");
    PhoneRetitles(CollectionKind::Calendar, "Обед", "Обед в кафе");
    Retitle("Кузнецова", "Кузнецова-Ли");
    PhoneRetitles(CollectionKind::AddressBook, "Кузнецова", "Кузнецова-Пак");
    const CliRun run = Sync();
    ASSERT_EQ(run.exit, 0) << run.Text();
    EXPECT_EQ(run.out.substr(0, run.out.find('\n')),
              "Получено 2, отправлено 2, удалено 0, конфликтов 2");
    EXPECT_NE(run.out.find("Обед"), std::string::npos) << run.Text();
    std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char date[16];
    std::strftime(date, sizeof date, "%d.%m.%Y", &local);
    const std::string mark = std::string(" (конфликт ") + date + ")";
    const Titles kept{"calendar:Обед в кафе",  "calendar:Обед дома" + mark,
                      "contact:Кузнецова-Пак", "contact:Кузнецова-Ли" + mark,
                      "calendar:Ужин",         "calendar:Завтрак"};
    EXPECT_EQ(LocalTitles(), kept);
    EXPECT_EQ(ServerTitles(), kept);

    // The next run changes nothing and only lists.
    proxy_.ClearRequests();
    ExpectSync("Получено 0, отправлено 0, удалено 0, конфликтов 0");
    EXPECT_EQ(proxy_.Requests().size(), 2u) << ::testing::PrintToString(proxy_.Requests());

    // The local version wins, or the server's.
    Retitle("Ужин", "Ужин здесь");
    PhoneRetitles(CollectionKind::Calendar, "Ужин", "Ужин там");
    const CliRun mine = Sync({"--on-conflict", "local"});
    EXPECT_TRUE(mine.out.starts_with("Получено 0, отправлено 1, удалено 0, конфликтов 1\n"))
        << mine.Text();
    EXPECT_NE(mine.out.find("на сервер отправлена эта версия"), std::string::npos) << mine.Text();
    Retitle("Завтрак", "Завтрак здесь");
    PhoneRetitles(CollectionKind::Calendar, "Завтрак", "Завтрак там");
    ExpectSync("Получено 1, отправлено 0, удалено 0, конфликтов 1", {"--on-conflict", "server"});
    Titles chosen = kept;
    chosen.erase("calendar:Ужин");
    chosen.erase("calendar:Завтрак");
    chosen.insert("calendar:Ужин здесь");
    chosen.insert("calendar:Завтрак там");
    EXPECT_EQ(LocalTitles(), chosen);
    EXPECT_EQ(ServerTitles(), chosen);
}

TEST_P(SyncTableTest, AnEditBeatsADeletionEitherWay) {
    AddEntry("Лекция");
    AddTask("Отчёт");
    ASSERT_EQ(FirstSync().exit, 0);
    Retitle("Лекция", "Лекция перенесена");
    PhoneDeletes(CollectionKind::Calendar, "Лекция");
    Delete("Отчёт");
    PhoneRetitles(CollectionKind::Calendar, "Отчёт", "Отчёт к пятнице");
    const CliRun run = Sync();
    ASSERT_EQ(run.exit, 0) << run.Text();
    const Titles both{"calendar:Лекция перенесена", "task:Отчёт к пятнице"};
    EXPECT_EQ(LocalTitles(), both);
    EXPECT_EQ(ServerTitles(), both);
    ExpectSync("Получено 0, отправлено 0, удалено 0, конфликтов 0");
}

// The kinds the sync window leaves out stay apart on both sides, and nothing of them is deleted.
TEST_P(SyncTableTest, SyncsOnlyTheKindsChosenInTheWindow) {
    AddEntry("Встреча");
    AddContact("Иванова");
    ASSERT_EQ(FirstSync().exit, 0);
    LoadedSyncState loaded = LoadSyncState(SyncStatePath(database_), state_key_.get());
    loaded.state.settings.kinds.contacts = false;
    ASSERT_TRUE(SaveSyncState(SyncStatePath(database_), loaded.state, state_key_.get()));

    AddContact("Петрова");
    Delete("Иванова");
    PhonePuts(CollectionKind::AddressBook, "phone-9.vcf", CardBody("phone-9", "Сидорова"));
    ExpectSync("Получено 0, отправлено 0, удалено 0, конфликтов 0");
    EXPECT_EQ(LocalTitles(), (Titles{"calendar:Встреча", "contact:Петрова"}));
    EXPECT_EQ(ServerTitles(), (Titles{"calendar:Встреча", "contact:Иванова", "contact:Сидорова"}));
}

// The identities file lost (deleted, or left behind by a restored backup): the records are
// found again on the server by their fields, and nothing is sent, duplicated or deleted.
TEST_P(SyncTableTest, LostIdentitiesDuplicateNothing) {
    AddEntry("Вебинар");
    AddTask("Прочитать");
    AddContact("Лебедева");
    ASSERT_EQ(FirstSync().exit, 0);
    const Titles all{"calendar:Вебинар", "task:Прочитать", "contact:Лебедева"};
    fs::remove(IdentitiesPath(database_));
    proxy_.ClearRequests();
    ExpectSync("Получено 0, отправлено 0, удалено 0, конфликтов 0");
    EXPECT_TRUE(Writes().empty()) << ::testing::PrintToString(proxy_.Requests());
    EXPECT_EQ(LocalTitles(), all);
    EXPECT_EQ(ServerTitles(), all);
    // Found again: an edit goes to the same item.
    Retitle("Вебинар", "Вебинар отменён");
    ExpectSync("Получено 0, отправлено 1, удалено 0, конфликтов 0");
    EXPECT_EQ(ServerTitles(),
              (Titles{"calendar:Вебинар отменён", "task:Прочитать", "contact:Лебедева"}));
}

// Local and phone changes of every sort, for a run to be cut in.
class CutRunTest : public SyncTableTest {
  protected:
    void Prepare() {
        AddEntry("Старое");
        AddContact("Орлова");
        AddTask("Убрать");
        ASSERT_EQ(FirstSync().exit, 0);
        for (int i = 1; i <= 4; ++i) {
            AddEntry("Новое " + std::to_string(i), 10 + i);
        }
        AddContact("Соколова");
        AddTask("Полить цветы");
        Retitle("Старое", "Старое, исправленное");
        Delete("Убрать");
        PhonePuts(CollectionKind::Calendar, "phone-a.ics", EventBody("phone-a", "С телефона"));
        PhoneRetitles(CollectionKind::AddressBook, "Орлова", "Орлова-Белова");
    }
    void ExpectEverythingOnceOnBothSides() {
        const Titles all{"calendar:Старое, исправленное",
                         "calendar:Новое 1",
                         "calendar:Новое 2",
                         "calendar:Новое 3",
                         "calendar:Новое 4",
                         "calendar:С телефона",
                         "contact:Орлова-Белова",
                         "contact:Соколова",
                         "task:Полить цветы"};
        EXPECT_EQ(LocalTitles(), all);
        EXPECT_EQ(ServerTitles(), all);
        ExpectSync("Получено 0, отправлено 0, удалено 0, конфликтов 0");
    }
};

INSTANTIATE_TEST_SUITE_P(Servers, CutRunTest,
                         ::testing::Values(ServerKind::Radicale, ServerKind::Xandikos), NameOf);

TEST_P(CutRunTest, ServerGoneAfterEveryNumberOfRequests) {
    Prepare();
    // Each run is cut one request later than the one before, until one gets through.
    int runs = 0;
    for (int budget = 1;; ++budget) {
        ASSERT_LT(budget, 60) << "no run got through";
        proxy_.CloseAfter(budget);
        const CliRun run = Sync();
        ++runs;
        if (run.exit == 0) {
            break;
        }
        ASSERT_EQ(run.exit, 2) << run.Text();
        EXPECT_FALSE(run.err.empty());
    }
    proxy_.Release();
    EXPECT_GT(runs, 1);
    ExpectEverythingOnceOnBothSides();
}

TEST_P(CutRunTest, KilledWhileTheServerTakesAnUpload) {
    Prepare();
    // Killed at the first upload, then at later ones as the runs resume, while the server
    // has taken the upload and its answer is on the way.
    int kills = 0;
    for (const int nth : {1, 3, 5}) {
        SCOPED_TRACE("killed at PUT " + std::to_string(nth));
        proxy_.StallPut(nth);
        const CliRun run = Sync({}, [&] { return proxy_.WaitForStall(0); });
        proxy_.Release();
        if (run.exit == 0) {
            break;  // fewer uploads were left
        }
        EXPECT_EQ(run.exit, 128 + SIGKILL) << run.Text();
        ++kills;
    }
    EXPECT_GE(kills, 2);
    ASSERT_EQ(Sync().exit, 0);
    ExpectEverythingOnceOnBothSides();
}

TEST_P(SyncTableTest, RewrittenEtagsSendNothing) {
    AddEntry("Концерт");
    AddContact("Волкова");
    ASSERT_EQ(FirstSync().exit, 0);
    const std::string database = ReadText(database_);
    for (const int generation : {1, 2}) {
        SCOPED_TRACE("generation " + std::to_string(generation));
        proxy_.RewriteEtags(generation);
        proxy_.ClearRequests();
        ExpectSync("Получено 0, отправлено 0, удалено 0, конфликтов 0");
        EXPECT_TRUE(Writes().empty()) << ::testing::PrintToString(proxy_.Requests());
        EXPECT_EQ(ReadText(database_), database);
    }
    // An edit still goes out under the ETag the proxy showed, which the server knows.
    Retitle("Концерт", "Концерт отменён");
    proxy_.RewriteEtags(3);
    ExpectSync("Получено 0, отправлено 1, удалено 0, конфликтов 0");
    EXPECT_EQ(ServerTitles(), (Titles{"calendar:Концерт отменён", "contact:Волкова"}));
}

TEST_P(SyncTableTest, AnItemOnTheServerUnderItsUidElsewhereIsLinked) {
    // The phone's event came here before by a file, so the record has its UID; the server holds
    // it under a name of the phone's own.
    ASSERT_EQ(FirstSync().exit, 0);
    WriteText(folder_ / "phone.ics", EventBody("phone-same", "Театр"));
    const CliRun imported =
        Cli({"import-ics", database_.string(), (folder_ / "phone.ics").string()});
    ASSERT_EQ(imported.exit, 0) << imported.Text();
    PhonePuts(CollectionKind::Calendar, "x-7f3a.ics", EventBody("phone-same", "Театр"));
    WriteText(folder_ / "edited.ics", EventBody("phone-edited", "Кино"));
    ASSERT_EQ(Cli({"import-ics", database_.string(), (folder_ / "edited.ics").string()}).exit, 0);
    PhonePuts(CollectionKind::Calendar, "x-9b21.ics", EventBody("phone-edited", "Кино в 8"));

    const CliRun run = Sync();
    ASSERT_EQ(run.exit, 0) << run.Text();
    // The same event is one item and one record; the two versions of the other are both kept.
    const std::vector<ServerItem> items = ServerItems(CollectionKind::Calendar);
    int theatre = 0;
    for (const ServerItem& item : items) {
        theatre += Property(item.body, "UID") == "phone-same";
    }
    EXPECT_EQ(theatre, 1);
    const Titles local = LocalTitles();
    EXPECT_EQ(local.count("calendar:Театр"), 1u);
    EXPECT_EQ(local.count("calendar:Кино в 8"), 1u);
    EXPECT_EQ(local.size(), 3u) << ::testing::PrintToString(local);
    EXPECT_EQ(ServerTitles(), local);
    ExpectSync("Получено 0, отправлено 0, удалено 0, конфликтов 0");
}

TEST_P(SyncTableTest, MassDeletionsWaitForTheUsersWord) {
    AddEntry("Первое");
    AddEntry("Второе");
    AddContact("Громова");
    ASSERT_EQ(FirstSync().exit, 0);
    const Titles all{"calendar:Первое", "calendar:Второе", "contact:Громова"};

    // Everything deleted here: refused, also as a dry run, until the user says so.
    Delete("Первое");
    Delete("Второе");
    Delete("Громова");
    for (const std::vector<std::string>& extra :
         {std::vector<std::string>{"--dry-run"}, std::vector<std::string>{}}) {
        const CliRun refused = Sync(extra);
        EXPECT_EQ(refused.exit, 1) << refused.Text();
        EXPECT_NE(refused.err.find("--allow-deletions"), std::string::npos) << refused.Text();
        EXPECT_EQ(ServerTitles(), all);
    }
    ExpectSync("Получено 0, отправлено 0, удалено 3, конфликтов 0", {"--allow-deletions"});
    EXPECT_EQ(ServerTitles(), Titles{});

    // Everything deleted on the server.
    AddEntry("Третье");
    AddTask("Четвёртое");
    ExpectSync("Получено 0, отправлено 2, удалено 0, конфликтов 0");
    PhoneDeletes(CollectionKind::Calendar, "Третье");
    PhoneDeletes(CollectionKind::Calendar, "Четвёртое");
    const CliRun refused = Sync();
    EXPECT_EQ(refused.exit, 1) << refused.Text();
    EXPECT_EQ(LocalTitles(), (Titles{"calendar:Третье", "task:Четвёртое"}));
    ExpectSync("Получено 0, отправлено 0, удалено 2, конфликтов 0", {"--allow-deletions"});
    EXPECT_EQ(LocalTitles(), Titles{});
}

// A server behind a certificate nobody vouches for is refused until the user accepts its key,
// which is then remembered, and refused again when its key changes.
TEST_P(SyncTableTest, AcceptsTheServersKeyOnlyWhenTold) {
    if (GetParam() != ServerKind::Radicale) {
        GTEST_SKIP() << "only Radicale serves TLS of its own";
    }
    DavServer tls(ServerKind::Radicale, Transport::SelfSignedTls);
    AddEntry("Тайное");
    const std::vector<std::string> first = {
        "sync",     database_.string(),   "--url",          tls.BaseUrl(), "--user",
        tls.User(), "--password-command", PasswordCommand()};
    const CliRun refused = Cli(first);
    EXPECT_EQ(refused.exit, 2) << refused.Text();
    EXPECT_NE(refused.err.find("--accept-key " + tls.KeyPin()), std::string::npos)
        << refused.Text();

    std::vector<std::string> accepting = first;
    accepting.insert(accepting.end(), {"--accept-key", tls.KeyPin()});
    const CliRun accepted = Cli(accepting);
    EXPECT_EQ(accepted.exit, 0) << accepted.Text();
    const CliRun remembered = Sync();
    EXPECT_EQ(remembered.exit, 0) << remembered.Text();

    tls.ChangeKey();
    const CliRun changed = Sync();
    EXPECT_EQ(changed.exit, 2) << changed.Text();
    EXPECT_NE(changed.err.find("сменился"), std::string::npos) << changed.Text();
}

// An encrypted database syncs with its password, and the files beside it keep its form.
TEST_P(SyncTableTest, AnEncryptedDatabaseKeepsItsForm) {
    const std::string password = "\xEF\xE0\xF0\xEE\xEB\xFC";  // "пароль" in Windows-1251
    EditDatabase([&](DatabaseText& text) {
        text.SetLine(DatabaseText::kHeaderLines - 1,
                     MakePasswordVerifier(password, kVerifierFloor));
    });
    AddEntry("Секретная встреча");
    AddContact("Орлова");
    const ConversionCosts cheapest{kVerifierFloor, kKeyCostFloor, kKeyCostFloor};
    const Result<Conversion> encrypted = EncryptDatabaseFile(database_, password, cheapest);
    ASSERT_TRUE(encrypted) << encrypted.Error().message;
    state_key_ = OpenEncryptedHeader(ReadText(database_), password, kKeyCostFloor).key;
    ASSERT_TRUE(state_key_);
    WriteText(folder_ / "database-password", "пароль\n");
    const std::vector<std::string> key = {"--password-file",
                                          (folder_ / "database-password").string()};
    const CliRun first = FirstSync(key);
    ASSERT_EQ(first.exit, 0) << first.Text();
    EXPECT_EQ(ServerTitles(), (Titles{"calendar:Секретная встреча", "contact:Орлова"}));
    PhonePuts(CollectionKind::AddressBook, "card.vcf", CardBody("card-1", "Зайцева"));
    ExpectSync("Получено 1, отправлено 0, удалено 0, конфликтов 0", key);

    // Neither the state nor the identities show an item's UID or address in the clear.
    const std::string uid =
        Property(ServerItemTitled(CollectionKind::AddressBook, "Зайцева")->body, "UID");
    for (const fs::path& file : {SyncStatePath(database_), IdentitiesPath(database_)}) {
        EXPECT_EQ(ReadText(file).find(uid), std::string::npos) << file;
        EXPECT_EQ(ReadText(file).find("card.vcf"), std::string::npos) << file;
    }
    std::vector<std::string> search = {"search", database_.string(), "Зайцева"};
    search.insert(search.end(), key.begin(), key.end());
    const CliRun found = Cli(search);
    EXPECT_EQ(found.exit, 0) << found.Text();
    EXPECT_NE(found.out.find("Зайцева"), std::string::npos) << found.Text();
}

// What the tool refuses before it sends a request or writes a file: the account, the
// password and the folder.
TEST_P(SyncTableTest, RefusesWithoutTheAccountOrItsPassword) {
    AddEntry("Что-то");
    const std::string state = SyncStatePath(database_).string();
    struct Refusal {
        std::string what;
        std::vector<std::string> args;
        std::string message;
    };
    const std::string db = database_.string();
    const std::vector<Refusal> refusals = {
        {"no account", {"sync", db, "--password-command", PasswordCommand()}, "--url"},
        {"a password argument",
         {"sync", db, "--url", proxy_.BaseUrl(), "--user", "anna", "--password", "x"},
         "--password-command"},
        {"a failing password command",
         {"sync", db, "--url", proxy_.BaseUrl(), "--user", "anna", "--password-command", "exit 3"},
         "кодом 3"},
        {"no terminal to ask at",
         {"sync", db, "--url", proxy_.BaseUrl(), "--user", "anna"},
         "терминал"},
        {"plain http to another computer",
         {"sync", db, "--url", "http://192.0.2.1/dav/", "--user", "anna", "--password-command",
          PasswordCommand()},
         "https://"},
        {"an unknown conflict choice",
         {"sync", db, "--url", proxy_.BaseUrl(), "--on-conflict", "mine"},
         "Использование"},
        {"a key that is no pin", {"sync", db, "--accept-key", "AB:CD"}, "sha256//"},
    };
    for (const Refusal& refusal : refusals) {
        SCOPED_TRACE(refusal.what);
        const CliRun run = Cli(refusal.args);
        EXPECT_EQ(run.exit, 2) << run.Text();
        EXPECT_NE(run.err.find(refusal.message), std::string::npos) << run.Text();
        EXPECT_TRUE(proxy_.Requests().empty());
        EXPECT_FALSE(fs::exists(state));
    }

    // A wrong password: Xandikos asks for none.
    if (GetParam() == ServerKind::Radicale) {
        WriteText(folder_ / "server-password", "неверный\n");
        const CliRun wrong = FirstSync();
        EXPECT_EQ(wrong.exit, 2) << wrong.Text();
        EXPECT_TRUE(Writes().empty());
        WriteText(folder_ / "server-password", server_.Password() + "\n");
    }

    // Remembered after the first run; another account is refused while the state holds it.
    ASSERT_EQ(FirstSync().exit, 0);
    const CliRun other =
        Cli({"sync", db, "--user", "boris", "--password-command", PasswordCommand()});
    EXPECT_EQ(other.exit, 2) << other.Text();

    // The program has the folder open.
    const ProgramFolderLock program(folder_);
    ASSERT_TRUE(program.IsFirst());
    const CliRun locked = Sync();
    EXPECT_EQ(locked.exit, 2) << locked.Text();
    EXPECT_NE(locked.err.find("открыла программа"), std::string::npos) << locked.Text();
}

}  // namespace
}  // namespace plendra::test
