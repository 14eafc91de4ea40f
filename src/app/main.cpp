#include "app/current_directory.h"
#include "app/main_form.h"
#include "app/program_identity.h"
#include "app/program_windows.h"
#include "app/services_real.h"
#include "storage/folder_tidying.h"
#include "storage/program_folder_lock.h"
#include "storage/secrets.h"
#include "widgets/command_guard.h"
#include "widgets/icons.h"
#include "widgets/path_conversion.h"
#include "widgets/window_placement.h"

#include <QApplication>
#include <QTranslator>

int main(int argc, char* argv[]) {
    using namespace plendra;

    // Before anything is typed or read: the password and the decoded database stay out of
    // core files.
    SwitchOffCoreDumps();
    GuardedApplication application(argc, argv);
    // The standard buttons of message boxes ("Да", "Нет") in the program's language. The
    // default locale stays the user's: numbers are typed with the user's decimal symbol.
    QTranslator standardTexts;
    InstallStandardTexts(standardTexts);
    QApplication::setApplicationName(QString::fromUtf8(kProgramTitle));
    QApplication::setWindowIcon(ProgramIcon(QStringLiteral("program")));
    // The main window may sit hidden in the tray while a small window closes; the program
    // ends only when the main window says so.
    QApplication::setQuitOnLastWindowClosed(false);

    RealServices platform;
    // From here on, an exception that escapes a command shows the error box and the program
    // goes on.
    application.SetMessages(&platform.messages);
    // Before the lock and the first window: from here on both bases of relative paths are the
    // program folder, wherever the program was started from.
    EnterProgramFolder(platform.paths);
    const std::filesystem::path programFolder = FileSystemPath(platform.paths.ProgramFolder());
    const ProgramFolderLock instance(programFolder);
    switch (instance.Status()) {
        case ProgramFolderLock::State::First:
            break;
        case ProgramFolderLock::State::AlreadyRunning:
            platform.messages.Inform(nullptr, QStringLiteral("Программа уже запущена."));
            return 0;
        case ProgramFolderLock::State::Unavailable:
            platform.messages.Error(
                nullptr, QStringLiteral("Не удалось записать файл %1.")
                             .arg(ShownPath(ProgramFolderLock::LockFilePath(programFolder))));
            return 1;
    }
    // Only this program works on the folder now: what a killed run left half done goes, and
    // the users' folder is made private.
    TidyProgramFolders(FileSystemPath(platform.paths.ProgramFolder()),
                       FileSystemPath(platform.paths.CurrentDirectory()));

    ProgramWindows windows(platform.services);
    TForm1& mainWindow = windows.Main();
    QObject::connect(&mainWindow, &TForm1::ProgramEnded, &application, &QCoreApplication::quit,
                     Qt::QueuedConnection);
    mainWindow.setWindowOpacity(1.0);
    CentreOnScreen(mainWindow);
    mainWindow.show();
    mainWindow.StartEntranceFade();
    const int code = QApplication::exec();
    application.SetMessages(nullptr);
    return code;
}
