/*
 * A small fixed-size window around one plain text memo, which lives as long as the window and is
 * reused for each showing. The show and hide events do the work: one puts the cursor in the memo,
 * the other empties it.
 */
#include "app/fast_tray_note.h"

#include "widgets/dialog_keys.h"
#include "widgets/window_placement.h"

#include <QHideEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QShowEvent>
#include <QVBoxLayout>

namespace plendra {

TForm15::TForm15() : QWidget(nullptr, kSmallWindowFlags), note_(new QPlainTextEdit(this)) {
    setObjectName(QStringLiteral("Form15"));
    setWindowTitle(QStringLiteral("Быстр. запись"));
    setFixedSize(320, 240);

    note_->setObjectName(QStringLiteral("Fnot"));
    note_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    // Tab leaves the memo, as in every other memo of the program, so the keyboard reaches "OK".
    note_->setTabChangesFocus(true);
    auto* ok = new QPushButton(QStringLiteral("OK"), this);
    ok->setObjectName(QStringLiteral("OKButton"));

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(note_);
    layout->addWidget(ok, 0, Qt::AlignHCenter);
    SetDialogKeys(*this, ok, nullptr);
}

void TForm15::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    note_->setFocus();
}

void TForm15::hideEvent(QHideEvent* event) {
    QWidget::hideEvent(event);
    // Minimizing hides the window spontaneously and keeps the text; a hide made by the program,
    // including closing, discards it.
    if (!event->spontaneous()) {
        note_->clear();
    }
}

}  // namespace plendra
