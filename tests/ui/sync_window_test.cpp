// The window "Синхронизация" over an engine that talks to no server: the account and settings
// it keeps, where the password goes, the questions a run may raise, and a run that leaves the
// program at work meanwhile.
#include "app/enter.h"
#include "app/main_form.h"
#include "records/newnote.h"
#include "storage/blocks.h"
#include "storage/cp1251_text.h"
#include "support/program_fixture.h"
#include "support/test_environment.h"
#include "sync/sync_form.h"
#include "sync/sync_service.h"
#include "sync/sync_state.h"
#include "widgets/path_conversion.h"

#include <QCheckBox>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenuBar>
#include <QPushButton>
#include <QSignalSpy>
#include <QSpinBox>
#include <QStatusBar>
#include <QTimer>
#include <QtTest>

#include <atomic>
#include <chrono>
#include <deque>
#include <mutex>
#include <thread>

using namespace plendra;
using namespace plendra::test;

namespace {

const QString kServer = QStringLiteral("http://127.0.0.1:5232/anna/");
const QString kServerUser = QStringLiteral("anna");
// Cyrillic on purpose of the file search: its UTF-8, UTF-16 and Windows-1251 bytes all differ, so
// FilesHolding has three distinct patterns to look for.
const QString kServerPassword = QStringLiteral("пароль-сервера-42");
const QString kSecretKey = kServerUser + QStringLiteral("@") + kServer;

// A calendar entry as the engine's step 3 would write one.
const Lines kIncomingEntry = {"1", "2", "2027", "",  "Дом", "С сервера", "10", "0", "11",
                              "0", "n", "0",    "0", "0",   "0",         "0",  "0"};

// Talks to no server. Each exchange takes the next scripted answer (an empty outcome when
// none is left) and first waits while held, reporting progress.
class FakeEngine : public SyncService {
  public:
    // What one call of Exchange was given, copied at its start. The index in exchanged is
    // therefore the number of the attempt, and a repeat within one click adds an element of its
    // own.
    struct Exchanged {
        std::string user;
        std::string password;
        SyncAccount account;
        AcceptedKeys keys;
        SyncOptions options;
    };
    using Answer = std::function<Result<SyncOutcome>(std::string& refusedKeyPin)>;

    // Returns an empty set of changes whatever the database holds, so the counts a test sees come
    // from its scripted outcome alone. The counter shows how often the form started an attempt.
    LocalChanges Prepare(const DatabaseText&, RecordIdentities&, const SyncState&,
                         const SyncOptions&, const std::filesystem::path&) override {
        ++prepared;
        return {};
    }

    // Records its arguments and takes an answer under the lock, waits while held, and only then
    // calls the answer. A refused key's pin therefore reaches the caller after the wait, together
    // with the refusal.
    Result<SyncOutcome> Exchange(const Credentials& credentials, SyncState& state,
                                 const LocalChanges&, const SyncOptions& options,
                                 const SyncStateSaver&, const SyncProgress& progress,
                                 std::string& refusedKeyPin) override {
        Answer answer;
        {
            // The lock ends before the waiting loop, so a held exchange does not keep the mutex
            // while the test thread works on.
            const std::lock_guard lock(mutex_);
            exchanged.push_back({credentials.User(), credentials.Password(), state.account,
                                 state.accepted_keys, options});
            if (!answers.empty()) {
                answer = std::move(answers.front());
                answers.pop_front();
            }
        }
        // Copies held instead of storing true: a run that is not held leaves waiting false, so a
        // test that polls waiting sees an exchange that really reached the loop.
        waiting = held.load();
        while (held) {
            // A false return from progress is the request to stop. It ends the loop even though
            // held is still true; the arguments 1 and 4 are what the window shows as "1 из 4".
            if (!progress("Отправка", 1, 4)) {
                stopped = true;
                break;
            }
            // Keeps the loop from spinning and sets how soon a release or a stop is noticed, about
            // 5 ms later.
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        // With no scripted answer left the std::function is empty, and calling it would throw, so
        // a default outcome stands in: a success with nothing received, sent or refused.
        Result<SyncOutcome> outcome =
            answer ? answer(refusedKeyPin) : Result<SyncOutcome>(SyncOutcome{});
        // A refusal has no value to mark, hence the first condition. The flag stopped is not reset
        // here, so once a run was stopped, later successful outcomes of the same engine are marked
        // cancelled too.
        if (outcome && stopped) {
            outcome.Value().cancelled = true;
        }
        return outcome;
    }

    // Adds one calendar record for each incoming item and ignores the item's body: two items would
    // become records 900 and 901, both with the lines of kIncomingEntry. The high numbers are easy
    // to find in the saved file.
    Result<void> Apply(DatabaseText& text, const RecordIdentities&, const LocalChanges&,
                       const SyncOutcome& outcome, const SyncOptions&, const std::filesystem::path&,
                       AppliedSync& done) override {
        ++applied;
        for (std::size_t at = 0; at < outcome.incoming.size(); ++at) {
            AppendRecord(text, RecordKind::Calendar, RecordNumber(900 + at), kIncomingEntry);
        }
        // The deleted count is not set, so Finish prints the default, which the tests expect to be
        // 0.
        done.received = int(outcome.incoming.size());
        done.sent = outcome.sent;
        done.conflicts = outcome.conflicts;
        done.passed_over = outcome.passed_over;
        return {};
    }

    // Builds the text that the window shows as its result and keeps the success flag for the
    // tests. It leaves the state untouched, so a rewrite of the state file cannot come from the
    // fake.
    std::string Finish(SyncState&, const DatabaseText&, const RecordIdentities&, const SyncOutcome&,
                       const AppliedSync& done, bool fully_succeeded) override {
        fullySucceeded = fully_succeeded;
        return "Получено " + std::to_string(done.received) + ", отправлено " +
               std::to_string(done.sent) + ", удалено " + std::to_string(done.deleted) +
               ", конфликтов " + std::to_string(done.conflicts.size());
    }

    // Used from the front, one per Exchange. A test assigns the whole queue before it starts a
    // run, which also drops answers left from an earlier one.
    std::deque<Answer> answers;
    // Written by the exchange thread, read once the run is over.
    std::vector<Exchanged> exchanged;
    // These three flags are shared while a run is under way: the test sets held and polls waiting,
    // the exchange reads the one and writes the others. They are atomic because no lock covers
    // them.
    std::atomic<bool> held{false};
    std::atomic<bool> waiting{false};
    std::atomic<bool> stopped{false};
    int prepared = 0;
    int applied = 0;
    bool fullySucceeded = false;

  private:
    std::mutex mutex_;
};

// The lambda holds its own copy of the outcome, so the answer stays valid after the test changes
// or drops its local one.
FakeEngine::Answer Outcome(SyncOutcome outcome) {
    return [outcome](std::string&) -> Result<SyncOutcome> { return outcome; };
}

// Makes a failed exchange. With a pin it is a refused key that the user may accept; the default
// empty pin makes it a plain failure, such as an unreachable server, with no key to offer.
FakeEngine::Answer Refused(const std::string& message, const std::string& pin = {}) {
    return [message, pin](std::string& refusedKeyPin) -> Result<SyncOutcome> {
        refusedKeyPin = pin;
        return Refusal(message);
    };
}

// The files below folder that hold text, in UTF-8, UTF-16 or Windows-1251.
QStringList FilesHolding(const QString& folder, const QString& text) {
    const QByteArray utf8 = text.toUtf8();
    // The size counts 16-bit units, so the byte length is twice that. The bytes are in the
    // machine's own order, with no mark in front and no terminator, so they match in the middle of
    // a file too.
    const QByteArray utf16(reinterpret_cast<const char*>(text.utf16()), text.size() * 2);
    const QByteArray cp1251 = QByteArray::fromStdString(Cp1251FromUtf8(text.toStdString()));
    QStringList holding;
    // Without the Hidden flag files whose names begin with a dot would be passed over, and without
    // Subdirectories just the top folder would be searched.
    QDirIterator files(folder, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (files.hasNext()) {
        QFile file(files.next());
        const QByteArray bytes = file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
        if (bytes.contains(utf8) || bytes.contains(utf16) || bytes.contains(cp1251)) {
            holding << file.fileName();
        }
    }
    return holding;
}

}  // namespace

// A test calls OpenWindow first: it makes the engine and sets main_, which Engine, StateFile,
// SavedState and SetAutomatic dereference. After that a run goes through the window's button with
// SyncAndWait, or through the form's automatic entry points with a spy on SyncEnded.
class SyncWindowTest : public LoggedInTest {
    Q_OBJECT

    TSyncForm& Form() { return Program().Windows().Sync(); }
    FakeEngine& Engine() { return *engine_; }
    template <typename T>
    T& In(const char* name) {
        return Control<T>(Form(), QString::fromLatin1(name));
    }
    std::filesystem::path StateFile() const { return SyncStatePath(main_->DatabaseFile()); }
    // Reads the file anew at each call, so a comparison shows what was written to disk, not what
    // the window holds in memory.
    SyncState SavedState() { return LoadSyncState(StateFile()).state; }

    // The fake engine in place, the login over (its end starts the automatic sync) and the
    // window open on the test account.
    void OpenWindow() {
        engine_ = std::make_unique<FakeEngine>();
        main_ = &Main();
        // Must come before the wait below. That wait runs the event loop, the login may end in it,
        // and the automatic sync started then has to find the fake already in place.
        Form().SetSyncService(*engine_);
        QTRY_VERIFY(!Program().Windows().Login().isVisible());
        QAction* item = nullptr;
        for (QAction* menu : Main().menuBar()->actions()) {
            // Menu texts carry an ampersand before their Alt letter, so they are compared without
            // it. Going through the menu also proves that the command is there and leads to this
            // window.
            if (WithoutMnemonic(menu->text()) == QStringLiteral("Сервис")) {
                for (QAction* action : menu->menu()->actions()) {
                    if (WithoutMnemonic(action->text()) == QStringLiteral("Синхронизация…")) {
                        item = action;
                    }
                }
            }
        }
        // Stops here when the menu or its item is missing, before a null action is triggered.
        QVERIFY(item != nullptr);
        item->trigger();
        QVERIFY(Form().isVisible());
        In<QLineEdit>("ServerUrl").setText(kServer);
        In<QLineEdit>("UserName").setText(kServerUser);
    }

    // The wait counts signals that arrive after it begins, so SyncEnded has to come from the event
    // loop inside it. For the same reason meanwhile must not process events until the run is over.
    // A click that starts no run would fail here after 5 seconds.
    void SyncAndWait(std::function<void()> meanwhile = {}) {
        QSignalSpy ended(&Form(), &TSyncForm::SyncEnded);
        In<QPushButton>("SyncButton").click();
        if (meanwhile) {
            meanwhile();
        }
        QVERIFY(ended.wait(5000));
    }

    // Loads, changes and saves the state, so accepted keys and collections survive. It writes the
    // file past the window, and the account goes in with it because an automatic run has no typed
    // one to rely on.
    void SetAutomatic(bool on) {
        SyncState state = SavedState();
        state.account = {kServer.toStdString(), kServerUser.toStdString()};
        state.settings.automatic = on;
        state.settings.interval_minutes = 10;
        QVERIFY(SaveSyncState(StateFile(), state).Ok());
    }

  private slots:
    void theWindowShowsTheAccountKindsAndResultAndKeepsThemInTheState() {
        OpenWindow();
        QCOMPARE(Form().windowTitle(), QStringLiteral("Синхронизация"));
        QCOMPARE(In<QLineEdit>("Password").echoMode(), QLineEdit::Password);
        QCOMPARE(In<QLabel>("ResultText").text(),
                 QStringLiteral("Синхронизация ещё не выполнялась."));
        for (const auto& [name, text] :
             {std::pair{"SyncEvents", "Записи календаря"}, std::pair{"SyncTasks", "Дела"},
              std::pair{"SyncContacts", "Контакты"},
              std::pair{"AutoSync", "Синхронизировать автоматически после входа и каждые"}}) {
            QCOMPARE(WithoutMnemonic(In<QCheckBox>(name).text()), QString::fromUtf8(text));
        }
        // A state with nothing saved yet means all three kinds are on.
        for (const char* name : {"SyncEvents", "SyncTasks", "SyncContacts"}) {
            QVERIFY2(In<QCheckBox>(name).isChecked(), name);
        }
        // Every button is reached with Alt and a letter, each with its own.
        QSet<QChar> letters;
        for (const auto& [name, text] :
             {std::pair{"SyncButton", "Синхронизировать"}, std::pair{"StopButton", "Остановить"},
              std::pair{"CloseButton", "Закрыть"}}) {
            const QString shown = In<QPushButton>(name).text();
            QCOMPARE(WithoutMnemonic(shown), QString::fromUtf8(text));
            const qsizetype mark = shown.indexOf(u'&');
            QVERIFY2(mark >= 0, name);
            // Lower case makes the same letter count once however it is written. Three buttons
            // must leave three letters in the set; a shared one would leave two.
            letters.insert(shown.at(mark + 1).toLower());
        }
        QCOMPARE(letters.size(), 3);
        for (QLabel* label : Form().findChildren<QLabel*>()) {
            // A caption that ends in a colon names a field, and its buddy is the field that gets
            // the focus from the caption's Alt letter.
            if (label->text().endsWith(u':')) {
                QVERIFY2(label->buddy() != nullptr, qPrintable(label->text()));
            }
        }
        // The password lives in the store, and the window says so.
        QTRY_VERIFY(In<QLabel>("PasswordNote").text().contains(QStringLiteral("будет сохранён")));

        In<QCheckBox>("SyncTasks").setChecked(false);
        In<QCheckBox>("AutoSync").setChecked(true);
        In<QSpinBox>("AutoInterval").setValue(45);
        // The changed boxes and interval are looked for in the file after this click: closing the
        // window is what saves them.
        In<QPushButton>("CloseButton").click();
        SyncState saved = SavedState();
        QCOMPARE(saved.account.server_url, kServer.toStdString());
        QCOMPARE(saved.account.user, kServerUser.toStdString());
        QCOMPARE(saved.settings.kinds,
                 (SyncKinds{.events = true, .tasks = false, .contacts = true}));
        QVERIFY(saved.settings.automatic);
        QCOMPARE(saved.settings.interval_minutes, 45);
        QVERIFY(In<QTimer>("AutoSyncTimer").isActive());
        // The interval is kept in minutes and the timer runs in milliseconds: 45 minutes are 2 700
        // 000.
        QCOMPARE(In<QTimer>("AutoSyncTimer").interval(), 45 * 60 * 1000);

        // Another account starts afresh: what the state knew of the collections was the old one's.
        saved.collections["http://127.0.0.1:5232/anna/plendra/"] = {};
        QVERIFY(SaveSyncState(StateFile(), saved).Ok());
        Form().show();
        QCOMPARE(In<QLineEdit>("ServerUrl").text(), kServer);
        QVERIFY(!In<QCheckBox>("SyncTasks").isChecked());
        QCOMPARE(In<QSpinBox>("AutoInterval").value(), 45);
        // The server stays the same, so this shows that a different user alone makes another
        // account and empties the collections. It also shows that close() saves just as the button
        // does.
        In<QLineEdit>("UserName").setText(QStringLiteral("boris"));
        Form().close();
        QVERIFY(SavedState().account.user == "boris");
        QVERIFY(SavedState().collections.empty());
    }

    void aRunShowsItsResultAndThePasswordGoesOnlyToTheStore() {
        OpenWindow();
        SyncOutcome outcome;
        outcome.incoming.push_back({.uid = "u1", .body = "BEGIN:VCALENDAR"});
        outcome.sent = 1;
        outcome.conflicts = {{ItemKind::Event, "Встреча"}};
        outcome.passed_over = {"Без даты: нет DTSTART"};
        Engine().answers = {Outcome(outcome)};
        In<QLineEdit>("Password").setText(kServerPassword);
        SyncAndWait();

        QVERIFY(Messages().Boxes().empty());
        QCOMPARE(In<QLabel>("ResultText").text(),
                 QStringLiteral("Получено 1, отправлено 1, удалено 0, конфликтов 1"));
        QListWidget& details = In<QListWidget>("ResultDetails");
        // One line for the conflict and one for the item passed over, conflicts first. Neither is
        // a failure, so no message box opens and the run still counts as fully succeeded.
        QCOMPARE(details.count(), 2);
        QCOMPARE(details.item(0)->text(),
                 QStringLiteral("Конфликт, сохранены обе версии: Встреча (запись календаря)"));
        QCOMPARE(details.item(1)->text(),
                 QStringLiteral("Пропущено, осталось на сервере: Без даты: нет DTSTART"));
        // Step 3 was one saved change of the database.
        QCOMPARE(Engine().applied, 1);
        QVERIFY(Engine().fullySucceeded);
        const Lines saved = SavedDatabase();
        // 900 is the number Apply gives the first incoming item. Looking in the saved lines shows
        // that the change reached the file and not just memory.
        QVERIFY(std::find(saved.begin(), saved.end(), "900") != saved.end());

        QCOMPARE(Engine().exchanged.size(), std::size_t(1));
        QCOMPARE(Engine().exchanged[0].user, kServerUser.toStdString());
        QCOMPARE(Engine().exchanged[0].password, kServerPassword.toStdString());
        QCOMPARE(Engine().exchanged[0].account.server_url, kServer.toStdString());
        // The field is emptied after the run, so the second run below cannot take the password
        // from it and has to use the store.
        QVERIFY(In<QLineEdit>("Password").text().isEmpty());
        QTRY_COMPARE(Program().services.secrets.secrets[kSecretKey], kServerPassword);
        QVERIFY(FilesHolding(Program().folder.Path(), kServerPassword).isEmpty());

        // The next run takes it from the store and asks nothing; as it changes nothing, the
        // state file is left as it was.
        const QString stateFile = QString::fromStdString(StateFile().string());
        const QDateTime long_ago(QDate(2020, 1, 1), QTime(0, 0));
        {
            // The time can be set on an open file only, and the block closes it before the run.
            // With a date of 2020, a rewrite would show at once, as it would move the time to the
            // present.
            QFile file(stateFile);
            QVERIFY(file.open(QIODevice::ReadWrite));
            QVERIFY(file.setFileTime(long_ago, QFileDevice::FileModificationTime));
        }
        Engine().answers = {Outcome({})};
        SyncAndWait();
        QCOMPARE(QFileInfo(stateFile).lastModified(), long_ago);
        QCOMPARE(Engine().exchanged.size(), std::size_t(2));
        QCOMPARE(Engine().exchanged[1].password, kServerPassword.toStdString());
        QVERIFY(Program().services.dialogs.passwordDialogs.empty());
        QVERIFY(Messages().Boxes().empty());
        QVERIFY(FilesHolding(Program().folder.Path(), kServerPassword).isEmpty());
    }

    void withoutASecretStoreEachSyncAsksAndNoneRunsByItself() {
        // Set before the window opens, so that it meets a desktop without a store from the
        // beginning.
        Program().services.secrets.running = false;
        OpenWindow();
        QTRY_VERIFY(In<QLabel>("PasswordNote").text().contains(QStringLiteral("не запущено")));
        QVERIFY(!In<QCheckBox>("AutoSync").isEnabled());
        QVERIFY(!In<QCheckBox>("AutoSync").isChecked());

        for (int run = 0; run < 2; ++run) {
            // One scripted answer for each run. Two dialogs after two runs show that a typed
            // password is not remembered between them.
            Program().services.dialogs.passwords = {kServerPassword};
            SyncAndWait();
        }
        QCOMPARE(Program().services.dialogs.passwordDialogs.size(), std::size_t(2));
        QCOMPARE(Program().services.dialogs.passwordDialogs[0].second,
                 QStringLiteral("Пароль пользователя anna на сервере %1:").arg(kServer));
        QCOMPARE(Engine().exchanged.size(), std::size_t(2));
        QCOMPARE(Engine().exchanged[1].password, kServerPassword.toStdString());
        QVERIFY(Program().services.secrets.secrets.empty());
        QVERIFY(FilesHolding(Program().folder.Path(), kServerPassword).isEmpty());

        // A cancelled question runs nothing.
        Program().services.dialogs.passwords = {std::nullopt};
        // Clicked directly, because a cancelled question starts no run and SyncAndWait would wait
        // for an end that does not come.
        In<QPushButton>("SyncButton").click();
        QTRY_COMPARE(Program().services.dialogs.passwordDialogs.size(), std::size_t(3));
        QVERIFY(!Form().SyncRunning());
        QCOMPARE(Engine().exchanged.size(), std::size_t(2));

        // The wish for an automatic sync stays in the state for a desktop that has a store.
        SetAutomatic(true);
        // The login ended in OpenWindow, so its follow-up is called by hand after the state has
        // changed. The short wait below gives a run started by mistake time to reach the engine.
        Form().StartAfterLogin();
        QTest::qWait(50);
        QCOMPARE(Engine().exchanged.size(), std::size_t(2));
        QVERIFY(!In<QTimer>("AutoSyncTimer").isActive());
        Form().close();
        // The box is disabled and unchecked here, yet closing must not write that over the saved
        // wish.
        QVERIFY(SavedState().settings.automatic);
    }

    void aRefusedMassDeletionIsAskedAndRunAgainOnYes() {
        OpenWindow();
        Program().services.secrets.secrets[kSecretKey] = kServerPassword;
        SyncOutcome refused;
        refused.deletions_refused = true;
        refused.plan.delete_remote = 25;
        refused.plan.server_items = 30;
        // Three answers for two clicks: the first click is declined and uses one, the second is
        // confirmed and uses two, the refusal and the repeat.
        Engine().answers = {Outcome(refused), Outcome(refused), Outcome({})};
        SyncAndWait();
        const QString question = QStringLiteral(
            "Синхронизация удалит много записей: на сервере — 25 из 30. Так бывает, когда "
            "записи удалены по ошибке или на сервере очищена коллекция. Удалить эти записи?");
        // No answer was scripted, and the question then counts as declined: nothing is applied and
        // the result text says so.
        QCOMPARE(Messages().Boxes().size(), std::size_t(1));
        QCOMPARE(Messages().Boxes()[0].kind, ScriptedMessages::Kind::Ask);
        QCOMPARE(Messages().Boxes()[0].text, question);
        QCOMPARE(Engine().applied, 0);
        QVERIFY(In<QLabel>("ResultText").text().contains(QStringLiteral("не подтверждено")));

        Messages().Clear();
        Messages().AnswerNext(true);
        SyncAndWait();
        QCOMPARE(Messages().Texts(), QStringList{question});
        QCOMPARE(Engine().exchanged.size(), std::size_t(3));
        // Exchange 1 is the second click's first attempt, exchange 2 its repeat after the yes.
        // Permission to delete is given to the repeat alone, and the changes are prepared anew for
        // it, which makes three preparations.
        QVERIFY(!Engine().exchanged[1].options.allow_deletions);
        QVERIFY(Engine().exchanged[2].options.allow_deletions);
        QCOMPARE(Engine().prepared, 3);
        QVERIFY(In<QLabel>("ResultText").text().startsWith(QStringLiteral("Получено 0")));
    }

    void anUntrustedKeyIsShownAndAnAcceptedOneKeptInTheState() {
        OpenWindow();
        Program().services.secrets.secrets[kSecretKey] = kServerPassword;
        const std::string pin = "sha256//AAAAkeyAAAA=";
        const std::string refusal = "Сертификат сервера не подтверждён. Отпечаток SHA-256: " + pin;
        Engine().answers = {Refused(refusal, pin), Refused(refusal, pin), Outcome({})};
        SyncAndWait();
        QCOMPARE(Messages().Texts(), QStringList{QString::fromStdString(refusal) +
                                                 QStringLiteral("\n\nПринять этот ключ для сервера "
                                                                "http://127.0.0.1:5232?")});
        // Declining keeps nothing, so the next run meets the same refusal and asks again.
        QVERIFY(SavedState().accepted_keys.empty());

        Messages().Clear();
        Messages().AnswerNext(true);
        SyncAndWait();
        QCOMPARE(Messages().Boxes().size(), std::size_t(1));
        // The key is filed under scheme, host and port without the account's path. The last
        // exchange must already receive it, which shows that it enters the state before the
        // repeat.
        const AcceptedKeys accepted{{"http://127.0.0.1:5232", pin}};
        QCOMPARE(SavedState().accepted_keys, accepted);
        QCOMPARE(Engine().exchanged.size(), std::size_t(3));
        QCOMPARE(Engine().exchanged[2].keys, accepted);
    }

    void anAutomaticSyncThatFailsSaysSoOnceInTheTrayAndShowsNoBox() {
        Program().services.secrets.secrets[kSecretKey] = kServerPassword;
        OpenWindow();
        // Closed before SetAutomatic, since closing saves the window's own settings and would
        // write them over the ones put into the file.
        Form().close();
        SetAutomatic(true);
        const std::string unreachable =
            "Сервер http://127.0.0.1:5232 недоступен: нет соединения с ним.";
        // The start fails and is told; of the three runs in the loop the first fails silently, the
        // second succeeds and the third fails and is told again. That makes one notice, then two.
        Engine().answers = {Refused(unreachable), Refused(unreachable), Outcome({}),
                            Refused(unreachable)};
        QSignalSpy notices(&Form(), &TSyncForm::QuietNotice);
        QSignalSpy ended(&Form(), &TSyncForm::SyncEnded);
        Form().StartAfterLogin();
        QVERIFY(ended.wait(5000));
        QVERIFY(In<QTimer>("AutoSyncTimer").isActive());
        QCOMPARE(In<QTimer>("AutoSyncTimer").interval(), 10 * 60 * 1000);
        const QString notice = QStringLiteral("Автоматическая синхронизация не удалась: ") +
                               QString::fromStdString(unreachable);
        QCOMPARE(notices.size(), 1);
        QCOMPARE(notices[0][0].toString(), notice);
        // Without a tray the main window's status bar carries it.
        QCOMPARE(Main().statusBar()->currentMessage(), notice);

        // The same failure every N minutes is not told again; after a success it is.
        for (int run = 0; run < 3; ++run) {
            // Called directly, as the timer would fire only after ten minutes.
            Form().SyncAutomatically();
            QVERIFY(ended.wait(5000));
        }
        QCOMPARE(notices.size(), 2);
        QVERIFY(Messages().Boxes().empty());
        QVERIFY(!Form().isVisible());
    }

    void theProgramGoesOnDuringASyncAndItsChangesWaitForAnOpenEditor() {
        OpenWindow();
        Program().services.secrets.secrets[kSecretKey] = kServerPassword;
        SyncOutcome outcome;
        outcome.incoming.push_back({.uid = "u1", .body = "BEGIN:VCALENDAR"});
        Engine().answers = {Outcome(outcome), Outcome({})};
        // Set before the click, or the exchange could pass the loop before the test looks at it.
        Engine().held = true;
        QSignalSpy ended(&Form(), &TSyncForm::SyncEnded);
        In<QPushButton>("SyncButton").click();
        QTRY_VERIFY(Engine().waiting);

        // The tick goes on, no modal progress opens, and the main window takes commands.
        QVERIFY(Main().TickTimer().isActive());
        QSignalSpy ticks(&Main(), &TForm1::Ticked);
        // A tick that arrives while the exchange is held shows that the event loop of the main
        // window is not blocked by the run.
        QVERIFY(ticks.wait(2500));
        QVERIFY(Program().services.progress.boxes.empty());
        QVERIFY(Main().isEnabled());
        QVERIFY(!In<QPushButton>("SyncButton").isEnabled());
        QVERIFY(In<QPushButton>("StopButton").isEnabled());
        QTRY_COMPARE(In<QLabel>("SyncStep").text(), QStringLiteral("Отправка: 1 из 4"));

        // An editor opened meanwhile holds its record: the server's changes wait for it.
        Main().OpenNewRecordEditor(RecordKind::Note);
        QVERIFY(!Main().isEnabled());
        Engine().held = false;
        // The released exchange ends within milliseconds, so 700 ms leave ample time for its
        // result to be applied too early. Neither Apply nor SyncEnded may happen until the editor
        // is closed.
        QTest::qWait(700);
        QCOMPARE(Engine().applied, 0);
        QCOMPARE(ended.size(), 0);
        EditorControls(Program().Windows().NoteEditor()).Cancel();
        QVERIFY(ended.wait(5000));
        QCOMPARE(Engine().applied, 1);
        QVERIFY(Main().TickTimer().isActive());

        // "Остановить" ends the run at its next report, keeping what was done.
        Engine().held = true;
        // Still true from the first run. Without the reset the poll below would pass before the
        // second exchange has begun, and the stop could come too soon.
        Engine().waiting = false;
        In<QPushButton>("SyncButton").click();
        QTRY_VERIFY(Engine().waiting);
        // The exchange is never released here, so its end can come just from the false that
        // progress returns after this click.
        In<QPushButton>("StopButton").click();
        QVERIFY(ended.wait(5000));
        QVERIFY(Engine().stopped);
        QVERIFY(!Engine().fullySucceeded);
        QVERIFY(In<QLabel>("ResultText")
                    .text()
                    .startsWith(QStringLiteral("Синхронизация остановлена. Получено 0")));
        QVERIFY(Messages().Boxes().empty());
    }

  private:
    // Owned by the test, while the form is given a reference to it, so it has to live as long as
    // the form can start a run.
    std::unique_ptr<FakeEngine> engine_;
    TForm1* main_ = nullptr;
};

PLENDRA_TEST_MAIN(SyncWindowTest)
#include "sync_window_test.moc"
