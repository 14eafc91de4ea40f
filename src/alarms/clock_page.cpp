#include "alarms/clock_page.h"

#include "widgets/page_layout.h"

#include <QFont>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>

namespace plendra {

namespace {

// Design names of each alarm clock's controls, alarm 1 first.
struct AlarmNames {
    const char* setButton;
    const char* switchOffButton;
};

constexpr AlarmNames kAlarmNames[ClockPage::kAlarmClocks] = {
    {"Button3", "Button7"}, {"Button4", "Button8"},  {"Button1", "Button2"},
    {"Button5", "Button9"}, {"Button6", "Button10"},
};

const QColor kOffColour(0x80, 0x00, 0x00);  // maroon

QLineEdit* MakeTimeEdit(const QString& name, QWidget* parent) {
    auto* edit = new QLineEdit(parent);
    edit->setObjectName(name);
    edit->setMaxLength(2);
    edit->setValidator(
        new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), edit));
    edit->setFixedWidth(edit->fontMetrics().horizontalAdvance(QStringLiteral("000")) + 12);
    edit->setAlignment(Qt::AlignCenter);
    return edit;
}

AlarmClockControls MakeAlarmGroup(int clock, QWidget* parent) {
    const QString n = QString::number(clock);
    AlarmClockControls controls{};
    controls.group = new QGroupBox(QStringLiteral("Будильник %1").arg(n), parent);
    controls.group->setObjectName(QStringLiteral("GB") + n);
    QWidget* group = controls.group;

    controls.hour = MakeTimeEdit(QStringLiteral("H") + n, group);
    controls.minute = MakeTimeEdit(QStringLiteral("M") + n, group);
    controls.comment = new QLineEdit(group);
    controls.comment->setObjectName(QStringLiteral("C") + n);
    controls.status = new QLabel(QStringLiteral("Откл."), group);
    controls.status->setObjectName(QStringLiteral("St") + n);
    QPalette statusColours = controls.status->palette();
    statusColours.setColor(QPalette::WindowText, kOffColour);
    controls.status->setPalette(statusColours);
    QFont bold = controls.status->font();
    bold.setBold(true);
    controls.status->setFont(bold);

    const AlarmNames& names = kAlarmNames[clock - 1];
    controls.set = new QPushButton(QStringLiteral("Включить/изменить"), group);
    controls.set->setObjectName(QString::fromLatin1(names.setButton));
    controls.set->setEnabled(false);
    controls.switchOff = new QPushButton(QStringLiteral("Выключить"), group);
    controls.switchOff->setObjectName(QString::fromLatin1(names.switchOffButton));
    controls.switchOff->setEnabled(false);

    auto* time = new QLabel(QStringLiteral("Время:"), group);
    time->setBuddy(controls.hour);
    auto* hint = new QLabel(QStringLiteral("Часы, минуты:"), group);
    hint->setBuddy(controls.hour);
    auto* separator = new QLabel(QStringLiteral(":"), group);
    separator->setBuddy(controls.minute);
    auto* comment = new QLabel(QStringLiteral("Комментарий:"), group);
    comment->setBuddy(controls.comment);
    auto* status = new QLabel(QStringLiteral("Статус:"), group);

    auto* grid = new QGridLayout(group);
    grid->setContentsMargins(8, 6, 8, 8);
    grid->setHorizontalSpacing(6);
    grid->addWidget(hint, 0, 1, 1, 3);
    grid->addWidget(time, 1, 0);
    grid->addWidget(controls.hour, 1, 1);
    grid->addWidget(separator, 1, 2);
    grid->addWidget(controls.minute, 1, 3);
    grid->addItem(new QSpacerItem(12, 0), 1, 4);
    grid->addWidget(comment, 1, 5);
    grid->addWidget(controls.comment, 1, 6);
    grid->addWidget(status, 1, 7);
    grid->addWidget(controls.status, 1, 8);
    grid->addWidget(controls.set, 1, 9);
    grid->addWidget(controls.switchOff, 1, 10);
    grid->setColumnStretch(6, 1);
    grid->setColumnMinimumWidth(
        8, status->fontMetrics().horizontalAdvance(QStringLiteral("Откл.")) + 8);
    return controls;
}

}  // namespace

ClockPage::ClockPage(QWidget* tab) {
    PageLayout page(tab, tab);

    CHo = new QLabel(tab);
    CHo->setObjectName(QStringLiteral("CHo"));
    CHo->setAlignment(Qt::AlignCenter);
    QFont large = CHo->font();
    large.setPointSizeF(large.pointSizeF() * 2.5);
    large.setBold(true);
    CHo->setFont(large);
    page.AddRow(CHo);

    for (int clock = 1; clock <= kAlarmClocks; ++clock) {
        alarms_.at(size_t(clock - 1)) = MakeAlarmGroup(clock, tab);
        page.AddRow(alarms_.at(size_t(clock - 1)).group);
    }
    page.EndRows();
    tab->setFocusProxy(alarm(1).hour);
}

void ClockPage::ShowTime(const QDateTime& now) {
    CHo->setText(now.time().toString(QStringLiteral("H:mm:ss")));
}

}  // namespace plendra
