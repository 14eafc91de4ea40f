#include "contacts/contacts_page.h"

#include "app/main_context.h"
#include "app/page_toolbar.h"
#include "app/report_view.h"

#include <QAction>
#include <QComboBox>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QToolBar>
#include <QVBoxLayout>

namespace plendra {

ContactsPage::ContactsPage(QWidget* tab, MainContext& main, ProgramWindows& /*windows*/) {
    auto* layout = new QVBoxLayout(tab);
    layout->setContentsMargins(6, 6, 6, 6);
    layout->setSpacing(4);

    QToolBar* commands = MakePageToolbar(tab, main, RecordKind::Contact);
    NameToolButton(commands, commands->actions().constFirst(), QStringLiteral("ToolButton13"));
    AddNamedToolButton(commands, QStringLiteral("ToolButton15"), QStringLiteral("edit"),
                       QStringLiteral("Редактировать"))
        ->setEnabled(false);
    AddNamedToolButton(commands, QStringLiteral("ToolButton16"), QStringLiteral("delete"),
                       QStringLiteral("Удалить"))
        ->setEnabled(false);
    commands->addSeparator();
    AddNamedToolButton(commands, QStringLiteral("ToolButton31"), QStringLiteral("import"),
                       QStringLiteral("Импорт контактов из версий 1.0 - 2.0"))
        ->setEnabled(false);
    AddNamedToolButton(commands, QStringLiteral("ToolButton39"), QStringLiteral("export"),
                       QStringLiteral("Экспорт контактов в *.csv файл"))
        ->setEnabled(false);
    AddNamedToolButton(commands, QStringLiteral("ToolButton53"), QStringLiteral("search"),
                       QStringLiteral("Расширенный поиск"))
        ->setEnabled(false);
    layout->addWidget(commands);

    auto* filter = new QToolBar(tab);
    filter->setMovable(false);
    filter->setIconSize(QSize(24, 24));
    auto* groupLabel = new QLabel(QStringLiteral("Показать только из группы:"), filter);
    GroupsList = new QComboBox(filter);
    GroupsList->setObjectName(QStringLiteral("GroupsList"));
    GroupsList->setEditable(false);
    GroupsList->setMinimumContentsLength(20);
    GroupsList->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    GroupsList->setEnabled(false);
    groupLabel->setBuddy(GroupsList);
    auto* allContacts = new QPushButton(QStringLiteral("Все контакты"), filter);
    allContacts->setObjectName(QStringLiteral("Button14"));
    allContacts->setEnabled(false);
    filter->addWidget(groupLabel);
    filter->addWidget(GroupsList);
    filter->addWidget(allContacts);
    filter->addSeparator();
    AddNamedToolButton(filter, QStringLiteral("ToolButton63"), QStringLiteral("groups"),
                       QStringLiteral("Редактировать список групп"))
        ->setEnabled(false);
    layout->addWidget(filter);

    ContactsView = new ReportView(QStringLiteral("ContactsView"),
                                  {QStringLiteral("Фамилия"), QStringLiteral("Имя"),
                                   QStringLiteral("Основное поле"), QStringLiteral("Номер")},
                                  {100, 100, 100, 100}, tab);
    ContactsView->setShowGrid(true);
    layout->addWidget(ContactsView, 1);

    auto* menu = new QMenu(ContactsView);
    // Offered by the design without an action.
    menu->addAction(QStringLiteral("Перейти на веб-адрес контакта"))->setEnabled(false);
    menu->addAction(QStringLiteral("Отправить письмо на e-mail контакта"))->setEnabled(false);
    menu->addSeparator();
    QAction* edit = AddListCommand(menu, ContactsView, QStringLiteral("Редактировать"),
                                   QKeySequence(Qt::CTRL | Qt::Key_E));
    edit->setEnabled(false);
    AddListCommand(menu, ContactsView, QStringLiteral("Удалить"), QKeySequence(Qt::Key_Delete))
        ->setEnabled(false);
    AttachContextMenu(ContactsView, menu);
    QObject::connect(ContactsView, &QAbstractItemView::doubleClicked, edit, &QAction::trigger);
}

void ContactsPage::Fill() {
    ContactsView->SetRows({});
    GroupsList->clear();
}

}  // namespace plendra
