#include "app/enter.h"
#include "app/main_form.h"
#include "app/program_windows.h"
#include "app/services_real.h"
#include "contacts/newcontact.h"
#include "support/control.h"
#include "support/program_fixture.h"
#include "support/test_environment.h"
#include "widgets/busy_cursor.h"
#include "widgets/command_progress.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCursor>
#include <QDialog>
#include <QElapsedTimer>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QLabel>
#include <QMessageBox>
#include <QPointer>
#include <QProgressDialog>
#include <QPushButton>
#include <QTimer>
#include <QtTest>

#include <functional>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

using namespace plendra;

namespace {

// What a message box looked like while it was open.
struct OpenedBox {
    QWidget* parent = nullptr;
    Qt::TextFormat textFormat = Qt::AutoText;
    QString text;
    // The box's width and the width its caption takes in a bold title bar font.
    int width = 0;
    int captionWidth = 0;
    // The cursor over the program while the box was open.
    std::optional<Qt::CursorShape> cursor;
    bool seen = false;
};

// Runs show, which opens a modal box, and answers the box with button as soon as it is up.
OpenedBox WhileBoxOpen(const std::function<void()>& show,
                       QMessageBox::StandardButton button = QMessageBox::Ok) {
    OpenedBox opened;
    QTimer poll;
    poll.setInterval(10);
    QObject::connect(&poll, &QTimer::timeout, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (box == nullptr) {
            return;
        }
        poll.stop();
        opened.seen = true;
        opened.parent = box->parentWidget();
        opened.textFormat =
            test::Control<QLabel>(*box, QStringLiteral("qt_msgbox_label")).textFormat();
        opened.text = box->text();
        opened.width = box->width();
        QFont titleFont = box->font();
        titleFont.setBold(true);
        opened.captionWidth = QFontMetrics(titleFont).horizontalAdvance(box->windowTitle());
        if (const QCursor* cursor = QGuiApplication::overrideCursor()) {
            opened.cursor = cursor->shape();
        }
        box->button(button)->click();
    });
    poll.start();
    show();
    return opened;
}

}  // namespace

class MessageBoxesTest : public QObject {
    Q_OBJECT

  private slots:
    // The login window and the record editors stay on top of the main window: a box that
    // belonged to the main window would open hidden behind them.
    void aBoxOpensOverTheActiveWindowNotUnderIt() {
        QWidget mainWindow;
        mainWindow.show();
        QDialog onTop(nullptr, Qt::Dialog | Qt::WindowStaysOnTopHint);
        onTop.show();
        BoxMessages messages;
        bool answer = true;
        const std::vector<std::pair<std::function<void()>, QMessageBox::StandardButton>> boxes = {
            {[&] {
                 messages.Inform(&mainWindow,
                                 QStringLiteral("Неправильный пароль! Программа будет закрыта!"));
             },
             QMessageBox::Ok},
            {[&] { messages.Error(&mainWindow, QStringLiteral("Ошибка!")); }, QMessageBox::Ok},
            {[&] {
                 answer = messages.Ask(&mainWindow, QStringLiteral("Удаление"),
                                       QStringLiteral("Вы уверены?"));
             },
             QMessageBox::No},
        };
        for (const auto& [show, button] : boxes) {
            onTop.activateWindow();
            QVERIFY(QTest::qWaitForWindowActive(&onTop));
            const OpenedBox opened = WhileBoxOpen(show, button);
            QVERIFY(opened.seen);
            QCOMPARE(opened.parent, &onTop);
        }
        QVERIFY(!answer);
    }

    // The window system activates a window only a while after it was shown: a box asked for
    // at once (a new contact's birthday question right after its link editor opened) still
    // belongs to the window just shown, not to the one that was active before it.
    void aBoxOpensOverTheWindowShownJustBeforeIt() {
        BoxMessages messages;
        test::ProgramFixture program;
        program.LogInNewUser(QStringLiteral("Анна"), QStringLiteral("пароль"));
        // The login window fades out and hides: it would stay above the windows shown below.
        program.Windows().Login().hide();
        TForm1& main = program.Main();
        main.show();
        main.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&main));
        QWidget plain;
        const std::vector<std::pair<QString, std::function<QWidget*()>>> shownJustBefore = {
            {QStringLiteral("an editor kept on top"),
             [&]() -> QWidget* {
                 program.Windows().ContactEditor().OpenForNew();
                 return &program.Windows().ContactEditor();
             }},
            {QStringLiteral("an ordinary window"),
             [&]() -> QWidget* {
                 plain.show();
                 return &plain;
             }},
        };
        for (const auto& [what, show] : shownJustBefore) {
            QWidget* shown = show();
            const OpenedBox opened = WhileBoxOpen(
                [&] {
                    messages.Ask(&main, QStringLiteral("Дата рождения"),
                                 QStringLiteral("Сохранить дату рождения контакта в календарь?"));
                },
                QMessageBox::No);
            QVERIFY2(opened.seen, qPrintable(what));
            QVERIFY2(opened.parent == shown, qPrintable(what));
            shown->close();
            main.activateWindow();
            QVERIFY(QTest::qWaitForWindowActive(&main));
        }
    }

    void withNoActiveWindowTheBoxBelongsToTheNamedOne() {
        QWidget mainWindow;
        QVERIFY(QApplication::activeWindow() == nullptr);
        BoxMessages messages;
        OpenedBox inform =
            WhileBoxOpen([&] { messages.Inform(&mainWindow, QStringLiteral("Ошибка!")); });
        QVERIFY(inform.seen);
        QCOMPARE(inform.parent, &mainWindow);
    }

    // Short texts under a longer caption: the program title over "Ошибка!", a question's
    // caption over a short question.
    void aShortBoxIsAsWideAsItsCaption() {
        BoxMessages messages;
        const std::vector<std::pair<std::function<void()>, QMessageBox::StandardButton>> boxes = {
            {[&] { messages.Inform(nullptr, QStringLiteral("Ошибка!")); }, QMessageBox::Ok},
            {[&] { messages.Error(nullptr, QStringLiteral("Нет.")); }, QMessageBox::Ok},
            {[&] {
                 messages.Ask(nullptr,
                              QStringLiteral("Очень длинный заголовок вопроса об удалении записи"),
                              QStringLiteral("Да?"));
             },
             QMessageBox::No},
        };
        for (const auto& [show, button] : boxes) {
            const OpenedBox opened = WhileBoxOpen(show, button);
            QVERIFY(opened.seen);
            QVERIFY2(
                opened.width >= opened.captionWidth + 100,
                qPrintable(QStringLiteral("%1 < %2").arg(opened.width).arg(opened.captionWidth)));
        }
    }

    // A box in the middle of a command that shows the busy cursor has the arrow; the busy
    // cursor comes back after it.
    void aBoxShowsTheArrowUnderTheBusyCursor() {
        BoxMessages messages;
        const BusyCursor busy;
        const OpenedBox opened =
            WhileBoxOpen([&] { messages.Inform(nullptr, QStringLiteral("Ошибка!")); });
        QVERIFY(opened.seen);
        QCOMPARE(opened.cursor, std::optional(Qt::ArrowCursor));
        QVERIFY(QGuiApplication::overrideCursor() != nullptr);
        QCOMPARE(QGuiApplication::overrideCursor()->shape(), Qt::WaitCursor);
    }

    // The box of a long command opens only when the command takes a moment, under the caption
    // of the window it belongs to, and "Отмена" stops the command.
    void theProgressBoxOpensAfterAMomentAndCancelStops() {
        // The main window's long title, whole on the box's title bar.
        QWidget window;
        window.setWindowTitle(QStringLiteral("Tavimo Plendra 2.2DB — Разработчики Plendra"));
        DialogProgress progress;
        const std::unique_ptr<ProgressBox> box =
            progress.Open(&window, QStringLiteral("Импорт контактов..."), 1000);
        QVERIFY(!box->Show(0));
        QVERIFY(!window.findChild<QProgressDialog*>()->isVisible());
        QProgressDialog* dialog = nullptr;
        QElapsedTimer waited;
        waited.start();
        for (int done = 1; dialog == nullptr && !waited.hasExpired(5000); ++done) {
            QVERIFY(!box->Show(done % 1000));
            QTest::qWait(5);
            dialog = window.findChild<QProgressDialog*>();
            if (dialog != nullptr && !dialog->isVisible()) {
                dialog = nullptr;
            }
        }
        QVERIFY(dialog != nullptr);
        QCOMPARE(dialog->windowTitle(), window.windowTitle());
        QFont titleFont = dialog->font();
        titleFont.setBold(true);
        QVERIFY(dialog->width() >=
                QFontMetrics(titleFont).horizontalAdvance(dialog->windowTitle()) + 100);
        QCOMPARE(dialog->labelText(), QStringLiteral("Импорт контактов..."));
        QCOMPARE(dialog->windowModality(), Qt::ApplicationModal);
        const QList<QPushButton*> buttons = dialog->findChildren<QPushButton*>();
        QCOMPARE(buttons.size(), 1);
        QCOMPARE(buttons.first()->text(), QStringLiteral("Отмена"));
        buttons.first()->click();
        QVERIFY(box->Show(1000));
    }

    // A text that reads like markup keeps its angle brackets and everything after them.
    void textsAreShownAsPlainText() {
        const QString refusal =
            QStringLiteral("Поле не может совпадать со служебной строкой <link>.");
        BoxMessages messages;
        OpenedBox inform = WhileBoxOpen([&] { messages.Inform(nullptr, refusal); });
        QVERIFY(inform.seen);
        QCOMPARE(inform.textFormat, Qt::PlainText);
        QCOMPARE(inform.text, refusal);

        OpenedBox error =
            WhileBoxOpen([&] { messages.Error(nullptr, QStringLiteral("<b>x</b>")); });
        QCOMPARE(error.textFormat, Qt::PlainText);
        OpenedBox question = WhileBoxOpen(
            [&] { messages.Ask(nullptr, QStringLiteral("Удаление"), QStringLiteral("<i>x</i>?")); },
            QMessageBox::No);
        QCOMPARE(question.textFormat, Qt::PlainText);
    }
};

PLENDRA_TEST_MAIN(MessageBoxesTest)
#include "message_boxes_test.moc"
