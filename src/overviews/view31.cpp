/*
 * Shows the numbers of the coming days in a grid of labels and lists the entries that fall on
 * them. Open first checks that the old folders exist; showing the window then leads to showEvent,
 * which centres it and has FillAndMark read the entries afresh. The labels are made once, in the
 * constructor, and reused: the label at index k of days_ shows next.labels[k], so both must keep
 * the same order. Hiding takes the marks off again.
 */
#include "overviews/view31.h"

#include "overviews/legacy_overview_folders.h"
#include "overviews/next_days.h"
#include "widgets/cp1251.h"
#include "widgets/dialog_keys.h"
#include "widgets/main_context.h"
#include "widgets/path_conversion.h"
#include "widgets/show_error.h"
#include "widgets/window_placement.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHideEvent>
#include <QLabel>
#include <QPalette>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QShowEvent>
#include <QVBoxLayout>

namespace plendra {

namespace {
constexpr int kDaysPerRow = 7;
}

TForm21::TForm21(MainContext& main)
    : QWidget(nullptr, kSmallWindowFlags), main_(main), onday(new QPlainTextEdit(this)) {
    setObjectName(QStringLiteral("Form21"));
    setWindowTitle(QStringLiteral("События на ближайшие 31 день"));
    auto* box = new QGroupBox(QStringLiteral("Ближайшие числа"), this);
    auto* grid = new QGridLayout(box);
    for (int k = 0; k < kNextDaysCount; ++k) {
        QLabel* day = new QLabel(QStringLiteral("00"), box);
        day->setObjectName(QStringLiteral("d%1").arg(k + 1));
        day->setAlignment(Qt::AlignCenter);
        // Room for three digits keeps the columns equally wide whether a day number has one digit
        // or two.
        day->setMinimumWidth(day->fontMetrics().horizontalAdvance(QStringLiteral("000")));
        // Rows fill from left to right: index 6 ends row 0, index 7 starts row 1, and index 30
        // lands in row 4, column 2 (30 / 7 is 4, with 2 left).
        grid->addWidget(day, k / kDaysPerRow, k % kDaysPerRow);
        days_[std::size_t(k)] = day;
    }
    onday->setObjectName(QStringLiteral("onday"));
    onday->setReadOnly(true);
    onday->setFixedHeight(onday->fontMetrics().lineSpacing() * 5);
    auto* ok = new QPushButton(QStringLiteral("OK"), this);
    ok->setObjectName(QStringLiteral("Button1"));
    // OK only hides the window, so the object and its labels stay for the next Open.
    connect(ok, &QPushButton::clicked, this, &QWidget::hide);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(box);
    layout->addWidget(onday);
    layout->addWidget(ok, 0, Qt::AlignHCenter);
    FixSize(*this, 300);
    SetDialogKeys(*this, ok, nullptr);
}

// The folder check runs on every call, before anything is shown. If the window is already visible,
// show() sends no new show event, so the entries are not read again and the window only comes to
// the front.
void TForm21::Open() {
    const std::vector<std::filesystem::path> folders =
        NextDaysFolders(FileSystemPath(main_.Services().paths.CurrentDirectory()));
    if (NoneIsThere(folders)) {
        main_.Services().messages.Inform(
            main_.MainWindow(),
            QStringLiteral("Нет папки %1.\nОкно \"События на ближайшие 31 день\" показывает "
                           "события, которые хранили в ней прежние версии программы.")
                .arg(ShownPath(folders[0])));
        return;
    }
    show();
    raise();
    activateWindow();
}

// The unmarked colour comes from the window's palette, not the label's, because the label's own
// palette may still hold the blue of an earlier mark.
void TForm21::SetMarked(QLabel& label, bool marked) {
    QPalette palette = label.palette();
    palette.setColor(QPalette::WindowText,
                     marked ? QColor(Qt::blue) : this->palette().color(QPalette::WindowText));
    label.setPalette(palette);
}

void TForm21::FillAndMark() {
    const QDate today = main_.Services().clock.Now().date();
    const NextDays next = ReadNextDays(FileSystemPath(main_.Services().paths.CurrentDirectory()),
                                       {today.day(), today.month(), today.year()});
    for (std::size_t k = 0; k < next.labels.size(); ++k) {
        days_[k]->setText(QString::number(next.labels[k].day));
        SetMarked(*days_[k], next.labels[k].marked);
    }
    QStringList entries;
    for (const std::string& entry : next.entries) {
        entries << FromCp1251(entry);
    }
    onday->setPlainText(entries.join(u'\n'));
    // The error is reported last, after the labels and the list are filled, so whatever was read
    // stands in the window behind the message.
    if (next.failure) {
        ShowError(main_.Services().messages, this, *next.failure);
    }
}

void TForm21::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // Spontaneous events come from the window system, for example when a minimised window is
    // restored. Skipping them keeps the window where the user moved it and avoids another read of
    // the folder.
    if (!event->spontaneous()) {
        CentreOnScreen(*this);
        FillAndMark();
    }
}

void TForm21::hideEvent(QHideEvent* event) {
    QWidget::hideEvent(event);
    if (!event->spontaneous()) {
        for (QLabel* day : days_) {
            SetMarked(*day, false);
        }
    }
}

}  // namespace plendra
