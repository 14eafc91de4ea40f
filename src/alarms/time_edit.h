#pragma once

class QLineEdit;
class QString;
class QWidget;

namespace plendra {

enum class TimeField { Hour, Minute };

// An hour or minute edit of the alarm windows: typing stops at two characters, only the digits
// 0 to 9 are typed and a paste keeps its digits; after each change a non-empty text above 23
// (hour) or 59 (minute) becomes "23" or "59".
QLineEdit* MakeTimeEdit(const QString& name, TimeField field, QWidget* parent);

}  // namespace plendra
