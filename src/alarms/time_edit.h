#pragma once

class QLineEdit;
class QString;
class QWidget;

namespace plendra {

enum class TimeField { Hour, Minute };

// An hour or minute edit of the alarm windows: at most two characters, only the digits 0 to 9
// (Backspace and the editing keys work as always); after each change a non-empty text above 23
// (hour) or 59 (minute) becomes "23" or "59".
QLineEdit* MakeTimeEdit(const QString& name, TimeField field, QWidget* parent);

}  // namespace plendra
