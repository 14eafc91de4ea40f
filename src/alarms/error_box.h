#pragma once

#include "storage/result.h"
#include "widgets/services.h"

#include <QString>

namespace plendra {

// Shows an error in its box: a refusal in the plain message box, a failure in the error box.
inline void ShowErrorBox(Messages& messages, QWidget* parent, const Error& error) {
    const QString text = QString::fromStdString(error.message);
    if (error.kind == ErrorKind::Refusal) {
        messages.Inform(parent, text);
    } else {
        messages.Error(parent, text);
    }
}

}  // namespace plendra
