/*
 * Decodes an error's message as UTF-8 and hands it to the method of Messages that its kind
 * selects.
 */
#include "widgets/show_error.h"

#include <QString>

namespace plendra {

void ShowError(Messages& messages, QWidget* parent, const Error& error) {
    const QString text = QString::fromStdString(error.message);
    switch (error.kind) {
        case ErrorKind::Refusal:
            messages.Inform(parent, text);
            return;
        case ErrorKind::Failure:
            messages.Error(parent, text);
            return;
    }
}

}  // namespace plendra
