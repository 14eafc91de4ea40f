#include "contacts/contacts_page.h"

#include "widgets/main_context.h"
#include "widgets/page_layout.h"
#include "widgets/report_view.h"

#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QToolBar>

namespace plendra {

ContactsPage::ContactsPage(QWidget* tab, MainContext& main) {
    PageLayout page(tab, tab);
    page.AddRecordToolbar(
        main, RecordKind::Contact, "ToolButton13",
        {{"ToolButton15", "edit", "Редактировать"},
         {"ToolButton16", "delete", "Удалить"},
         {"ToolButton31", "import", "Импорт контактов из версий 1.0 - 2.0", {}, true},
         {"ToolButton39", "export", "Экспорт контактов в *.csv файл"},
         {"ToolButton53", "search", "Расширенный поиск"}});

    QToolBar* filter = page.AddToolRow();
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
    page.AddCommands(filter, {{"ToolButton63", "groups", "Редактировать список групп", {}, true}});

    ContactsView = new ReportView(QStringLiteral("ContactsView"),
                                  {QStringLiteral("Фамилия"), QStringLiteral("Имя"),
                                   QStringLiteral("Основное поле"), QStringLiteral("Номер")},
                                  {100, 100, 100, 100}, tab);
    ContactsView->setShowGrid(true);
    page.SetBody(ContactsView);
    // The first two commands are offered by the design without an action.
    page.AttachListMenu(ContactsView,
                        {{"Перейти на веб-адрес контакта"},
                         {"Отправить письмо на e-mail контакта"},
                         {"Редактировать", QKeySequence(Qt::CTRL | Qt::Key_E), {}, nullptr, true},
                         {"Удалить", QKeySequence(Qt::Key_Delete)}});
}

void ContactsPage::Fill() {
    ContactsView->SetRows({});
    GroupsList->clear();
}

}  // namespace plendra
