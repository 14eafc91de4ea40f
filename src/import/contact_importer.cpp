/*
 * Imports the contacts of an earlier release's folder into the database in two steps. The first
 * button checks the folder chosen in the tree and loads its list file into entries_, remembering
 * the folder in confirmedFolder_; the second imports those entries one by one with the checked
 * release and duplicate mode. The two fields are set and cleared together, so the entries always
 * belong to the remembered folder, even if the tree selection has moved on. Hiding the window
 * clears both, so each opening needs a new confirmation.
 */
#include "import/contact_importer.h"

#include "import/legacy_files.h"
#include "storage/line_file.h"
#include "widgets/command_progress.h"
#include "widgets/cp1251.h"
#include "widgets/database_changes.h"
#include "widgets/dialog_keys.h"
#include "widgets/main_context.h"
#include "widgets/path_conversion.h"
#include "widgets/show_error.h"
#include "widgets/tick_control.h"
#include "widgets/window_placement.h"

#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QHideEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QShowEvent>
#include <QStorageInfo>
#include <QTreeView>
#include <QVBoxLayout>

namespace plendra {

namespace {

// The parent decides more than ownership: Qt makes radio buttons with the same parent exclude each
// other. The releases are children of the window and the duplicate modes of a group box, which
// keeps the two choices independent.
QRadioButton* Radio(QWidget* parent, const char* name, const QString& caption) {
    auto* radio = new QRadioButton(caption, parent);
    radio->setObjectName(QString::fromLatin1(name));
    return radio;
}

// A string_view need not end in a null character, so the length is passed along.
QString ReleaseName(LegacyRelease release) {
    const std::string_view name = LegacyReleaseName(release);
    return QString::fromUtf8(name.data(), qsizetype(name.size()));
}

// The buddy ties the caption to its field, also for Qt's accessibility support.
QLabel* Label(const QString& text, QWidget* buddy, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    label->setBuddy(buddy);
    return label;
}

}  // namespace

// The four duplicate-mode buttons start as null because their parent, the group box, is only made
// in the body. The window has no parent widget, and main, changes and tick are kept by reference
// and must outlive it.
TForm10::TForm10(MainContext& main, DatabaseChanges& changes, TickControl& tick)
    : QWidget(nullptr, kSmallWindowFlags),
      main_(main),
      changes_(changes),
      tick_(tick),
      DriveComboBox1(new QComboBox(this)),
      folders_(new QFileSystemModel(this)),
      dlb(new QTreeView(this)),
      Path(new QLineEdit(this)),
      Button1(new QPushButton(QStringLiteral("Подтвердить путь!"), this)),
      Imp13(Radio(this, "Imp13", ReleaseName(LegacyRelease::V1_0To1_3))),
      Imp20(Radio(this, "Imp20", ReleaseName(LegacyRelease::V2_0))),
      Imp21(Radio(this, "Imp21", ReleaseName(LegacyRelease::V2_1))),
      SameIgnore(nullptr),
      SameReplace(nullptr),
      SameExistPr(nullptr),
      SameNewPr(nullptr),
      list(new QPlainTextEdit(this)),
      Button2(new QPushButton(QStringLiteral("Импортировать!"), this)) {
    setObjectName(QStringLiteral("Form10"));
    setWindowTitle(QStringLiteral("Импорт контактов из Plendra 1.0 - 2.0"));

    // The mounted volumes stand in for the drives of the folder tree.
    DriveComboBox1->setObjectName(QStringLiteral("DriveComboBox1"));
    // Volumes that are not ready, such as an empty card reader, are left out. The entry shows the
    // path with native separators but carries the plain one as its data, which the handler below
    // passes on.
    for (const QStorageInfo& volume : QStorageInfo::mountedVolumes()) {
        if (volume.isValid() && volume.isReady()) {
            DriveComboBox1->addItem(QDir::toNativeSeparators(volume.rootPath()), volume.rootPath());
        }
    }
    // Only folders are listed, so the list file itself is never visible in the tree; the first
    // button checks for it.
    folders_->setFilter(QDir::AllDirs | QDir::NoDotAndDotDot | QDir::Drives);
    // The empty root path makes the model cover all drives instead of a single folder.
    folders_->setRootPath(QString());
    dlb->setObjectName(QStringLiteral("dlb"));
    dlb->setModel(folders_);
    // Column 0 holds the folder name; size, type and date are hidden.
    for (int column = 1; column < folders_->columnCount(); ++column) {
        dlb->hideColumn(column);
    }
    dlb->header()->hide();
    dlb->setMinimumSize(320, 220);
    Path->setObjectName(QStringLiteral("Path"));
    // The field only mirrors the tree's selection, so a path cannot be typed.
    Path->setReadOnly(true);
    Button1->setObjectName(QStringLiteral("Button1"));
    Button1->setAutoDefault(false);
    Imp13->setChecked(true);

    auto* modes = new QGroupBox(QStringLiteral("Совпадающие контакты"), this);
    SameIgnore = Radio(modes, "SameIgnore", QStringLiteral("Пропускать"));
    SameReplace = Radio(modes, "SameReplace", QStringLiteral("Замена импортируемыми"));
    SameExistPr = Radio(modes, "SameExistPr", QStringLiteral("Обновить с приоритетом сущ."));
    SameNewPr = Radio(modes, "SameNewPr", QStringLiteral("Обновить с приоритетом нов."));
    // The checked button here agrees with the fallback in CheckedMode, as Imp13 does with the one
    // in CheckedRelease.
    SameNewPr->setChecked(true);
    auto* modesLayout = new QVBoxLayout(modes);
    for (QRadioButton* mode : {SameIgnore, SameReplace, SameExistPr, SameNewPr}) {
        modesLayout->addWidget(mode);
    }

    list->setObjectName(QStringLiteral("list"));
    list->setReadOnly(true);
    list->setLineWrapMode(QPlainTextEdit::NoWrap);
    list->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    Button2->setObjectName(QStringLiteral("Button2"));
    Button2->setAutoDefault(false);

    auto* releases = new QVBoxLayout;
    releases->addWidget(new QLabel(QStringLiteral("Импорт из:"), this));
    for (QRadioButton* release : {Imp13, Imp20, Imp21}) {
        releases->addWidget(release);
    }
    releases->addStretch();

    auto* folderColumn = new QVBoxLayout;
    folderColumn->addWidget(DriveComboBox1);
    folderColumn->addWidget(
        Label(QStringLiteral("Путь до папки \"contacts\" программы Tavimo Plendra:"), dlb, this));
    folderColumn->addWidget(dlb, 1);
    folderColumn->addWidget(new QLabel(
        QStringLiteral("Пример пути: C:\\program files\\tavimo plendra\\contacts"), this));
    auto* pathRow = new QHBoxLayout;
    pathRow->addWidget(Label(QStringLiteral("Путь:"), Path, this));
    pathRow->addWidget(Path, 1);
    folderColumn->addLayout(pathRow);
    folderColumn->addWidget(Button1);

    auto* choices = new QHBoxLayout;
    choices->addLayout(releases);
    choices->addWidget(modes);
    auto* importColumn = new QVBoxLayout;
    importColumn->addLayout(choices);
    importColumn->addWidget(
        Label(QStringLiteral("Список найденных к импорту контактов:"), list, this));
    importColumn->addWidget(list, 1);
    importColumn->addWidget(Button2);

    auto* layout = new QHBoxLayout(this);
    layout->addLayout(folderColumn, 1);
    layout->addLayout(importColumn, 1);
    FixSize(*this, 760);
    SetDialogKeys(*this, nullptr, nullptr);
    // Tab goes down the folder column, then through the choices above the list, then the list.
    QWidget* order[] = {Button1,     Imp13,       Imp20,     Imp21, SameIgnore,
                        SameReplace, SameExistPr, SameNewPr, list,  Button2};
    // setTabOrder links just two widgets, so the chain is built pair by pair from front to back.
    for (std::size_t i = 1; i < std::size(order); ++i) {
        setTabOrder(order[i - 1], order[i]);
    }

    // activated comes only from the user and also when the same drive is picked again, which leads
    // back to its root.
    connect(DriveComboBox1, &QComboBox::activated, this,
            [this](int index) { ChooseFolder(DriveComboBox1->itemData(index).toString()); });
    // The selection model exists only once setModel has run, so this connection has to come after
    // it.
    connect(dlb->selectionModel(), &QItemSelectionModel::currentChanged, this,
            [this] { Path->setText(QDir::toNativeSeparators(ChosenFolder())); });
    connect(Button1, &QPushButton::clicked, this, &TForm10::Button1Click);
    connect(Button2, &QPushButton::clicked, this, &TForm10::Button2Click);
}

// Empty when the tree has no current folder.
QString TForm10::ChosenFolder() const {
    return folders_->filePath(dlb->currentIndex());
}

// A path the model does not know gives an invalid index, which leaves the tree without a current
// folder and Path empty.
void TForm10::ChooseFolder(const QString& folder) {
    const QModelIndex index = folders_->index(QDir::cleanPath(folder));
    dlb->setCurrentIndex(index);
    dlb->scrollTo(index);
    // Set here as well because currentChanged is not sent when the folder was already the current
    // one.
    Path->setText(QDir::toNativeSeparators(ChosenFolder()));
}

LegacyRelease TForm10::CheckedRelease() const {
    if (Imp20->isChecked()) {
        return LegacyRelease::V2_0;
    }
    return Imp21->isChecked() ? LegacyRelease::V2_1 : LegacyRelease::V1_0To1_3;
}

DuplicateMode TForm10::CheckedMode() const {
    if (SameIgnore->isChecked()) {
        return DuplicateMode::Skip;
    }
    if (SameReplace->isChecked()) {
        return DuplicateMode::Replace;
    }
    return SameExistPr->isChecked() ? DuplicateMode::KeepExisting : DuplicateMode::PreferImported;
}

void TForm10::Button1Click() {
    const QString folder = ChosenFolder();
    const QString listFile = QDir(folder).filePath(QString::fromLatin1(kLegacyListFile.data()));
    // The empty folder needs its own test: QDir takes an empty path as the current directory, and
    // a list file there would pass for the chosen one.
    if (folder.isEmpty() || !QFileInfo(listFile).isFile()) {
        main_.Services().messages.Inform(
            this, QStringLiteral("Неверный путь, файл-список \"list.tpc\" не найден!"));
        return;
    }
    const Result<Lines> read = ReadLegacyList(FileSystemPath(folder));
    // On failure the entries and folder confirmed before stay in force, along with the list on
    // show.
    if (!read) {
        ShowError(main_.Services().messages, this, read.Error());
        return;
    }
    // The entries keep the bytes of the list file, and the import is given exactly those; only the
    // copy for display is converted from Windows-1251.
    entries_ = *read;
    confirmedFolder_ = folder;
    QStringList shown;
    for (const std::string& entry : entries_) {
        shown << FromCp1251(entry);
    }
    list->setPlainText(shown.join(u'\n'));
}

void TForm10::Button2Click() {
    // The entries, not the memo's text: a list of one empty line names the file ".tpp".
    if (entries_.empty()) {
        main_.Services().messages.Inform(this, QStringLiteral("Нет контактов для импорта."));
        hide();
        return;
    }
    // The confirmed folder is used, not the tree's present one, which may have changed since.
    const std::filesystem::path folder = FileSystemPath(confirmedFolder_);
    const std::filesystem::path counterBase =
        FileSystemPath(main_.Services().paths.ProgramFolder());
    // Release and mode are read once, so that the same choice holds for the whole run.
    const LegacyRelease release = CheckedRelease();
    const DuplicateMode mode = CheckedMode();
    // Each entry is saved as it is imported: when the user stops the import, the entries
    // before stay imported and saved.
    CommandProgress progress(main_.Services(), tick_, this, QStringLiteral("Импорт контактов..."));
    const int total = int(entries_.size());
    // Counts the entries finished so far and is also the progress position. If the fourth of ten
    // fails, done is 3: those three are shown in the list, and another try starts again from the
    // first entry.
    int done = 0;
    // Added and merged contacts show in the list as soon as the import ends, however it ends.
    const auto refreshContacts = [&] {
        if (done > 0) {
            changes_.RefreshLists({RecordKind::Contact});
        }
    };
    for (const std::string& entry : entries_) {
        if (!progress.GoOn(done, total)) {
            break;
        }
        // Each entry is a database change of its own, so a later failure does not undo earlier
        // ones. Only success or error is passed on; the ImportOutcome is dropped, so done counts
        // every entry without an error, whatever became of it.
        const bool imported = changes_.ChangeDatabase([&](DatabaseText& text) {
            Result<ImportOutcome> outcome =
                ImportLegacyContact(text, entry, folder, release, mode, counterBase);
            return outcome ? Result<void>() : Result<void>(outcome.Error());
        });
        if (!imported) {
            // The entries before stay imported and saved, and shown; the window stays for
            // another try.
            refreshContacts();
            return;
        }
        ++done;
    }
    refreshContacts();
    // Leaving the loop by a stop and by reaching its end both arrive here, so the two are told
    // apart before success is reported.
    if (progress.Stopped()) {
        // Stopped by the user: the window stays, so that the import can be run again.
        main_.Services().messages.Inform(
            this, QStringLiteral("Импорт прерван: импортировано %1 из %2.").arg(done).arg(total));
        return;
    }
    main_.Services().messages.Inform(this, QStringLiteral("Контакты импортированы."));
    // Hiding clears entries_ through hideEvent, so it must not happen while the loop above still
    // walks them.
    hide();
}

void TForm10::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // Only a show made by the program counts, not a restore by the window system. StopTick and the
    // disabling of the main window thus stay paired with their opposites in hideEvent.
    if (!event->spontaneous()) {
        tick_.StopTick();
        main_.MainWindow()->setEnabled(false);
        CentreOnScreen(*this);
        // Without a current folder, as on the first opening, the tree starts at the program
        // folder.
        if (!dlb->currentIndex().isValid()) {
            ChooseFolder(main_.Services().paths.ProgramFolder());
        }
    }
}

void TForm10::hideEvent(QHideEvent* event) {
    QWidget::hideEvent(event);
    // Minimising is no end of the work: the confirmed entries stay, and the main window remains
    // disabled.
    if (event->spontaneous()) {
        return;
    }
    tick_.StartTick();
    ChooseFolder(main_.Services().paths.ProgramFolder());
    Imp13->setChecked(true);
    list->clear();
    // Emptied together with the folder, so that the import button finds nothing to import until a
    // folder is confirmed again.
    entries_.clear();
    confirmedFolder_.clear();
    // Must follow ChooseFolder, which writes the folder into Path.
    Path->clear();
    main_.MainWindow()->setEnabled(true);
}

}  // namespace plendra
