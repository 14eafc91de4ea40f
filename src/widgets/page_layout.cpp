/*
 * Builds the pages of the main window: rows stack from the top in the order of the calls, and a
 * stretching body or an empty stretch ends them. Commands come as lists of small structs, each
 * turned into an action of a toolbar or of a list's context menu, and an entry without run gives a
 * disabled action. The toolbars have to be added before SetBody, which links the Tab order to the
 * last visible button known by then. The free functions connect double click and Enter to a list
 * and supply the edit and delete entries that pages share.
 */
#include "widgets/page_layout.h"

#include "widgets/icons.h"
#include "widgets/page_toolbar.h"

#include <QAbstractItemView>
#include <QAction>
#include <QEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QToolBar>
#include <QVBoxLayout>

namespace plendra {

namespace {

constexpr int kPageMargin = 6;
constexpr int kRowSpacing = 4;

// Runs a list's double-click command also for a double click on the list's empty part, where
// the view reports none. That click clears the selection first, as any click on the empty part
// does: the command then finds no row selected and says so, instead of acting on the row chosen
// before.
class EmptyPartDoubleClick : public QObject {
  public:
    // The list is the parent and deletes the filter with itself. The filter sits on the viewport
    // because that is the widget of an item view that gets the mouse events.
    EmptyPartDoubleClick(QAbstractItemView* list, std::function<void()> run)
        : QObject(list), list_(list), run_(std::move(run)) {
        list->viewport()->installEventFilter(this);
    }

    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::MouseButtonDblClick) {
            const auto* click = static_cast<QMouseEvent*>(event);
            // The click's position is in viewport coordinates, as indexAt expects. A click on a
            // row is left to the view's own doubleClicked signal, otherwise the command would run
            // twice.
            if (click->button() == Qt::LeftButton &&
                !list_->indexAt(click->position().toPoint()).isValid()) {
                list_->clearSelection();
                // Clearing the selection leaves the current index in place, and a command that
                // asks for the current row would still find the old one.
                list_->setCurrentIndex(QModelIndex());
                run_();
            }
        }
        return QObject::eventFilter(watched, event);
    }

  private:
    QAbstractItemView* list_;
    std::function<void()> run_;
};

}  // namespace

// The layout installs itself on tab and belongs to it. No connection made here captures the
// PageLayout itself, so the page keeps working after this object is gone.
PageLayout::PageLayout(QWidget* tab, QObject* owner)
    : tab_(tab), owner_(owner), layout_(new QVBoxLayout(tab)) {
    layout_->setContentsMargins(kPageMargin, kPageMargin, kPageMargin, kPageMargin);
    layout_->setSpacing(kRowSpacing);
}

QToolBar* PageLayout::AddRecordToolbar(RecordEditors& editors, RecordKind kind,
                                       const char* newButton,
                                       std::initializer_list<ToolbarCommand> commands) {
    QToolBar* toolbar = MakePageToolbar(tab_, editors, kind);
    // MakePageToolbar puts a single action on the toolbar, the button for a new record, so the
    // first action is that one.
    NameToolButton(toolbar, toolbar->actions().constFirst(), QString::fromLatin1(newButton));
    AddCommands(toolbar, commands);
    layout_->addWidget(toolbar);
    return toolbar;
}

QToolBar* PageLayout::AddToolRow() {
    QToolBar* row = MakeToolbar(tab_);
    layout_->addWidget(row);
    return row;
}

void PageLayout::AddCommands(QToolBar* toolbar, std::initializer_list<ToolbarCommand> commands) {
    for (const ToolbarCommand& command : commands) {
        if (command.startsGroup) {
            toolbar->addSeparator();
        }
        QAction* action = AddToolButton(toolbar, QString::fromLatin1(command.icon),
                                        QString::fromUtf8(command.hint));
        NameToolButton(toolbar, action, QString::fromLatin1(command.designName));
        action->setVisible(!command.hidden);
        // A hidden command keeps its name and its connection, but its button cannot be a stop for
        // Tab, so SetBody must not start from it.
        if (!command.hidden) {
            lastButton_ = toolbar->widgetForAction(action);
        }
        if (command.run) {
            QObject::connect(action, &QAction::triggered, owner_, command.run);
        } else {
            action->setEnabled(false);
        }
    }
}

void PageLayout::AddRow(QWidget* row) {
    layout_->addWidget(row);
}

void PageLayout::SetBody(QWidget* body, QWidget* focusTarget) {
    // The rows have stretch 0, so the body with stretch 1 gets the spare height.
    layout_->addWidget(body, 1);
    // A list made before the toolbars still comes after them in the Tab order.
    if (lastButton_ != nullptr && body->focusPolicy() != Qt::NoFocus) {
        QWidget::setTabOrder(lastButton_, body);
    }
    // Focus given to the tab passes on to this widget, so whoever shows the page needs to know
    // only the tab.
    tab_->setFocusProxy(focusTarget != nullptr ? focusTarget : body);
}

void PageLayout::EndRows() {
    layout_->addStretch(1);
}

QMenu* PageLayout::AttachListMenu(QAbstractItemView* list,
                                  std::initializer_list<ListMenuCommand> commands,
                                  std::function<void()> onDoubleClick) {
    auto* menu = new QMenu(list);
    for (const ListMenuCommand& command : commands) {
        if (command.startsGroup) {
            menu->addSeparator();
        }
        QAction* action = menu->addAction(QString::fromUtf8(command.text));
        if (command.icon != nullptr) {
            action->setIcon(ProgramIcon(QString::fromLatin1(command.icon)));
        }
        if (command.designName != nullptr) {
            action->setObjectName(QString::fromLatin1(command.designName));
        }
        if (!command.shortcut.isEmpty()) {
            action->setShortcut(command.shortcut);
            // Several pages use the same keys; each list answers only while it has the focus.
            action->setShortcutContext(Qt::WidgetShortcut);
            // A widget shortcut answers only when the focused widget itself holds the action;
            // being in the menu alone would not make the keys work in the list.
            list->addAction(action);
        }
        if (command.run) {
            QObject::connect(action, &QAction::triggered, owner_, command.run);
        } else {
            action->setEnabled(false);
        }
    }
    list->setContextMenuPolicy(Qt::CustomContextMenu);
    // An item view reports the position in viewport coordinates, hence the mapping through the
    // viewport and not through the list, whose frame and headers would shift the menu.
    QObject::connect(list, &QWidget::customContextMenuRequested, menu,
                     [list, menu](QPoint at) { menu->popup(list->viewport()->mapToGlobal(at)); });
    if (onDoubleClick) {
        AttachDoubleClick(list, owner_, std::move(onDoubleClick));
    }
    return menu;
}

// Three receivers share run: the filter for the empty part, the Enter action and the signal for a
// row. Only the last may move it; moved earlier, it would leave the later ones an empty function.
void AttachDoubleClick(QAbstractItemView* list, QObject* owner, std::function<void()> run) {
    new EmptyPartDoubleClick(list, run);
    AttachEnter(list, owner, run);
    QObject::connect(list, &QAbstractItemView::doubleClicked, owner, std::move(run));
}

void AttachEnter(QAbstractItemView* list, QObject* owner, std::function<void()> run) {
    // Taken while the list has the focus, before a window's default button could take it.
    auto* enter = new QAction(list);
    // Qt::Key_Return is the main key and Qt::Key_Enter the one on the numeric keypad; both have to
    // be named.
    enter->setShortcuts({QKeySequence(Qt::Key_Return), QKeySequence(Qt::Key_Enter)});
    enter->setShortcutContext(Qt::WidgetShortcut);
    list->addAction(enter);
    QObject::connect(enter, &QAction::triggered, owner, std::move(run));
}

ToolbarCommand EditButton(const char* designName, std::function<void()> run) {
    return {
        .designName = designName, .icon = "edit", .hint = "Редактировать", .run = std::move(run)};
}

ToolbarCommand DeleteButton(const char* designName, std::function<void()> run) {
    return {.designName = designName, .icon = "delete", .hint = "Удалить", .run = std::move(run)};
}

// Text and picture repeat those of EditButton, so that the menu and the toolbar show the same
// command; change them together. The same holds for the delete pair.
ListMenuCommand EditListCommand(std::function<void()> run, const char* designName) {
    return {.text = "Редактировать",
            .shortcut = QKeySequence(Qt::CTRL | Qt::Key_E),
            .run = std::move(run),
            .designName = designName,
            .icon = "edit"};
}

ListMenuCommand DeleteListCommand(std::function<void()> run, const char* designName) {
    return {.text = "Удалить",
            .shortcut = QKeySequence(Qt::Key_Delete),
            .run = std::move(run),
            .designName = designName,
            .icon = "delete"};
}

}  // namespace plendra
