#pragma once

#include "storage/result.h"
#include "sync/exchange_thread.h"
#include "sync/http_client.h"
#include "sync/sync_run.h"
#include "sync/sync_state.h"
#include "widgets/services.h"

#include <QString>
#include <QStringList>
#include <QWidget>

#include <filesystem>
#include <memory>
#include <optional>
#include <string>

class QCheckBox;
class QHideEvent;
class QLabel;
class QLineEdit;
class QListWidget;
class QProgressBar;
class QPushButton;
class QShowEvent;
class QSpinBox;
class QTimer;

namespace plendra {

class DatabaseChanges;
class MainContext;
class SyncService;
class TickControl;

// "Синхронизация": the account of the user's calendar and contacts server, the kinds synced,
// "Синхронизировать", the last result, and the automatic sync after the login and every N
// minutes. The account and the settings live in the sync state beside the database, the
// password in the desktop's secret store (asked at every manual sync where none runs). The
// network step runs on a thread of its own while the program goes on, tick and all; the
// server's changes enter the database at the end as one change, once no editor is open.
class TSyncForm : public QWidget {
    Q_OBJECT
  public:
    TSyncForm(MainContext& main, DatabaseChanges& changes, TickControl& tick, SyncService& engine);
    ~TSyncForm() override;

    void OpenWindow();
    // After a login: the user's settings, and when they ask for it a sync now and every N
    // minutes.
    void StartAfterLogin();
    // "Синхронизировать": questions and errors in boxes.
    void SyncNow();
    // The timer's sync: a failure is told once, in a quiet notice, and nothing is asked.
    void SyncAutomatically();
    bool SyncRunning() const;

    // The window's tests run with an engine that talks to no server.
    void SetSyncService(SyncService& engine) { engine_ = &engine; }

  signals:
    // For the tray: what an automatic sync could not do.
    void QuietNotice(const QString& text);
    // A run is over, whatever its end.
    void SyncEnded();

  protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

  private:
    // One run, from the password to the saved state.
    struct Run {
        ~Run();

        bool automatic = false;
        SyncAccount account;
        std::unique_ptr<Credentials> credentials;
        // Goes to the secret store once the server has taken it.
        QString passwordToStore;
        bool allowDeletions = false;
        SyncState state;
        SyncOptions options;
        LocalChanges local;
        Result<SyncOutcome> outcome = Refusal({});
        std::string refusedKeyPin;
        // The state file could not be used: the run started from an empty state.
        std::optional<Error> stateProblem;
        std::optional<Error> stateSaveError;
        // The state as its file holds it: a run that changed nothing leaves the file alone.
        SyncState written;
    };
    enum class Store { Unknown, Available, Unavailable };

    // Settings and account, between the controls and the state file.
    std::filesystem::path StatePath() const;
    SyncAccount AccountOfControls() const;
    SyncSettings SettingsOfControls() const;
    void ShowSettings(const SyncState& state);
    // Writes the controls' account and settings into the state file, when they changed it.
    void SaveSettings();
    void ApplyTimer();
    // The name the password has in the secret store: the user and the server.
    static QString SecretKey(const SyncAccount& account);
    void CheckSecretStore();
    void ShowStore(SecretStore::Outcome outcome, const QString& error);
    // Why the controls' account cannot be synced; empty when it can.
    QString AccountProblem() const;

    // The run, in the order it goes (sync_form_run.cpp).
    void BeginRun(bool automatic, const SyncAccount& account, const QString& password,
                  bool storePassword);
    void PrepareAndExchange();
    void ExchangeEnded();
    void AskToTrustKey();
    void AskToDelete();
    void ApplyWhenFree();
    void ApplyServerChanges();
    void EndRun(const QString& result, const QStringList& details = {});
    // Takes its error by value: it may be the run's own, which ends here.
    void FailRun(Error error);
    // An automatic sync's failure, told once until a sync succeeds.
    void TellQuietly(const QString& text);
    void SaveRunState();
    void WriteState(const SyncState& state);
    void ShowProgress(const QString& step, int done, int total);
    void SetRunning(bool running);

    MainContext& main_;
    DatabaseChanges& changes_;
    TickControl& tick_;
    SyncService* engine_;
    Store store_ = Store::Unknown;
    // A sync waits for the secret store's answer.
    bool awaitingSecret_ = false;
    // The settings as the state file holds them: the timer goes by them.
    SyncSettings stored_;
    // The last failure of an automatic sync, told once until a sync succeeds.
    QString toldFailure_;

    QLineEdit* ServerUrl;
    QLineEdit* UserName;
    QLineEdit* Password;
    QLabel* PasswordNote;
    QCheckBox* SyncEvents;
    QCheckBox* SyncTasks;
    QCheckBox* SyncContacts;
    QCheckBox* AutoSync;
    QSpinBox* AutoInterval;
    QPushButton* SyncButton;
    QPushButton* StopButton;
    QLabel* SyncStep;
    QProgressBar* SyncBar;
    QLabel* ResultText;
    QListWidget* ResultDetails;
    QPushButton* CloseButton;
    QTimer* AutoSyncTimer;

    // Declared before the thread, which is stopped and waited for first.
    std::unique_ptr<Run> run_;
    ExchangeThread exchange_;
};

}  // namespace plendra
