#pragma once

#include "app/window_order.h"
#include "widgets/command_progress.h"
#include "widgets/services.h"

#include <QSoundEffect>

class QTranslator;

namespace plendra {

// Loads Qt's own Russian texts, so that the standard buttons of message boxes read "Да" and
// "Нет", and installs them in the application; false when they are not installed.
bool InstallStandardTexts(QTranslator& translator);

class QtClock : public Clock {
  public:
    QDateTime Now() const override;
};

// Message boxes of the platform, in plain text, above every window of the program: the box
// belongs to the topmost visible window (the parent a caller names is used only when no window
// of the program shows); plain boxes carry the program title. Made after the QApplication.
class BoxMessages : public Messages {
  public:
    void Inform(QWidget* parent, const QString& text) override;
    void Error(QWidget* parent, const QString& text) override;
    bool Ask(QWidget* parent, const QString& caption, const QString& question) override;

  private:
    QWidget* BoxParent(QWidget* fallback) const;

    WindowOrder order_;
};

class QtSoundPlayer : public SoundPlayer {
  public:
    void PlayLooped(const QString& wavFile) override;
    void Stop() override;

  private:
    QSoundEffect effect_;
};

// The desktop's default handlers. Existing local files open as files; anything else is an
// address, opened only with a web or mail scheme, so that a stored address cannot hand an
// arbitrary URL scheme handler of the system a command. Failures show the platform error box.
class DesktopShell : public Shell {
  public:
    explicit DesktopShell(Messages& messages) : messages_(messages) {}
    void Open(const QString& address) override;
    void OpenProgramFile(const QString& file) override;
    // The two without the box: whether the desktop's opener was reached and took the address.
    static bool OpenAddress(const QString& address);
    static bool OpenLocalFile(const QString& file);
    void StartProgram(const QString& program) override;

  private:
    void ReportNotOpened(const QString& target);

    Messages& messages_;
};

class QtDialogs : public Dialogs {
  public:
    std::optional<QString> OpenFile(QWidget* parent, const QString& caption,
                                    const QString& filter) override;
    std::optional<QString> OpenAnyFile(QWidget* parent, const QString& caption,
                                       const QString& filter) override;
    std::optional<QString> SaveFile(QWidget* parent, const QString& caption, const QString& filter,
                                    const QString& suffix) override;
    std::optional<QColor> PickColour(QWidget* parent, const QColor& initial) override;
    std::optional<QString> AskPassword(QWidget* parent, const QString& caption,
                                       const QString& label) override;
};

class ExecutablePaths : public Paths {
  public:
    QString ProgramFolder() const override;
    QString CurrentDirectory() const override;
};

// The desktop's secret store (the Secret Service of GNOME or KDE, through QtKeychain); a secret
// is never written anywhere else, even where no store runs.
class DesktopSecretStore : public SecretStore {
  public:
    void Read(QObject* context, const QString& key, Done done) override;
    void Write(QObject* context, const QString& key, const QString& secret, Done done) override;
};

// The services of a real run; made after the QApplication.
struct RealServices {
    QtClock clock;
    BoxMessages messages;
    QtSoundPlayer sound;
    DesktopShell shell{messages};
    QtDialogs dialogs;
    ExecutablePaths paths;
    DialogProgress progress;
    DesktopSecretStore secrets;
    BoxesAfterProgress boxes{messages};
    Services services{clock, boxes, sound, shell, dialogs, paths, progress, secrets};
};

}  // namespace plendra
