#pragma once

#include <QWidget>

namespace plendra {

// "Послать e-mail": a window without controls that nothing opens.
class TMailForm : public QWidget {
    Q_OBJECT
  public:
    TMailForm();
};

}  // namespace plendra
