/*
 * Shows one read-only text computed from files under the current directory for the date the clock
 * gives. Open checks the folders before showing anything; showEvent then locks the main window,
 * refills the category box and puts up the first text. From there each filter button and the
 * category box obtain an AllInOneText and hand it to Show, which all output passes through. Hiding
 * the window unlocks the main window again, so the two event handlers must stay a pair.
 */
#include "overviews/today2.h"

#include "overviews/legacy_overview_folders.h"
#include "widgets/cp1251.h"
#include "widgets/dialog_keys.h"
#include "widgets/main_context.h"
#include "widgets/path_conversion.h"
#include "widgets/show_error.h"
#include "widgets/window_placement.h"

#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHideEvent>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QShowEvent>
#include <QVBoxLayout>

namespace plendra {

TForm16::TForm16(MainContext& main)
    : QWidget(nullptr, kSmallWindowFlags),
      main_(main),
      Calm(new QPlainTextEdit(this)),
      Categs(new QComboBox(this)) {
    setObjectName(QStringLiteral("Form16"));
    setWindowTitle(QStringLiteral("На сегодня "));
    Calm->setObjectName(QStringLiteral("Calm"));
    Calm->setReadOnly(true);
    Calm->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    Calm->setLineWrapMode(QPlainTextEdit::NoWrap);
    Calm->setMinimumSize(360, 420);
    Categs->setObjectName(QStringLiteral("Categs"));
    Categs->setEditable(false);

    // A button paired with the function that builds its text; the function runs at a press, not
    // while the window is constructed.
    struct Command {
        const char* name;
        const char* caption;
        std::function<AllInOneText()> text;
    };
    // The returned function holds kind by value because it outlives this call. Base and Today are
    // evaluated when it runs: a window opened at 23:59 and used at 00:01 asks for the new day.
    const auto calendar = [this](std::optional<LegacyCalendarKind> kind) {
        return [this, kind] { return AllInOneCalendar(Base(), Today(), kind); };
    };
    const auto tasks = [this](TaskSelection selection) {
        return [this, selection] { return AllInOneTasks(Base(), Today(), selection); };
    };
    const Command calendarCommands[] = {
        {"Button6", "Однократные", calendar(LegacyCalendarKind::OneOff)},
        {"Button7", "Ежедневные", calendar(LegacyCalendarKind::Daily)},
        {"Button3", "Еженедельные", calendar(LegacyCalendarKind::Weekly)},
        {"Button8", "Ежемесячные", calendar(LegacyCalendarKind::Monthly)},
        {"Button9", "Ежегодные", calendar(LegacyCalendarKind::Yearly)},
        {"Button5", "Все", calendar(std::nullopt)},
    };
    const Command taskCommands[] = {
        {"Button11", "Высокий", tasks(TaskSelection::High)},
        {"Button12", "Нормальный", tasks(TaskSelection::Normal)},
        {"Button13", "Низкий", tasks(TaskSelection::Low)},
        {"Button1", "Просроченные", tasks(TaskSelection::Overdue)},
        {"Button10", "Все", tasks(TaskSelection::DueOrOverdue)},
    };

    auto* calendarBox = new QGroupBox(QStringLiteral("Календарь"), this);
    auto* calendarLayout = new QVBoxLayout(calendarBox);
    auto* categoryLabel = new QLabel(QStringLiteral("По категориям:"), calendarBox);
    categoryLabel->setBuddy(Categs);
    calendarLayout->addWidget(categoryLabel);
    calendarLayout->addWidget(Categs);
    for (const Command& command : calendarCommands) {
        QPushButton* button = AddButton(command.name, QString::fromUtf8(command.caption));
        calendarLayout->addWidget(button);
        // The function is copied into the connection, since calendarCommands ends with the
        // constructor and a captured reference would dangle.
        connect(button, &QPushButton::clicked, this, [this, text = command.text] { Show(text()); });
    }

    auto* tasksBox = new QGroupBox(QStringLiteral("Дела"), this);
    auto* tasksLayout = new QVBoxLayout(tasksBox);
    tasksLayout->addWidget(new QLabel(QStringLiteral("Приоритет:"), tasksBox));
    for (const Command& command : taskCommands) {
        QPushButton* button = AddButton(command.name, QString::fromUtf8(command.caption));
        tasksLayout->addWidget(button);
        connect(button, &QPushButton::clicked, this, [this, text = command.text] { Show(text()); });
    }

    // textActivated comes only from a choice by the user, so refilling the box in showEvent starts
    // no search. The choice is turned back into Windows-1251, the encoding the category names are
    // read in.
    connect(Categs, &QComboBox::textActivated, this, [this](const QString& category) {
        Show(AllInOneCategory(Base(), Today(), ToCp1251(category)));
    });
    QPushButton* ok = AddButton("Button2", QStringLiteral("ОК"));
    connect(ok, &QPushButton::clicked, this, [this] {
        hide();
        Calm->clear();
    });

    auto* filters = new QVBoxLayout;
    filters->addWidget(calendarBox);
    filters->addWidget(tasksBox);
    filters->addStretch();
    filters->addWidget(ok);
    auto* layout = new QHBoxLayout;
    layout->addWidget(Calm, 1);
    layout->addLayout(filters);
    SetScrollingContent(*this, layout);
    SetDialogKeys(*this, ok, nullptr);
}

// The button starts as a child of the window; adding it to a group box's layout moves it under
// that box, so Qt owns it throughout.
QPushButton* TForm16::AddButton(const char* name, const QString& caption) {
    auto* button = new QPushButton(caption, this);
    button->setObjectName(QString::fromLatin1(name));
    button->setAutoDefault(false);
    return button;
}

void TForm16::Open() {
    // The message below reads elements 0 and 1, so the list must hold at least two folders.
    // Returning before show() leaves the main window enabled.
    const std::vector<std::filesystem::path> folders = AllInOneFolders(Base());
    if (NoneIsThere(folders)) {
        main_.Services().messages.Inform(
            main_.MainWindow(),
            QStringLiteral("Нет папок %1 и %2.\nОкно \"Все-в-одном\" показывает события и дела, "
                           "которые хранили в них прежние версии программы.")
                .arg(ShownPath(folders[0]), ShownPath(folders[1])));
        return;
    }
    // When the window is already visible, show() sends no new show event: the text and category
    // stay, and the next two calls only bring it forward.
    show();
    raise();
    activateWindow();
}

CalendarDay TForm16::Today() const {
    const QDate today = main_.Services().clock.Now().date();
    return {today.day(), today.month(), today.year()};
}

std::filesystem::path TForm16::Base() const {
    return FileSystemPath(main_.Services().paths.CurrentDirectory());
}

void TForm16::Show(const AllInOneText& shown) {
    QStringList lines;
    for (const std::string& line : shown.lines) {
        lines << FromCp1251(line);
    }
    // The text is set before any error is reported, so lines gathered up to the failure stay
    // readable behind the message.
    Calm->setPlainText(lines.join(u'\n'));
    if (shown.failure) {
        ShowError(main_.Services().messages, this, *shown.failure);
    }
}

void TForm16::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // A spontaneous event comes from the window system, as when a minimised window is restored;
    // the current text and chosen category are then kept.
    if (event->spontaneous()) {
        return;
    }
    main_.MainWindow()->setEnabled(false);
    PlaceOnScreen(*this);
    // Filled at every showing, so that the category filter can be used.
    Categs->clear();
    for (const std::string& category : LegacyCategories(Base())) {
        Categs->addItem(FromCp1251(category));
    }
    // Adding the first item to an empty box selects it; -1 undoes that, so no category seems
    // applied to the first text.
    Categs->setCurrentIndex(-1);
    Show(AllInOneOnShow(Base(), Today()));
}

// Closing by the title bar hides the window too, so unlocking here covers more than the ОК button.
// Minimising is spontaneous and leaves the main window locked.
void TForm16::hideEvent(QHideEvent* event) {
    QWidget::hideEvent(event);
    if (!event->spontaneous()) {
        main_.MainWindow()->setEnabled(true);
    }
}

}  // namespace plendra
