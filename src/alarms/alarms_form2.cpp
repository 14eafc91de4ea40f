/*
 * Ties a looping sound to the visibility of a small one-button window: the show event starts it
 * and the hide event stops it, so it ends however the window gets hidden.
 */
#include "alarms/alarms_form2.h"

#include "widgets/dialog_keys.h"
#include "widgets/services.h"
#include "widgets/window_placement.h"

#include <QDir>
#include <QHideEvent>
#include <QPushButton>
#include <QShowEvent>
#include <QVBoxLayout>

namespace plendra {

TForm13::TForm13(const Services& services)
    : QWidget(nullptr, kSmallWindowFlags), services_(services) {
    setObjectName(QStringLiteral("Form13"));
    setWindowTitle(QStringLiteral("Сигнал"));
    auto* close = new QPushButton(QStringLiteral("OK"), this);
    close->setObjectName(QStringLiteral("Button1"));
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(close, 0, Qt::AlignCenter);
    FixSize(*this, 200);
    connect(close, &QPushButton::clicked, this, &QWidget::close);
    SetDialogKeys(*this, close, nullptr);
}

void TForm13::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // Spontaneous events come from the window system, for example on restoring a minimised window.
    // Skipping them here and in hideEvent leaves the sound untouched.
    if (!event->spontaneous()) {
        services_.sound.PlayLooped(
            QDir(services_.paths.CurrentDirectory()).filePath(QStringLiteral("alarm.wav")));
    }
}

void TForm13::hideEvent(QHideEvent* event) {
    QWidget::hideEvent(event);
    if (!event->spontaneous()) {
        services_.sound.Stop();
    }
}

}  // namespace plendra
