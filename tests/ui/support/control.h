#pragma once

#include <QObject>
#include <QString>
#include <QtGlobal>

namespace plendra::test {

// The control of window with the design name. A missing control stops the test with its name,
// where a null pointer would crash it without one.
template <typename T>
T& Control(const QObject& window, const QString& name) {
    T* control = window.findChild<T*>(name);
    if (control == nullptr) {
        qFatal("no control %s", qPrintable(name));
    }
    return *control;
}

// A button's or menu item's text as shown, without the "&" that marks its mnemonic.
inline QString WithoutMnemonic(const QString& text) {
    QString shown;
    for (qsizetype at = 0; at < text.size(); ++at) {
        if (text[at] == u'&' && at + 1 < text.size()) {
            ++at;
        }
        shown += text[at];
    }
    return shown;
}

}  // namespace plendra::test
