/*
 * Walks the menus of a logged-in program and checks the icons of their actions. One test gathers
 * the menu bar, the tray menu, the context menus of five lists and the drop-downs of tool buttons
 * into one list of path and action pairs, then fails with the paths that have no icon. The other
 * takes its rows from a table, finds a menu action by object name and a toolbar action by tooltip,
 * and compares the two as rendered images.
 */
#include "app/main_form.h"
#include "support/program_fixture.h"
#include "support/test_environment.h"

#include <QAbstractItemView>
#include <QAction>
#include <QImage>
#include <QMenu>
#include <QMenuBar>
#include <QToolBar>
#include <QToolButton>
#include <QtTest>

using namespace plendra;
using namespace plendra::test;

namespace {

// QIcon has no equality operator, so icons are compared by their pixels at one fixed size. A null
// icon gives a null image.
QImage Picture(const QIcon& icon) {
    return icon.pixmap(QSize(16, 16)).toImage();
}

// The visible commands of menu and of its submenus, by their path of texts.
void CollectCommands(const QMenu& menu, const QString& path, QList<QPair<QString, QAction*>>& out) {
    for (QAction* action : menu.actions()) {
        // A hidden action is skipped before the recursion below, so its whole submenu is left out
        // with it.
        if (action->isSeparator() || !action->isVisible()) {
            continue;
        }
        const QString name = path + QStringLiteral(" > ") + WithoutMnemonic(action->text());
        // An action that opens a submenu is listed itself before its children, so it needs an icon
        // too. Its path becomes the prefix of theirs, as in "tray > A > B".
        out.append({name, action});
        if (action->menu() != nullptr) {
            CollectCommands(*action->menu(), name, out);
        }
    }
}

}  // namespace

// Menus show the pictures of the program's own set: every command of the main menu, the tray
// menu, the lists' context menus and the "Новый" drop-downs has one, and a command that a
// toolbar button also offers shows that button's picture.
class MenuIconsTest : public LoggedInTest {
    Q_OBJECT

  private slots:
    void everyMenuCommandHasAPicture() {
        QList<QPair<QString, QAction*>> commands;
        for (QAction* title : Main().menuBar()->actions()) {
            if (title->menu() != nullptr) {
                CollectCommands(*title->menu(), title->text(), commands);
            }
        }
        CollectCommands(Control<QMenu>(Main(), QStringLiteral("TrayMenu")), "tray", commands);
        for (const char* list :
             {"ContactsView", "NoteShow", "CalendarView", "LinkView", "TodoView"}) {
            auto& view = Control<QAbstractItemView>(Main(), QString::fromLatin1(list));
            // The menu is dereferenced at once, so each view named above must have a QMenu among
            // its descendants.
            CollectCommands(*view.findChild<QMenu*>(), QString::fromLatin1(list), commands);
        }
        for (QToolButton* button : Main().findChildren<QToolButton*>()) {
            // Visibility is asked relative to the main window, so the answer does not depend on
            // whether that window is itself on screen.
            if (button->menu() != nullptr && button->isVisibleTo(&Main())) {
                CollectCommands(*button->menu(), button->toolTip(), commands);
            }
        }
        // With nothing collected the loop below would find nothing missing and the test would
        // pass, so a minimum count comes first.
        QVERIFY(commands.size() > 40);

        QStringList without;
        for (const auto& [name, action] : commands) {
            if (action->icon().isNull()) {
                without << name;
            }
        }
        QVERIFY2(without.isEmpty(), qPrintable(without.join(QStringLiteral("; "))));
    }

    void menuCommandsShowTheirToolbarButtonsPicture_data() {
        QTest::addColumn<QString>("menuItem");
        QTest::addColumn<QString>("toolbarHint");
        QTest::newRow("contacts") << "ShowContacts"
                                  << "Контакты";
        QTest::newRow("notes") << "ShowNotes"
                               << "Заметки";
        QTest::newRow("calendar") << "ShowCalendar"
                                  << "Календарь";
        QTest::newRow("links") << "ShowLinks"
                               << "Ссылки";
        QTest::newRow("tasks") << "ShowTasks"
                               << "Дела";
        QTest::newRow("clock") << "ShowClock"
                               << "Часы";
        QTest::newRow("today") << "ShowToday"
                               << "На сегодня";
        QTest::newRow("categories") << "N78"
                                    << "Редактирование списка категорий";
        QTest::newRow("places") << "N79"
                                << "Редактирование списка мест";
        QTest::newRow("auto-delete") << "N80"
                                     << "Автоудаление";
        QTest::newRow("contact import") << "ImportContacts"
                                        << "Импорт контактов из версий 1.0 - 2.0";
        QTest::newRow("contact export") << "ExportContacts"
                                        << "Экспорт контактов в *.csv файл";
    }

    void menuCommandsShowTheirToolbarButtonsPicture() {
        QFETCH(QString, menuItem);
        QFETCH(QString, toolbarHint);
        auto& item = Control<QAction>(Main(), menuItem);
        const QAction* button = nullptr;
        // The search does not stop at a match: if several toolbar actions share the tooltip, the
        // last one found is compared.
        for (const QToolBar* toolbar : Main().findChildren<QToolBar*>()) {
            for (const QAction* action : toolbar->actions()) {
                if (action->toolTip() == toolbarHint) {
                    button = action;
                }
            }
        }
        QVERIFY2(button != nullptr, qPrintable(toolbarHint));
        // Two null images compare equal, so without this check a pair of missing icons would pass
        // the comparison.
        QVERIFY(!Picture(item.icon()).isNull());
        QCOMPARE(Picture(item.icon()), Picture(button->icon()));
    }
};

PLENDRA_TEST_MAIN(MenuIconsTest)
#include "menu_icons_test.moc"
