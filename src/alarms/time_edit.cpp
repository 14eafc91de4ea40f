#include "alarms/time_edit.h"

#include "alarms/alarm_file.h"
#include "widgets/field_input.h"

#include <QLineEdit>

namespace plendra {

QLineEdit* MakeTimeEdit(const QString& name, TimeField field, QWidget* parent) {
    auto* edit = new QLineEdit(parent);
    edit->setObjectName(name);
    SetFieldInput(edit, {.digitsAnd = QString(), .typingLimit = 2});
    edit->setFixedWidth(edit->fontMetrics().horizontalAdvance(QStringLiteral("000")) + 12);
    edit->setAlignment(Qt::AlignCenter);
    QObject::connect(edit, &QLineEdit::textChanged, edit, [edit, field](const QString& text) {
        // Typed texts are digits; a stored text shown here stays as it is unless it is a
        // number above the limit.
        const std::string typed = text.toStdString();
        const std::string corrected =
            field == TimeField::Hour ? CorrectedHourInput(typed) : CorrectedMinuteInput(typed);
        if (corrected != typed) {
            edit->setText(QString::fromStdString(corrected));
        }
    });
    return edit;
}

}  // namespace plendra
