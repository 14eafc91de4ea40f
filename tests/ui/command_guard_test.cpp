#include "widgets/command_guard.h"
#include "app/main_form.h"
#include "storage/user_database.h"
#include "support/program_fixture.h"
#include "support/test_environment.h"

#include <QPushButton>
#include <QTimer>
#include <QtTest>

#include <stdexcept>

using namespace plendra;
using namespace plendra::test;

namespace {

GuardedApplication& Application() {
    return *static_cast<GuardedApplication*>(QCoreApplication::instance());
}

// Shows the caught errors in messages while it lives.
class Guarding {
  public:
    explicit Guarding(Messages& messages) { Application().SetMessages(&messages); }
    ~Guarding() { Application().SetMessages(nullptr); }
    Guarding(const Guarding&) = delete;
    Guarding& operator=(const Guarding&) = delete;
};

}  // namespace

// An exception nobody foresaw, thrown by a command started from any event, stops that command
// only: the error box tells the user and the program goes on.
class CommandGuardTest : public LoggedInTest {
    Q_OBJECT

  private slots:
    // A change that has edited the text and then meets a line past the end, as a hand-edited
    // count would lead it to: the text and the file stay as they were, the box names the
    // stop, and the next command works.
    void changeThatThrowsHalfWayLeavesTextAndFileAsTheyWere() {
        const Guarding guarding(Messages());
        const Lines before = Main().Database().Lines().Copy();
        const QString file = QStringLiteral("db/%1.tdb").arg(User());
        const QByteArray stored = Program().folder.Read(file);
        QPushButton command(&Main());
        QObject::connect(&command, &QPushButton::clicked, &Main(), [this] {
            Main().ChangeDatabase([](DatabaseText& text) -> Result<void> {
                text.SetLine(0, "edited");
                text.Append({"one more"});
                (void)text.Line(text.Size() + 5);
                return {};
            });
        });
        command.show();

        QTest::mouseClick(&command, Qt::LeftButton);

        QCOMPARE(Messages().Boxes().size(), std::size_t(1));
        QCOMPARE(Messages().Boxes()[0].kind, ScriptedMessages::Kind::Error);
        QVERIFY(Messages().Boxes()[0].text.startsWith(StoppedCommandText(QString())));
        QCOMPARE(Main().Database().Lines(), before);
        QVERIFY(!Main().Database().ChangeOpen());
        QCOMPARE(Program().folder.Read(file), stored);

        QVERIFY(Main().ChangeDatabase([](DatabaseText& text) -> Result<void> {
            text.Append({"kept"});
            return {};
        }));
        QCOMPARE(SavedDatabase().back(), std::string("kept"));
    }

    // Any kind of exception, from a timer as from a click: the timer goes on ticking.
    void exceptionFromTimerIsShownAndTimerGoesOn() {
        const Guarding guarding(Messages());
        QTimer timer;
        int ticks = 0;
        QObject::connect(&timer, &QTimer::timeout, &Main(), [&ticks] {
            ++ticks;
            if (ticks == 1) {
                throw std::runtime_error("first tick");
            }
            if (ticks == 2) {
                throw 42;
            }
        });
        timer.start(1);
        QTRY_VERIFY_WITH_TIMEOUT(ticks >= 3, 2000);
        timer.stop();
        QCOMPARE(Messages().Texts(), QStringList({StoppedCommandText(QStringLiteral("first tick")),
                                                  StoppedCommandText(QString())}));
        for (const ScriptedMessages::Box& box : Messages().Boxes()) {
            QCOMPARE(box.kind, ScriptedMessages::Kind::Error);
        }
    }
};

int main(int argc, char** argv) {
    PinTestEnvironment();
    GuardedApplication application(argc, argv);
    CommandGuardTest guard;
    return QTest::qExec(&guard, argc, argv);
}
#include "command_guard_test.moc"
