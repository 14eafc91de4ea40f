/*
 * Exercises the small windows beside the main form: the about box, the quick note and the update
 * information window, plus the translated buttons of Qt's message boxes. A test builds what it
 * needs locally, a ProgramFixture or a TestServices over a temporary folder, so nothing carries
 * over to the next one. Controls are looked up by object name and driven by clicks, keys or
 * emitted signals. The update page test runs once per data row and reads its page from a file URL.
 */
#include "app/about.h"
#include "app/fast_tray_note.h"
#include "app/renewal_info.h"
#include "app/services_real.h"
#include "support/program_fixture.h"
#include "support/test_environment.h"

#include <QApplication>
#include <QLabel>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTextBrowser>
#include <QTranslator>
#include <QtTest>

using namespace plendra;
using namespace plendra::test;

class AuxiliaryWindowsTest : public QObject {
    Q_OBJECT

  private slots:
    void aboutOkHidesAndMailLinkOpensMailProgram() {
        ProgramFixture program;
        TAboutBox& about = program.Windows().About();
        about.show();
        QCOMPARE(about.windowTitle(), QStringLiteral("О программе"));
        auto* ok = &Control<QPushButton>(about, QStringLiteral("OKButton"));
        QVERIFY(ok->isDefault());

        // Emitting the signal stands in for a click on the link; the address expected is read from
        // the list kept by the fixture's shell service.
        emit Control<QLabel>(about, QStringLiteral("MailLink")).linkActivated(QString());
        QCOMPARE(program.services.shell.opened, QStringList({"mailto:support@plendra.example"}));
        // This has to come before the OK click: isVisible() is also false for a child of a hidden
        // window, so afterwards the check would pass for a label that is shown.
        QVERIFY(!Control<QLabel>(about, QStringLiteral("WebLink")).isVisible());

        ok->click();
        QVERIFY(!about.isVisible());
    }

    void quickNoteIsEmptyAfterHiding() {
        ProgramFixture program;
        TForm15& note = program.Windows().QuickNote();
        auto* field = &Control<QPlainTextEdit>(note, QStringLiteral("Fnot"));
        note.show();
        QVERIFY(QTest::qWaitForWindowActive(&note));
        // Focus arrives through the event loop, so the check is repeated until it holds or times
        // out.
        QTRY_VERIFY(field->hasFocus());
        QTest::keyClicks(field, QStringLiteral("buy bread"));
        QCOMPARE(field->toPlainText(), QStringLiteral("buy bread"));

        // The button leaves the text in place; only hiding and showing the window again must give
        // an empty field.
        Control<QPushButton>(note, QStringLiteral("OKButton")).click();
        QCOMPARE(field->toPlainText(), QStringLiteral("buy bread"));
        note.hide();
        note.show();
        QVERIFY(field->toPlainText().isEmpty());
    }

    void escapeHidesTheSmallWindows() {
        ProgramFixture program;
        QTemporaryDir site;
        TestServices services(site.path(), QDateTime::currentDateTime());
        // Declared after the folder and the services, so the window is destroyed before what it
        // was built on.
        TForm20 updates(services.services, QUrl::fromLocalFile(site.path() + "/"));
        QWidget* const windows[] = {&program.Windows().About(), &program.Windows().QuickNote(),
                                    &updates};
        for (QWidget* window : windows) {
            window->show();
            QVERIFY(QTest::qWaitForWindowActive(window));
            // The key goes to the focused child, not to the window, so Escape has to take effect
            // from wherever the user types. The wait above is needed because focus belongs to the
            // active window.
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
            QVERIFY2(!window->isVisible(), qPrintable(window->objectName()));
        }
    }

    void standardButtonsSpeakRussian() {
        QTranslator texts;
        if (!InstallStandardTexts(texts)) {
            QSKIP("Qt's Russian texts are not installed (qt6-translations-l10n)");
        }
        QMessageBox box(QMessageBox::Question, QStringLiteral("Удаление"), QStringLiteral("?"),
                        QMessageBox::Yes | QMessageBox::No);
        QString yes = box.button(QMessageBox::Yes)->text();
        QString no = box.button(QMessageBox::No)->text();
        // Both texts are copied before the translator goes, and compared only afterwards, because
        // a failing QCOMPARE leaves the function at once.
        QCoreApplication::removeTranslator(&texts);
        // Removes the shortcut mark, so that "&Да" and "Да" both pass.
        QCOMPARE(yes.remove(QLatin1Char('&')), QStringLiteral("Да"));
        QCOMPARE(no.remove(QLatin1Char('&')), QStringLiteral("Нет"));
    }

    void updateInformationShowsTheSitePage_data() {
        QTest::addColumn<QByteArray>("page");  // empty: the site has no such page
        QTest::addColumn<QString>("shown");
        QTest::newRow("UTF-8 page")
            << QByteArray("<html><head><meta charset=\"utf-8\"></head><body><p>") +
                   QStringLiteral("Вышла версия 2.3").toUtf8() + "</p></body></html>"
            << QStringLiteral("Вышла версия 2.3");
        // The body bytes are not valid UTF-8, so this row passes only if the charset named in the
        // page is respected.
        QTest::newRow("Windows-1251 page")
            << QByteArray(
                   "<html><head><meta http-equiv=\"Content-Type\" "
                   "content=\"text/html; charset=windows-1251\"></head><body>") +
                   QByteArray("\xcd\xee\xe2\xee\xe5") + "</body></html>"
            << QStringLiteral("Новое");
        QTest::newRow("no page") << QByteArray()
                                 << QStringLiteral(
                                        "Не удалось загрузить страницу с информацией об "
                                        "обновлениях.");
    }

    void updateInformationShowsTheSitePage() {
        QFETCH(QByteArray, page);
        QFETCH(QString, shown);
        QTemporaryDir site;
        if (!page.isEmpty()) {
            QFile file(site.filePath(QStringLiteral("renewal_tavimo.html")));
            QVERIFY(file.open(QIODevice::WriteOnly));
            // The file is closed, and so flushed, at the end of this block, before the window can
            // ask for it.
            file.write(page);
        }
        TestServices services(site.path(), QDateTime::currentDateTime());
        // The trailing slash makes the URL name a folder, so a relative page name resolves inside
        // it.
        TForm20 window(services.services, QUrl::fromLocalFile(site.path() + "/"));
        auto* browser = &Control<QTextBrowser>(window, QStringLiteral("mainbrows"));

        window.show();

        // Polls for up to three seconds, so the page need not be there when show() returns.
        QTRY_COMPARE_WITH_TIMEOUT(browser->toPlainText(), shown, 3000);
    }
};

PLENDRA_TEST_MAIN(AuxiliaryWindowsTest)
#include "auxiliary_windows_test.moc"
