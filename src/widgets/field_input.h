#pragma once

#include <QString>

#include <functional>
#include <optional>

class QLineEdit;

namespace plendra {

// What a one-line field takes from the user. The program's own texts (a stored record shown
// with setText, a corrected value) are never filtered nor cut: a stored text that breaks a rule
// shows whole and meets the field's own check on saving.
struct FieldInput {
    // The characters besides the digits 0 to 9 that can be typed; unset: every character.
    std::optional<QString> digitsAnd;
    // The length at which typing stops; 0: none. A pasted text longer than it stays whole.
    int typingLimit = 0;
    // A paste with a character outside digitsAnd is refused as a whole instead of keeping its
    // allowed characters (the birth date, whose dots and digits are its format).
    bool refuseMixedPaste = false;
    // In place of digitsAnd, a rule of the field's own (the converter's numbers): what a
    // character put in enters into text, the field's text with what was put in before it: the
    // character, another in its place, or nothing (swallowed).
    std::function<std::optional<QString>(const QString& text, QChar character)> characterRule;
};

// Makes field take input so: a typed character outside the allowed set is swallowed, and a
// paste (or a drop) keeps the allowed characters and swallows the others, as typing them one
// by one would. Backspace and the editing keys work as always. Holds whole texts, as below.
void SetFieldInput(QLineEdit* field, const FieldInput& input);

// Qt cuts a line edit's text at 32,767 characters unless told otherwise; a field that shows a
// stored text holds it whole, however long.
void HoldWholeTexts(QLineEdit* field);

}  // namespace plendra
