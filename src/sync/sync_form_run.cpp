// One run of the sync window: the password, step 1 on this thread, the network step on the
// exchange thread, the questions a run may raise, and step 3 as one change of the database.
#include "sync/sync_form.h"

#include "exchange/local_zone.h"
#include "storage/record_identities.h"
#include "storage/secrets.h"
#include "sync/dav_url.h"
#include "sync/http_client.h"
#include "sync/sync_service.h"
#include "widgets/database_changes.h"
#include "widgets/main_context.h"
#include "widgets/path_conversion.h"
#include "widgets/show_error.h"
#include "widgets/tick_control.h"
#include "widgets/typed_password.h"

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMetaObject>
#include <QProgressBar>
#include <QPushButton>
#include <QSpinBox>
#include <QTimer>

#include <optional>
#include <utility>

namespace plendra {

namespace {

// How often step 3 looks again whether the database can take a change.
constexpr int kApplyRetryMs = 500;

const QString kCaption = QStringLiteral("Синхронизация");

// Overwrites the characters before letting them go: size() counts UTF-16 units of two bytes, so a
// password of 10 units has 20 bytes wiped. The non-const data() gives a string that shares its
// buffer a copy of its own first, so every copy of a password needs its own wipe.
void WipeText(QString& text) {
    WipeSecret(text.data(), std::size_t(text.size()) * sizeof(QChar));
    text.clear();
}

// The password goes to the server as UTF-8; no other copy of its bytes is left behind.
std::unique_ptr<Credentials> CredentialsOf(const std::string& user, const QString& password) {
    QByteArray utf8 = password.toUtf8();
    std::string bytes(utf8.constData(), std::size_t(utf8.size()));
    WipeSecret(utf8.data(), std::size_t(utf8.size()));
    auto credentials = std::make_unique<Credentials>(user, std::move(bytes));
    // A short one was copied out of the string's own buffer, which still holds it.
    WipeSecret(bytes.data(), bytes.capacity());
    return credentials;
}

// Contact leaves the switch for the last return, which gives every path a value. There is no
// default, so a kind added to ItemKind is called a contact here until it gets a case.
QString KindName(ItemKind kind) {
    switch (kind) {
        case ItemKind::Event:
            return QStringLiteral("запись календаря");
        case ItemKind::Task:
            return QStringLiteral("дело");
        case ItemKind::Contact:
            break;
    }
    return QStringLiteral("контакт");
}

// What a refused plan would delete on either side: "на сервере — 25 из 30".
QString DeletionsOf(const SyncPlan& plan) {
    // A side with nothing to delete is left out. With 25 of 30 on the server and 3 of 40 here the
    // text is "на сервере — 25 из 30, в программе — 3 из 40"; with no deletions at all it is
    // empty.
    QStringList sides;
    if (plan.delete_remote > 0) {
        sides << QStringLiteral("на сервере — %1 из %2")
                     .arg(plan.delete_remote)
                     .arg(plan.server_items);
    }
    if (plan.delete_local > 0) {
        sides << QStringLiteral("в программе — %1 из %2")
                     .arg(plan.delete_local)
                     .arg(plan.local_items);
    }
    return sides.join(QStringLiteral(", "));
}

}  // namespace

// Covers the runs that end before the password was handed to the secret store: a failure, a stop,
// a declined question. After the hand-over the text is already empty and the wipe has nothing to
// do.
TSyncForm::Run::~Run() {
    WipeText(passwordToStore);
}

// Run is complete here.
TSyncForm::~TSyncForm() = default;

bool TSyncForm::SyncRunning() const {
    // There is no run yet while the secret store is being asked, so the flag covers that gap;
    // without it a second press or the timer could start another sync before the answer comes.
    return run_ != nullptr || awaitingSecret_;
}

void TSyncForm::SyncNow() {
    if (SyncRunning()) {
        return;
    }
    Messages& messages = main_.Services().messages;
    if (const QString problem = AccountProblem(); !problem.isEmpty()) {
        messages.Inform(this, problem);
        return;
    }
    if (!SyncEvents->isChecked() && !SyncTasks->isChecked() && !SyncContacts->isChecked()) {
        messages.Inform(this, QStringLiteral("Не выбрано, что синхронизировать."));
        return;
    }
    // The run takes its kinds from the state file and not from the controls, so what the user has
    // just ticked must be in the file before BeginRun.
    SaveSettings();
    const SyncAccount account = AccountOfControls();
    if (!Password->text().isEmpty()) {
        const TypedPassword typed(*Password);
        // A typed password is meant for the store unless the store is known to be unavailable;
        // while store_ is still Unknown the write is tried.
        BeginRun(false, account, typed.Text(), store_ != Store::Unavailable);
        return;
    }
    // Set before the request, so that SyncRunning() already holds when the answer comes, however
    // soon. The account is captured by value because the callback can outlive this call.
    awaitingSecret_ = true;
    SetRunning(true);
    main_.Services().secrets.Read(
        this, SecretKey(account), [this, account](SecretStore::Answer& answer) {
            awaitingSecret_ = false;
            SetRunning(false);
            ShowStore(answer.outcome, answer.error);
            if (answer.outcome == SecretStore::Outcome::Found) {
                // The password came from the store, so it is not written back. BeginRun makes its
                // own copies, which is why the answer can be wiped right after it, with the
                // exchange still going on.
                BeginRun(false, account, answer.secret, false);
                WipeText(answer.secret);
                return;
            }
            std::optional<QString> typed = main_.Services().dialogs.AskPassword(
                this, kCaption,
                QStringLiteral("Пароль пользователя %1 на сервере %2:")
                    .arg(QString::fromStdString(account.user),
                         QString::fromStdString(account.server_url)));
            if (!typed) {
                return;
            }
            // Only Missing shows a store that answered and has no password yet. After Unavailable
            // or Failed the typed password serves this run alone.
            BeginRun(false, account, *typed, answer.outcome == SecretStore::Outcome::Missing);
            WipeText(*typed);
        });
}

void TSyncForm::SyncAutomatically() {
    if (SyncRunning()) {
        return;
    }
    // The timer's sync goes by the saved file and not by the controls, which may hold an account
    // the user is still typing. With the automatic sync off, an address that does not parse or no
    // user name, it ends without a word.
    const SyncState state = LoadSyncState(StatePath(), main_.DatabaseFileKey()).state;
    if (!state.settings.automatic || !ParseServerUrl(state.account.server_url) ||
        state.account.user.empty()) {
        return;
    }
    awaitingSecret_ = true;
    const SyncAccount account = state.account;
    main_.Services().secrets.Read(
        this, SecretKey(account), [this, account](SecretStore::Answer& answer) {
            awaitingSecret_ = false;
            // Outcomes other than Found end before a run exists, so they go through TellQuietly
            // and not FailRun: the last result stays in the window and SyncEnded is not emitted.
            switch (answer.outcome) {
                case SecretStore::Outcome::Found:
                    BeginRun(true, account, answer.secret, false);
                    WipeText(answer.secret);
                    return;
                case SecretStore::Outcome::Missing:
                    TellQuietly(QStringLiteral(
                        "пароль не сохранён в хранилище паролей рабочего стола. Синхронизируйте "
                        "один раз в окне «Сервис › Синхронизация…»."));
                    return;
                case SecretStore::Outcome::Unavailable:
                    ShowStore(answer.outcome, answer.error);
                    TellQuietly(
                        QStringLiteral("хранилище паролей рабочего стола не запущено, "
                                       "поэтому автоматическая синхронизация выключена."));
                    return;
                case SecretStore::Outcome::Failed:
                    TellQuietly(answer.error);
                    return;
            }
        });
}

void TSyncForm::BeginRun(bool automatic, const SyncAccount& account, const QString& password,
                         bool storePassword) {
    // The run must exist before SetRunning(true), which enables the stop button only when run_ is
    // set.
    run_ = std::make_unique<Run>();
    run_->automatic = automatic;
    run_->account = account;
    run_->credentials = CredentialsOf(account.user, password);
    if (storePassword) {
        // Built from the characters to get a buffer of its own. A plain assignment would share the
        // caller's buffer, and the caller wipes its text as soon as BeginRun returns.
        run_->passwordToStore = QString(password.constData(), password.size());
    }
    SetRunning(true);
    PrepareAndExchange();
}

// Starts the exchange from the beginning, for a new run and again after a question was answered
// with yes. The state is read from its file each time, so whatever an answer changes must be saved
// first or kept in the Run itself, as allowDeletions and the credentials are.
void TSyncForm::PrepareAndExchange() {
    Run& run = *run_;
    const DatabaseKey* key = main_.DatabaseFileKey();
    LoadedSyncState loaded = LoadSyncState(StatePath(), key);
    run.state = std::move(loaded.state);
    // Taken before the account is replaced below, so that a change of account counts as a
    // difference and WriteState does write the file.
    run.written = loaded.problem ? SyncState{} : run.state;
    run.stateProblem = std::move(loaded.problem);
    if (run.state.account != run.account) {
        // The collections the state knew belong to another account.
        run.state.collections.clear();
        run.state.account = run.account;
    }
    const QDate today = main_.Services().clock.Now().date();
    run.options.kinds = run.state.settings.kinds;
    run.options.today = {today.day(), today.month(), today.year()};
    run.options.zone = LocalZoneName();
    run.options.allow_deletions = run.allowDeletions;

    const std::filesystem::path idsFile = IdentitiesPath(main_.DatabaseFile());
    RecordIdentities identities = RecordIdentities::Read(idsFile, key);
    run.local = engine_->Prepare(main_.Database(), identities, run.state, run.options,
                                 main_.DatabaseFile());
    // The UIDs minted now are on disk before anything is sent, so that a run cut after an
    // upload finds them again instead of sending the records once more.
    if (run.local.minted + run.local.relinked > 0) {
        if (const Result<void> written = identities.Write(idsFile, main_.Database(), key);
            !written) {
            // FailRun destroys the run that the reference above names, so nothing here may touch
            // it afterwards. The exchange has not started yet and nothing was sent.
            FailRun(written.Error());
            return;
        }
    }
    ShowProgress(QStringLiteral("Связь с сервером…"), 0, 0);
    // The engine is fixed for the whole exchange: the other thread does not read engine_, which
    // SetSyncService can change. The run is captured by reference and must stay alive until the
    // exchange is over.
    SyncService* engine = engine_;
    exchange_.Start([this, &run, engine](const ExchangeThread::Report& report) {
        // The state is written on the windows' thread, in the form the database has then.
        const SyncStateSaver save = [this](const SyncState& state) -> Result<void> {
            // The state is copied into the queued call, so the exchange can go on changing its
            // own. It is told of success at once; a failed write shows up later as stateSaveError
            // among the details.
            QMetaObject::invokeMethod(
                this, [this, state] { WriteState(state); }, Qt::QueuedConnection);
            return {};
        };
        run.outcome = engine->Exchange(*run.credentials, run.state, run.local, run.options, save,
                                       report, run.refusedKeyPin);
    });
}

void TSyncForm::ExchangeEnded() {
    if (!run_) {
        return;
    }
    Run& run = *run_;
    if (!run.outcome) {
        // Checked before the stop and the plain failure, because a refused key is the one error
        // the user can answer and go on from.
        if (!run.refusedKeyPin.empty()) {
            AskToTrustKey();
            return;
        }
        // What the exchange recorded before it broke off is kept. This has to come before EndRun
        // or FailRun, which destroy the run and its state.
        SaveRunState();
        if (exchange_.Stopped()) {
            EndRun(QStringLiteral("Синхронизация остановлена."));
            return;
        }
        FailRun(run.outcome.Error());
        return;
    }
    // Comes before the password is stored, so the password waits in the run for the second
    // exchange. If the user declines, the run's destructor wipes it.
    if (run.outcome->deletions_refused) {
        AskToDelete();
        return;
    }
    if (!run.passwordToStore.isEmpty()) {
        // The server took it: from now on the store holds it, never a file of the program.
        main_.Services().secrets.Write(this, SecretKey(run.account), run.passwordToStore,
                                       [this](SecretStore::Answer& answer) {
                                           if (answer.outcome == SecretStore::Outcome::Found) {
                                               ShowStore(answer.outcome, {});
                                           }
                                       });
        WipeText(run.passwordToStore);
    }
    ApplyWhenFree();
}

void TSyncForm::AskToTrustKey() {
    Run& run = *run_;
    const QString refusal = QString::fromStdString(run.outcome.Error().message);
    const Result<DavUrl> server = ParseServerUrl(run.state.account.server_url);
    // An automatic run asks nothing, and without a parsed address there is no origin to file the
    // key under; both end as an ordinary failure.
    if (run.automatic || !server) {
        FailRun(run.outcome.Error());
        return;
    }
    const QString origin = QString::fromStdString(server->Origin());
    if (!main_.Services().messages.Ask(
            this, kCaption,
            refusal + QStringLiteral("\n\nПринять этот ключ для сервера %1?").arg(origin))) {
        EndRun(QStringLiteral("Синхронизация не выполнена: ключ сервера не принят."));
        return;
    }
    // The next runs trust that key of that server, and no other.
    run.state.accepted_keys[server->Origin()] = run.refusedKeyPin;
    // ExchangeEnded takes a pin that is not empty for a key question. Left in place, it would turn
    // any later error of this run into the same question.
    run.refusedKeyPin.clear();
    // PrepareAndExchange reads the state from the file again, so the accepted key has to be there
    // first.
    SaveRunState();
    PrepareAndExchange();
}

void TSyncForm::AskToDelete() {
    Run& run = *run_;
    const QString deletions = DeletionsOf(run.outcome->plan);
    if (run.automatic) {
        TellQuietly(QStringLiteral("она удалила бы много записей (%1) и ждёт подтверждения в "
                                   "окне «Сервис › Синхронизация…».")
                        .arg(deletions));
        EndRun(QStringLiteral("Синхронизация не выполнена: она удалила бы много записей (%1). "
                              "Нажмите «Синхронизировать», чтобы подтвердить удаление.")
                   .arg(deletions));
        return;
    }
    if (!main_.Services().messages.Ask(
            this, kCaption,
            QStringLiteral("Синхронизация удалит много записей: %1. Так бывает, когда записи "
                           "удалены по ошибке или на сервере очищена коллекция. Удалить эти "
                           "записи?")
                .arg(deletions))) {
        EndRun(
            QStringLiteral("Синхронизация отменена: удаление не подтверждено. Ничего не "
                           "изменено."));
        return;
    }
    // Kept in the run because the options are built anew; the second exchange gets it as
    // allow_deletions. It ends with the run, so the next sync asks again.
    run.allowDeletions = true;
    PrepareAndExchange();
}

void TSyncForm::ApplyWhenFree() {
    // An open editor holds a record by its number, and a long command or a box of one holds
    // the text in the middle of its own change: the server's changes wait until they are over.
    const bool busy = !main_.MainWindow()->isEnabled() || tick_.TickPaused() ||
                      QApplication::activeModalWidget() != nullptr;
    if (busy) {
        SyncStep->setText(QStringLiteral(
            "Изменения сервера будут записаны, когда закроется окно редактирования."));
        // Looks again every 500 ms; an editor open for 3 seconds costs about six looks. Meanwhile
        // run_ stays set, so no other sync can start. With the form as its context the timer does
        // not fire once the form is gone.
        QTimer::singleShot(kApplyRetryMs, this, &TSyncForm::ApplyWhenFree);
        return;
    }
    ApplyServerChanges();
}

void TSyncForm::ApplyServerChanges() {
    Run& run = *run_;
    const SyncOutcome& outcome = *run.outcome;
    const DatabaseKey* key = main_.DatabaseFileKey();
    const std::filesystem::path idsFile = IdentitiesPath(main_.DatabaseFile());
    AppliedSync applied;
    const bool nothingToWrite =
        outcome.incoming.empty() && outcome.deleted_on_server.empty() && outcome.relinked.empty();
    if (nothingToWrite) {
        // No save: the backup keeps the generation before the user's own last change.
        applied.sent = outcome.sent;
        applied.deleted = outcome.deleted_remote;
        applied.conflicts = outcome.conflicts;
        applied.passed_over = outcome.passed_over;
    } else {
        // The identities as the records have them now: the user may have edited meanwhile.
        const RecordIdentities identities = RecordIdentities::Read(idsFile, key);
        const std::filesystem::path counterBase =
            FileSystemPath(main_.Services().paths.CurrentDirectory());
        if (!changes_.ChangeDatabase([&](DatabaseText& text) {
                return engine_->Apply(text, identities, run.local, outcome, run.options,
                                      counterBase, applied);
            })) {
            // Finish is skipped on purpose: the state is saved without counting the server's
            // changes as received, which is what lets the next sync fetch them again.
            SaveRunState();
            EndRun(
                QStringLiteral("Изменения сервера не записаны в базу данных; следующая "
                               "синхронизация получит их снова."));
            return;
        }
        changes_.RefreshLists({RecordKind::Calendar, RecordKind::Task, RecordKind::Contact});
    }
    // Read after the change, so that Finish gets the identities and the database as they are now.
    const RecordIdentities identities = RecordIdentities::Read(idsFile, key);
    // A stopped exchange can still end with an outcome. What it brought is applied like any other,
    // but Finish is told that the run was not complete.
    const bool stopped = outcome.cancelled;
    QString result = QString::fromStdString(
        engine_->Finish(run.state, main_.Database(), identities, outcome, applied, !stopped));
    // Has to follow Finish, which updates the state, and precede the details, which report a
    // failed save.
    SaveRunState();
    if (stopped) {
        result = QStringLiteral("Синхронизация остановлена. ") + result;
    }
    QStringList details;
    if (run.stateProblem) {
        details << QString::fromStdString(run.stateProblem->message);
    }
    for (const SyncConflict& conflict : applied.conflicts) {
        details << QStringLiteral("Конфликт, сохранены обе версии: %1 (%2)")
                       .arg(QString::fromStdString(conflict.title), KindName(conflict.kind));
    }
    for (const std::string& passed : applied.passed_over) {
        details << QStringLiteral("Пропущено, осталось на сервере: %1")
                       .arg(QString::fromStdString(passed));
    }
    for (const std::string& title : run.local.not_sent) {
        details << QStringLiteral("Не отправлено: %1").arg(QString::fromStdString(title));
    }
    if (run.stateSaveError) {
        details << QString::fromStdString(run.stateSaveError->message);
    }
    // A manual sync that gets here clears it too, so the same failure of a later automatic sync is
    // told again.
    toldFailure_.clear();
    EndRun(result, details);
}

void TSyncForm::FailRun(Error error) {
    const QString message = QString::fromStdString(error.message);
    // Read before EndRun, which destroys the run.
    const bool automatic = run_ && run_->automatic;
    // The window shows the run over before the box tells why.
    EndRun(QStringLiteral("Синхронизация не выполнена. ") + message);
    if (automatic) {
        TellQuietly(message);
    } else {
        ShowError(main_.Services().messages, this, error);
    }
}

void TSyncForm::TellQuietly(const QString& text) {
    const QString notice = QStringLiteral("Автоматическая синхронизация не удалась: ") + text;
    // Only the last notice is remembered. Failures A, A, B, A give three notices: the second A is
    // dropped, the last one is told again because B came between.
    if (notice != toldFailure_) {
        toldFailure_ = notice;
        emit QuietNotice(notice);
    }
}

// The common end of a run, good or bad. The run is gone before the controls are enabled and
// SyncEnded goes out, so a listener finds SyncRunning() false. The arguments are references and
// must not point into the run.
void TSyncForm::EndRun(const QString& result, const QStringList& details) {
    ResultText->setText(result);
    ResultDetails->clear();
    ResultDetails->addItems(details);
    run_.reset();
    SetRunning(false);
    emit SyncEnded();
}

void TSyncForm::SaveRunState() {
    WriteState(run_->state);
}

void TSyncForm::WriteState(const SyncState& state) {
    // After a problem with the state file the comparison is skipped and the file is written even
    // if the state looks unchanged, since written does not show what the file holds.
    if (run_ && !run_->stateProblem && state == run_->written) {
        return;
    }
    const Result<void> saved = SaveSyncState(StatePath(), state, main_.DatabaseFileKey());
    // A queued save may arrive when the run is over. The file is still written, but there is no
    // run left to note the result in.
    if (!run_) {
        return;
    }
    if (saved) {
        run_->written = state;
    } else {
        run_->stateSaveError = saved.Error();
    }
}

void TSyncForm::ShowProgress(const QString& step, int done, int total) {
    if (!run_) {
        return;
    }
    // With 3 of 12 done the label reads "step: 3 из 12" and the bar runs from 0 to 12.
    SyncStep->setText(total > 0 ? QStringLiteral("%1: %2 из %3").arg(step).arg(done).arg(total)
                                : step);
    // Without a total the bar only shows that the run goes on.
    SyncBar->setRange(0, total > 0 ? total : 0);
    SyncBar->setValue(total > 0 ? done : 0);
}

void TSyncForm::SetRunning(bool running) {
    for (QWidget* control : std::initializer_list<QWidget*>{
             ServerUrl, UserName, Password, SyncEvents, SyncTasks, SyncContacts, SyncButton}) {
        control->setEnabled(!running);
    }
    AutoSync->setEnabled(!running && store_ != Store::Unavailable);
    AutoInterval->setEnabled(!running && AutoSync->isChecked());
    // While the secret store is being asked there is no exchange to stop, so the button needs a
    // run as well. Callers therefore set or reset run_ before calling this.
    StopButton->setEnabled(running && run_ != nullptr);
    SyncBar->setVisible(running);
    SyncStep->setVisible(running);
    if (!running) {
        SyncStep->clear();
    }
}

}  // namespace plendra
