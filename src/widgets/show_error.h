#pragma once

#include "storage/result.h"
#include "widgets/services.h"

class QWidget;

namespace plendra {

// Shows an error in the box its kind asks for: a refusal (a fixed text of the program) in the
// plain message box, a failure in the error box. parent is the window the box belongs to when
// no other window is on top.
void ShowError(Messages& messages, QWidget* parent, const Error& error);

}  // namespace plendra
