#include "widgets/field_input.h"

#include <QLineEdit>
#include <QValidator>

#include <algorithm>
#include <limits>

namespace plendra {

namespace {

// Sees every change of the field's text and judges only the part the user put in: what lies
// between the part of the text before the change that stays in front and the part that stays
// behind. A typed key puts in one character, a paste or a drop any number.
class InputValidator : public QValidator {
  public:
    InputValidator(QLineEdit* field, FieldInput input)
        : QValidator(field), field_(field), input_(std::move(input)), before_(field->text()) {
        connect(field, &QLineEdit::textChanged, this,
                [this](const QString& text) { before_ = text; });
    }

    State validate(QString& text, int& cursor) const override {
        // setText clears the undo history: with none, the text is the program's own (or the
        // user undid everything back to it).
        if (!field_->isUndoAvailable()) {
            return Acceptable;
        }
        const qsizetype shorter = std::min(before_.size(), text.size());
        qsizetype front = 0;
        while (front < shorter && before_[front] == text[front]) {
            ++front;
        }
        qsizetype back = 0;
        while (back < shorter - front &&
               before_[before_.size() - 1 - back] == text[text.size() - 1 - back]) {
            ++back;
        }
        const QStringView putIn = QStringView(text).mid(front, text.size() - front - back);
        if (putIn.isEmpty()) {
            return Acceptable;
        }
        const bool typed = putIn.size() == 1;
        if (typed && input_.typingLimit > 0 && text.size() > input_.typingLimit) {
            return Invalid;
        }
        if (!input_.digitsAnd && !input_.characterRule) {
            return Acceptable;
        }
        QString kept;
        for (const QChar character : putIn) {
            if (input_.characterRule) {
                if (const std::optional<QString> entered = input_.characterRule(
                        text.left(front) + kept + text.right(back), character)) {
                    kept += *entered;
                }
            } else if (Allowed(character)) {
                kept += character;
            }
        }
        if (kept == putIn) {
            return Acceptable;
        }
        // Invalid undoes the change and keeps the undo history; nothing to keep needs no more.
        if (kept.isEmpty() || input_.refuseMixedPaste) {
            return Invalid;
        }
        text = text.left(front) + kept + text.right(back);
        cursor = int(front + kept.size());
        return Acceptable;
    }

  private:
    bool Allowed(QChar character) const {
        return (character >= u'0' && character <= u'9') || input_.digitsAnd->contains(character);
    }

    QLineEdit* field_;
    FieldInput input_;
    QString before_;
};

}  // namespace

void SetFieldInput(QLineEdit* field, const FieldInput& input) {
    HoldWholeTexts(field);
    field->setValidator(new InputValidator(field, input));
}

void HoldWholeTexts(QLineEdit* field) {
    field->setMaxLength(std::numeric_limits<int>::max());
}

}  // namespace plendra
