#pragma once

#include <QWidget>

#include <cstddef>

class QButtonGroup;
class QCheckBox;
class QHideEvent;
class QLineEdit;
class QShowEvent;

namespace plendra {

class MainContext;
class RecordEditors;
class ReportView;

// The extended contact search: the contacts whose chosen field begins with the query, or is
// exactly the query; a double click opens a found contact in the contact editor. It only reads
// the database text. While it is shown the main window is disabled.
class TForm18 : public QWidget {
    Q_OBJECT
  public:
    TForm18(MainContext& main, RecordEditors& editors);

    // Shows the window with the field choice back on "Фамилия" and no results; the query and
    // "Целиком" stay as they were.
    void Open();
    // "Поиск": the results for the query in the chosen field.
    void Search();
    // The contact line offset of the chosen field.
    std::size_t SearchFieldOffset() const;
    // The double click: the found contact in the contact editor.
    void OpenSelected();

  protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

  private:
    MainContext& main_;
    RecordEditors& editors_;
    QLineEdit* SearchT;
    QCheckBox* Full;
    QButtonGroup* fields_;
    ReportView* ContactsView;
};

}  // namespace plendra
