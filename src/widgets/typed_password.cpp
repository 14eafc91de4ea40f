#include "widgets/typed_password.h"

#include "storage/secrets.h"
#include "widgets/cp1251.h"

#include <QLineEdit>

namespace plendra {

Cp1251Password::Cp1251Password(const QString& typed) : storable_(EncodeCp1251Into(typed, bytes_)) {}

Cp1251Password::~Cp1251Password() {
    // Within the capacity: what a longer text once held there is gone too.
    bytes_.resize(bytes_.capacity());
    WipeSecret(bytes_.data(), bytes_.size());
}

// The field's text shares its characters with text_ until the field is emptied, which gives
// the field new ones: from then on only text_ holds them, and data() reaches them in place.
TypedPassword::TypedPassword(QLineEdit& field) : text_(field.text()) {
    field.clear();
}

TypedPassword::~TypedPassword() {
    WipeSecret(text_.data(), std::size_t(text_.size()) * sizeof(QChar));
}

void WipePasswordField(QLineEdit& field) {
    const TypedPassword taken(field);
}

}  // namespace plendra
