#pragma once

#include <QString>

#include <string>
#include <string_view>

class QLineEdit;

namespace plendra {

// The Windows-1251 bytes of a typed password, made for one check without another copy on the
// way and wiped as soon as this goes out of scope: when the check is over.
class Cp1251Password {
  public:
    explicit Cp1251Password(const QString& typed);
    ~Cp1251Password();
    Cp1251Password(const Cp1251Password&) = delete;
    Cp1251Password& operator=(const Cp1251Password&) = delete;

    // A character Windows-1251 cannot hold is substituted in the bytes.
    std::string_view Bytes() const { return bytes_; }
    // Whether every character could be held.
    bool Storable() const { return storable_; }

  private:
    std::string bytes_;
    bool storable_;
};

// The text typed into a password field, taken out of it: the field is empty from here on and
// never shows the password again; the text is wiped as soon as this goes out of scope.
class TypedPassword {
  public:
    explicit TypedPassword(QLineEdit& field);
    ~TypedPassword();
    TypedPassword(const TypedPassword&) = delete;
    TypedPassword& operator=(const TypedPassword&) = delete;

    const QString& Text() const { return text_; }

  private:
    QString text_;
};

// Empties a password field and wipes the text it held.
void WipePasswordField(QLineEdit& field);

}  // namespace plendra
