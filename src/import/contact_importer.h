#pragma once

#include "import/legacy_contacts.h"
#include "storage/database_text.h"

#include <QWidget>

class QComboBox;
class QFileSystemModel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;
class QTreeView;

namespace plendra {

class DatabaseChanges;
class MainContext;
class TickControl;

// "Импорт контактов из Plendra 1.0 - 2.0": copies the contacts of an earlier release's contacts
// folder into the database. The user picks the folder, confirms it (which reads its list),
// chooses the release that wrote the files and what to do with contacts already there, and
// imports. While shown, the main window is disabled and the one-second tick stopped.
class TForm10 : public QWidget {
    Q_OBJECT
  public:
    TForm10(MainContext& main, DatabaseChanges& changes, TickControl& tick);

    // "Подтвердить путь!": the entries of the chosen folder's list.
    void Button1Click();
    // "Импортировать!".
    void Button2Click();
    // Shows folder in the folder tree, as a click there would.
    void ChooseFolder(const QString& folder);

  protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

  private:
    QString ChosenFolder() const;
    LegacyRelease CheckedRelease() const;
    DuplicateMode CheckedMode() const;

    MainContext& main_;
    DatabaseChanges& changes_;
    TickControl& tick_;
    QComboBox* DriveComboBox1;
    QFileSystemModel* folders_;
    QTreeView* dlb;
    QLineEdit* Path;
    QPushButton* Button1;
    QRadioButton* Imp13;
    QRadioButton* Imp20;
    QRadioButton* Imp21;
    QRadioButton* SameIgnore;
    QRadioButton* SameReplace;
    QRadioButton* SameExistPr;
    QRadioButton* SameNewPr;
    QPlainTextEdit* list;
    QPushButton* Button2;
    // The entries shown in list, as the list file holds them.
    Lines entries_;
    // The folder whose list was confirmed: the record files are read from there.
    QString confirmedFolder_;
};

}  // namespace plendra
