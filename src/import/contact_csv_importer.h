#pragma once

#include <QWidget>

class QPushButton;

namespace plendra {

class MainContext;

// "Импорт контактов из *.csv": turns each line of a semicolon-separated file into a contact
// file of the earlier releases' contacts folder below the program folder, then shows those
// contacts in the contacts list. The database is not touched.
class TForm11 : public QWidget {
    Q_OBJECT
  public:
    explicit TForm11(MainContext& main);

    // "Открыть файл и импортировать".
    void Button1Click();

  protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

  private:
    MainContext& main_;
    QPushButton* Button1;
};

}  // namespace plendra
