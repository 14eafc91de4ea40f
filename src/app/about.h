#pragma once

#include "widgets/services.h"

#include <QDialog>

namespace plendra {

// "О программе": product, version, freeware notice and how to reach the makers.
class TAboutBox : public QDialog {
    Q_OBJECT
  public:
    explicit TAboutBox(const Services& services);

  protected:
    void showEvent(QShowEvent* event) override;
};

}  // namespace plendra
