#pragma once

#include <QLocale>

namespace plendra::test {

// The locale every window test runs under, whatever the machine's: Russian month and day names,
// the decimal comma, Monday as the first day of the week.
inline QLocale RussianLocale() {
    return QLocale(QLocale::Russian, QLocale::Russia);
}

// Makes RussianLocale() the default locale of the test process.
inline void PinRussianLocale() {
    QLocale::setDefault(RussianLocale());
}

}  // namespace plendra::test
