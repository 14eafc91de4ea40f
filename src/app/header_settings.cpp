// How the header block's settings reach the main window's controls.
#include "app/main_form.h"

#include "alarms/clock_page.h"
#include "app/colour_mapping.h"
#include "calendar/calendar_page.h"
#include "contacts/contacts_page.h"
#include "records/links_page.h"
#include "records/notes_page.h"
#include "records/task_records.h"
#include "records/tasks_page.h"
#include "storage/header_block.h"
#include "widgets/report_view.h"
#include "widgets/show_error.h"

#include <QApplication>
#include <QCalendarWidget>
#include <QLineEdit>
#include <QTextCharFormat>
#include <QTimer>

#include <algorithm>
#include <optional>

namespace plendra {

namespace {

// Reads header lines for one apply operation. The first line that does not convert is
// reported in the error box; the caller then stops, so later lines are not applied.
class HeaderReader {
  public:
    HeaderReader(const DatabaseText& text, Messages& messages, QWidget* parent)
        : text_(text), messages_(messages), parent_(parent) {}

    std::optional<long long> Integer(std::size_t line) { return Take(HeaderInteger(text_, line)); }
    std::optional<std::uint32_t> Colour(std::size_t line) {
        return Take(HeaderColour(text_, line));
    }

  private:
    template <typename T>
    std::optional<T> Take(Result<T> value) {
        if (!value) {
            ShowError(messages_, parent_, value.Error());
            return std::nullopt;
        }
        return *value;
    }

    const DatabaseText& text_;
    Messages& messages_;
    QWidget* parent_;
};

// The colour a control shows for a stored colour value; clDefault and clNone give the
// control's colour from the application palette, never one set by an earlier apply.
QColor ColourFor(std::uint32_t value, const QWidget& control, QPalette::ColorRole role) {
    return ScreenColour(value, QApplication::palette(&control).color(role));
}

void SetPaletteColour(QWidget& control, QPalette::ColorRole role, const QColor& colour,
                      QPalette::ColorGroup group = QPalette::All) {
    QPalette colours = control.palette();
    colours.setColor(group, role, colour);
    control.setPalette(colours);
}

bool ApplyColumnWidths(HeaderReader& header, ReportView& view, std::size_t firstLine,
                       std::size_t columns) {
    for (std::size_t column = 0; column < columns; ++column) {
        const std::optional<long long> width = header.Integer(firstLine + column);
        if (!width) {
            return false;
        }
        view.setColumnWidth(int(column), int(std::clamp(*width, 0LL, 10000LL)));
    }
    return true;
}

bool ApplyListColours(HeaderReader& header, ReportView& view, std::size_t textLine,
                      std::size_t backgroundLine) {
    const std::optional<std::uint32_t> text = header.Colour(textLine);
    if (!text) {
        return false;
    }
    view.SetTextColour(ColourFor(*text, view, QPalette::Text));
    const std::optional<std::uint32_t> background = header.Colour(backgroundLine);
    if (!background) {
        return false;
    }
    view.SetBackgroundColour(ColourFor(*background, view, QPalette::Base));
    return true;
}

// "0" switches the grid off, "1" on; any other number leaves it as it is.
bool ApplyGridLines(HeaderReader& header, ReportView& view, std::size_t line) {
    const std::optional<long long> value = header.Integer(line);
    if (!value) {
        return false;
    }
    if (const std::optional<bool> on = FlagValue(*value)) {
        view.setShowGrid(*on);
    }
    return true;
}

struct ListLines {
    std::size_t widths;
    std::size_t columns;
    std::size_t text;
    std::size_t background;
    std::optional<std::size_t> grid;
};

bool ApplyList(HeaderReader& header, ReportView& view, const ListLines& lines) {
    return (lines.columns == 0 || ApplyColumnWidths(header, view, lines.widths, lines.columns)) &&
           ApplyListColours(header, view, lines.text, lines.background) &&
           (!lines.grid || ApplyGridLines(header, view, *lines.grid));
}

// The month calendar has no colour properties of its own; its parts take them from palette
// roles and text formats:
// - month background: Base of the day cells;
// - text: Text, and the foreground of every weekday (so weekends no longer stand out in red);
// - title background: the background (Highlight) of the navigation bar, and the text of the
//   weekday names and week numbers, drawn on the month background as in a native calendar;
// - title text: the month and year buttons of the navigation bar (HighlightedText);
// - days of the neighbouring months: the disabled Text, which the calendar uses for them.
bool ApplyMonthCalendarColours(HeaderReader& header, QCalendarWidget& calendar) {
    QWidget* titleBar = calendar.findChild<QWidget*>(QStringLiteral("qt_calendar_navigationbar"));

    const std::optional<std::uint32_t> monthBackground = header.Colour(header::kMonthBackground);
    if (!monthBackground) {
        return false;
    }
    const QColor background = ColourFor(*monthBackground, calendar, QPalette::Base);
    SetPaletteColour(calendar, QPalette::Base, background);

    const std::optional<std::uint32_t> text = header.Colour(header::kMonthText);
    if (!text) {
        return false;
    }
    const QColor textColour = ColourFor(*text, calendar, QPalette::Text);
    SetPaletteColour(calendar, QPalette::Text, textColour, QPalette::Active);
    SetPaletteColour(calendar, QPalette::Text, textColour, QPalette::Inactive);
    QTextCharFormat dayFormat;
    dayFormat.setForeground(textColour);
    for (int day = Qt::Monday; day <= Qt::Sunday; ++day) {
        calendar.setWeekdayTextFormat(Qt::DayOfWeek(day), dayFormat);
    }

    const std::optional<std::uint32_t> titleBackground =
        header.Colour(header::kMonthTitleBackground);
    if (!titleBackground) {
        return false;
    }
    const QColor titleColour = ColourFor(*titleBackground, calendar, QPalette::Highlight);
    if (titleBar != nullptr) {
        SetPaletteColour(*titleBar, QPalette::Highlight, titleColour);
    }
    QTextCharFormat headerFormat;
    headerFormat.setForeground(titleColour);
    headerFormat.setBackground(background);
    calendar.setHeaderTextFormat(headerFormat);

    const std::optional<std::uint32_t> titleText = header.Colour(header::kMonthTitleText);
    if (!titleText) {
        return false;
    }
    if (titleBar != nullptr) {
        SetPaletteColour(*titleBar, QPalette::HighlightedText,
                         ColourFor(*titleText, *titleBar, QPalette::HighlightedText));
    }

    const std::optional<std::uint32_t> otherDays = header.Colour(header::kMonthOtherDays);
    if (!otherDays) {
        return false;
    }
    SetPaletteColour(calendar, QPalette::Text,
                     ScreenColour(*otherDays, QApplication::palette(&calendar).color(
                                                  QPalette::Disabled, QPalette::Text)),
                     QPalette::Disabled);
    return true;
}

// Each alarm clock's hour, minute and comment fields share its two colour lines.
bool ApplyAlarmClockColours(HeaderReader& header, const ClockPage& clocks) {
    for (int clock = 1; clock <= ClockPage::kAlarmClocks; ++clock) {
        const AlarmClockControls& alarm = clocks.Alarm(clock);
        QLineEdit* const fields[] = {alarm.hour, alarm.minute, alarm.comment};
        const std::optional<std::uint32_t> text = header.Colour(header::AlarmText(clock));
        if (!text) {
            return false;
        }
        for (QLineEdit* field : fields) {
            SetPaletteColour(*field, QPalette::Text, ColourFor(*text, *field, QPalette::Text));
        }
        const std::optional<std::uint32_t> background =
            header.Colour(header::AlarmBackground(clock));
        if (!background) {
            return false;
        }
        for (QLineEdit* field : fields) {
            SetPaletteColour(*field, QPalette::Base,
                             ColourFor(*background, *field, QPalette::Base));
        }
    }
    return true;
}

}  // namespace

bool TForm1::ApplyHeaderSettings() {
    if (!database_.HasHeader()) {
        return false;
    }
    closeMinimizes_ = database_.Line(header::kCloseToTray) != "0";

    HeaderReader header(database_, services_.messages, this);
    return ApplyList(header, contactsPage_->ViewWithoutMakingRows(),
                     {.widths = header::kContactsWidths,
                      .columns = header::kContactsColumns,
                      .text = header::kContactsText,
                      .background = header::kContactsBackground,
                      .grid = header::kContactsGrid}) &&
           ApplyList(header, notesPage_->ViewWithoutMakingRows(),
                     {.widths = 0,
                      .columns = 0,
                      .text = header::kNoteText,
                      .background = header::kNoteBackground,
                      .grid = std::nullopt}) &&
           ApplyList(header, calendarPage_->ViewWithoutMakingRows(),
                     {.widths = header::kCalendarWidths,
                      .columns = header::kCalendarColumns,
                      .text = header::kCalendarText,
                      .background = header::kCalendarBackground,
                      .grid = header::kCalendarGrid}) &&
           ApplyMonthCalendarColours(header, calendarPage_->Calendar()) &&
           ApplyList(header, linksPage_->ViewWithoutMakingRows(),
                     {.widths = header::kLinksWidths,
                      .columns = header::kLinksColumns,
                      .text = header::kLinksText,
                      .background = header::kLinksBackground,
                      .grid = header::kLinksGrid}) &&
           ApplyList(header, tasksPage_->ViewWithoutMakingRows(),
                     {.widths = header::kTasksWidths,
                      .columns = header::kTasksColumns,
                      .text = header::kTasksText,
                      .background = header::kTasksBackground,
                      .grid = header::kTasksGrid}) &&
           ApplyAlarmClockColours(header, *clockPage_);
}

void TForm1::ApplyStartupSettings() {
    if (!ApplyHeaderSettings()) {
        return;
    }
    HeaderReader header(database_, services_.messages, this);
    const std::optional<long long> page = header.Integer(header::kStartPage);
    if (!page) {
        return;
    }
    if (*page >= kContactsPage && *page <= kClockPage) {
        ShowPage(int(*page));
    }

    const std::string& state = database_.Line(header::kWindowState);
    if (state == "nor") {
        showNormal();
    } else if (state == "max") {
        showMaximized();
    } else if (state == "min") {
        MinimizeT->start();
    }

    closeMinimizes_ = database_.Line(header::kCloseToTray) != "0";

    QCalendarWidget& calendar = calendarPage_->Calendar();
    const QDate today = services_.clock.Now().date();
    calendar.setSelectedDate(today);
    calendar.setCurrentPage(today.year(), today.month());
    // Ticked, "Автоудаление" removes the past one-off entries at every login.
    if (database_.Line(header::kAutoDeletePastEntries) == "1") {
        calendarPage_->DeletePastEntriesAtLogin();
    }
}

void TForm1::ReportOverdueTasks() {
    if (database_.Line(header::kReportOverdueTasks) != "1") {
        return;
    }
    const QDate today = services_.clock.Now().date();
    const int overdue = CountOverdueTasks(database_, {today.day(), today.month(), today.year()});
    if (overdue > 0) {
        services_.messages.Inform(this, QStringLiteral("Просроченных дел: %1.").arg(overdue));
    }
}

}  // namespace plendra
