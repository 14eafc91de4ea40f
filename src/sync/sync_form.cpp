/*
 * Builds the synchronisation window, carries the account and settings between its controls and the
 * state file, and follows whether the desktop's password store can be used. Opening the window
 * loads the file into the controls and hiding it writes them back if they differ; neither happens
 * while a run goes. The store's answer comes through a callback into store_, which together with
 * stored_ decides whether the timer for automatic runs goes. After a login that knowledge is
 * reset, the saved settings are shown, and an automatic run starts at once if they ask for one.
 */
#include "sync/sync_form.h"

#include "storage/secrets.h"
#include "sync/dav_url.h"
#include "sync/sync_service.h"
#include "widgets/dialog_keys.h"
#include "widgets/field_input.h"
#include "widgets/main_context.h"
#include "widgets/show_error.h"
#include "widgets/tick_control.h"
#include "widgets/typed_password.h"
#include "widgets/window_placement.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHideEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QShowEvent>
#include <QSpinBox>
#include <QTimer>
#include <QVBoxLayout>

namespace plendra {

namespace {

// QTimer takes its interval in milliseconds as an int, so an interval of 15 minutes becomes
// 900000; the product fits up to 35791 minutes.
constexpr int kMinutesMs = 60 * 1000;

QLabel* FieldLabel(const QString& text, QWidget* field, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    label->setBuddy(field);
    return label;
}

QCheckBox* KindBox(const char* name, const QString& text, QWidget* parent) {
    auto* box = new QCheckBox(text, parent);
    box->setObjectName(QString::fromLatin1(name));
    return box;
}

}  // namespace

// The form has no parent widget, so its owner must delete it; the controls are its children and Qt
// deletes them with it.
TSyncForm::TSyncForm(MainContext& main, DatabaseChanges& changes, TickControl& tick,
                     SyncService& engine)
    : QWidget(nullptr, kSmallWindowFlags),
      main_(main),
      changes_(changes),
      tick_(tick),
      engine_(&engine),
      ServerUrl(new QLineEdit(this)),
      UserName(new QLineEdit(this)),
      Password(new QLineEdit(this)),
      PasswordNote(new QLabel(this)),
      SyncEvents(KindBox("SyncEvents", QStringLiteral("Записи календаря"), this)),
      SyncTasks(KindBox("SyncTasks", QStringLiteral("Дела"), this)),
      SyncContacts(KindBox("SyncContacts", QStringLiteral("Контакты"), this)),
      AutoSync(new QCheckBox(QStringLiteral("Синхронизировать автоматически после входа и каждые"),
                             this)),
      AutoInterval(new QSpinBox(this)),
      SyncButton(new QPushButton(QStringLiteral("Синхронизировать"), this)),
      StopButton(new QPushButton(QStringLiteral("Остановить"), this)),
      SyncStep(new QLabel(this)),
      SyncBar(new QProgressBar(this)),
      ResultText(new QLabel(QStringLiteral("Синхронизация ещё не выполнялась."), this)),
      ResultDetails(new QListWidget(this)),
      CloseButton(new QPushButton(QStringLiteral("Закрыть"), this)),
      AutoSyncTimer(new QTimer(this)) {
    setObjectName(QStringLiteral("SyncForm"));
    setWindowTitle(QStringLiteral("Синхронизация"));

    ServerUrl->setObjectName(QStringLiteral("ServerUrl"));
    ServerUrl->setPlaceholderText(QStringLiteral("https://сервер/"));
    UserName->setObjectName(QStringLiteral("UserName"));
    Password->setObjectName(QStringLiteral("Password"));
    Password->setEchoMode(QLineEdit::Password);
    ShowTypedAsStars(*Password);
    // These two fields make up the key the password is stored under, so a finished edit of either
    // asks the store again. editingFinished comes on Enter or loss of focus, not with each
    // keystroke. The password is no part of the key and is left out.
    for (QLineEdit* field : {ServerUrl, UserName}) {
        HoldWholeTexts(field);
        connect(field, &QLineEdit::editingFinished, this, &TSyncForm::CheckSecretStore);
    }
    PasswordNote->setObjectName(QStringLiteral("PasswordNote"));
    PasswordNote->setWordWrap(true);
    AutoSync->setObjectName(QStringLiteral("AutoSync"));
    AutoInterval->setObjectName(QStringLiteral("AutoInterval"));
    AutoInterval->setRange(kMinSyncInterval, kMaxSyncInterval);
    AutoInterval->setSuffix(QStringLiteral(" мин."));
    // Covers only changes of the box: toggled is not emitted when setChecked sets the value it
    // already has.
    connect(AutoSync, &QCheckBox::toggled, AutoInterval, &QWidget::setEnabled);
    SyncButton->setObjectName(QStringLiteral("SyncButton"));
    StopButton->setObjectName(QStringLiteral("StopButton"));
    SyncStep->setObjectName(QStringLiteral("SyncStep"));
    SyncBar->setObjectName(QStringLiteral("SyncBar"));
    SyncBar->setTextVisible(false);
    ResultText->setObjectName(QStringLiteral("ResultText"));
    ResultText->setWordWrap(true);
    ResultText->setTextInteractionFlags(Qt::TextSelectableByMouse);
    ResultDetails->setObjectName(QStringLiteral("ResultDetails"));
    CloseButton->setObjectName(QStringLiteral("CloseButton"));
    AutoSyncTimer->setObjectName(QStringLiteral("AutoSyncTimer"));

    auto* account = new QGroupBox(QStringLiteral("Учётная запись"), this);
    auto* fields = new QGridLayout(account);
    fields->addWidget(FieldLabel(QStringLiteral("Адрес сервера:"), ServerUrl, account), 0, 0);
    fields->addWidget(ServerUrl, 0, 1);
    fields->addWidget(FieldLabel(QStringLiteral("Имя пользователя:"), UserName, account), 1, 0);
    fields->addWidget(UserName, 1, 1);
    fields->addWidget(FieldLabel(QStringLiteral("Пароль:"), Password, account), 2, 0);
    fields->addWidget(Password, 2, 1);
    fields->addWidget(PasswordNote, 3, 1);

    auto* kinds = new QGroupBox(QStringLiteral("Что синхронизировать"), this);
    auto* kindBoxes = new QHBoxLayout(kinds);
    for (QCheckBox* box : {SyncEvents, SyncTasks, SyncContacts}) {
        box->setParent(kinds);
        kindBoxes->addWidget(box);
    }
    kindBoxes->addStretch();

    auto* automatic = new QHBoxLayout;
    automatic->addWidget(AutoSync);
    automatic->addWidget(AutoInterval);
    automatic->addStretch();

    // The bar takes the row's room while a run goes; otherwise the buttons keep their size.
    auto* run = new QHBoxLayout;
    run->addWidget(SyncButton);
    run->addWidget(StopButton);
    run->addWidget(SyncBar, 1);
    run->addStretch(0);
    auto* result = new QGroupBox(QStringLiteral("Последний результат"), this);
    auto* resultLayout = new QVBoxLayout(result);
    resultLayout->addWidget(ResultText);
    resultLayout->addWidget(ResultDetails);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(CloseButton);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(account);
    layout->addWidget(kinds);
    layout->addLayout(automatic);
    layout->addLayout(run);
    layout->addWidget(SyncStep);
    layout->addWidget(result, 1);
    layout->addLayout(buttons);
    resize(560, 520);
    // Comes after the layouts are filled, so that the hint counts all of them. Where the hint
    // exceeds 560 by 520, the window grows to it.
    setMinimumSize(sizeHint());

    connect(SyncButton, &QPushButton::clicked, this, &TSyncForm::SyncNow);
    // Asks for the stop and says so at once; the end of the run is reported separately, through
    // the Finished signal.
    connect(StopButton, &QPushButton::clicked, this, [this] {
        exchange_.Stop();
        SyncStep->setText(QStringLiteral("Остановка после текущего запроса…"));
    });
    connect(CloseButton, &QPushButton::clicked, this, &QWidget::close);
    connect(AutoSyncTimer, &QTimer::timeout, this, &TSyncForm::SyncAutomatically);
    connect(&exchange_, &ExchangeThread::Progressed, this, &TSyncForm::ShowProgress);
    connect(&exchange_, &ExchangeThread::Finished, this, &TSyncForm::ExchangeEnded);
    SetDialogKeys(*this, SyncButton, CloseButton);
    SetRunning(false);
}

void TSyncForm::OpenWindow() {
    show();
    raise();
    activateWindow();
}

void TSyncForm::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // Spontaneous events come from the window system, as when a minimised window is restored.
    // Loading the settings then would overwrite what the user has typed but not yet saved.
    if (event->spontaneous()) {
        return;
    }
    CentreOnScreen(*this);
    if (!SyncRunning()) {
        ShowSettings(LoadSyncState(StatePath(), main_.DatabaseFileKey()).state);
    }
    // Must follow ShowSettings, since the key asked for is built from the address and user name in
    // the controls.
    CheckSecretStore();
}

void TSyncForm::hideEvent(QHideEvent* event) {
    QWidget::hideEvent(event);
    if (event->spontaneous()) {
        return;
    }
    // The typed password goes whenever the program hides the window, even during a run.
    // SaveSettings does not need it: it saves the account and settings only.
    WipePasswordField(*Password);
    if (!SyncRunning()) {
        SaveSettings();
    }
}

// Worked out anew at each call, so the state file follows the database that is open at the moment.
std::filesystem::path TSyncForm::StatePath() const {
    return SyncStatePath(main_.DatabaseFile());
}

// Trimmed so that a stray space does not make a different account, for which SaveSettings would
// drop the collections.
SyncAccount TSyncForm::AccountOfControls() const {
    return {ServerUrl->text().trimmed().toStdString(), UserName->text().trimmed().toStdString()};
}

SyncSettings TSyncForm::SettingsOfControls() const {
    SyncSettings settings;
    settings.kinds = {.events = SyncEvents->isChecked(),
                      .tasks = SyncTasks->isChecked(),
                      .contacts = SyncContacts->isChecked()};
    // Without a store the box is off but the wish stays, for a desktop that has one.
    settings.automatic = store_ == Store::Unavailable ? stored_.automatic : AutoSync->isChecked();
    settings.interval_minutes = AutoInterval->value();
    return settings;
}

void TSyncForm::ShowSettings(const SyncState& state) {
    ServerUrl->setText(QString::fromStdString(state.account.server_url));
    UserName->setText(QString::fromStdString(state.account.user));
    SyncEvents->setChecked(state.settings.kinds.events);
    SyncTasks->setChecked(state.settings.kinds.tasks);
    SyncContacts->setChecked(state.settings.kinds.contacts);
    // ApplyTimer works from this copy and not from the controls, so a box ticked or an interval
    // changed in the window moves the timer only after SaveSettings.
    stored_ = state.settings;
    AutoSync->setChecked(state.settings.automatic && store_ != Store::Unavailable);
    // Set by hand because toggled stays silent when the box already had this value, as when an
    // unticked box is shown unticked again.
    AutoInterval->setEnabled(AutoSync->isChecked());
    // The spin box clamps to its range, so an interval outside it is shown as the nearest bound,
    // and that bound is what SaveSettings would write.
    AutoInterval->setValue(state.settings.interval_minutes);
}

void TSyncForm::SaveSettings() {
    // Read afresh so that the rest of the state, the collections above all, survives: only the
    // account and settings are replaced from the controls.
    LoadedSyncState loaded = LoadSyncState(StatePath(), main_.DatabaseFileKey());
    SyncState state = std::move(loaded.state);
    const SyncAccount account = AccountOfControls();
    const SyncSettings settings = SettingsOfControls();
    // Equal values write nothing and leave the timer's count alone. A problem met in loading
    // forces the write even when the values agree.
    if (!loaded.problem && state.account == account && state.settings == settings) {
        return;
    }
    if (state.account != account) {
        // What the state knew of the collections belongs to the other account.
        state.collections.clear();
        state.account = account;
    }
    state.settings = settings;
    stored_ = settings;
    // A failed save is shown to the user, but stored_ already holds the new settings, so the timer
    // follows them until settings are loaded again.
    if (const Result<void> saved = SaveSyncState(StatePath(), state, main_.DatabaseFileKey());
        !saved) {
        ShowError(main_.Services().messages, this, saved.Error());
    }
    ApplyTimer();
}

// Store::Unknown and a failed read do not hold the timer back, only Unavailable does. Starting a
// timer that already runs begins its wait anew, so a new interval counts in full from this call.
void TSyncForm::ApplyTimer() {
    if (stored_.automatic && store_ != Store::Unavailable) {
        AutoSyncTimer->start(stored_.interval_minutes * kMinutesMs);
    } else {
        AutoSyncTimer->stop();
    }
}

QString TSyncForm::SecretKey(const SyncAccount& account) {
    // A server address holds no "@" (ParseServerUrl refuses a user inside it): the last one
    // parts the two.
    return QString::fromStdString(account.user + "@" + account.server_url);
}

void TSyncForm::CheckSecretStore() {
    // Whether a store runs shows with any key, an account not filled in yet too.
    main_.Services().secrets.Read(
        this, SecretKey(AccountOfControls()), [this](SecretStore::Answer& answer) {
            // Only the outcome matters here, so the password is wiped before anything else is done
            // with the answer. The size counts QChars of two bytes: eight characters are 16 bytes
            // to wipe.
            WipeSecret(answer.secret.data(), std::size_t(answer.secret.size()) * sizeof(QChar));
            ShowStore(answer.outcome, answer.error);
        });
}

// Sets the note, the password field's hint and the automatic box for the store's answer, then lets
// ApplyTimer act on the new store_. The hint is visible only while the password field is empty.
void TSyncForm::ShowStore(SecretStore::Outcome outcome, const QString& error) {
    switch (outcome) {
        case SecretStore::Outcome::Found:
            store_ = Store::Available;
            PasswordNote->setText(
                QStringLiteral("Пароль хранится в хранилище паролей рабочего стола."));
            Password->setPlaceholderText(QStringLiteral("сохранён"));
            break;
        case SecretStore::Outcome::Missing:
            store_ = Store::Available;
            PasswordNote->setText(QStringLiteral(
                "Пароль будет сохранён в хранилище паролей рабочего стола после первой удачной "
                "синхронизации; в файлы программы он не записывается."));
            Password->setPlaceholderText({});
            break;
        case SecretStore::Outcome::Unavailable:
            store_ = Store::Unavailable;
            PasswordNote->setText(QStringLiteral(
                "Хранилище паролей рабочего стола не запущено, а в файлах программы пароль не "
                "хранится: он спрашивается при каждой синхронизации, и автоматическая "
                "синхронизация выключена."));
            Password->setPlaceholderText({});
            break;
        case SecretStore::Outcome::Failed:
            // Leaves store_ as it was: one failed read neither turns automatic runs off nor lifts
            // an Unavailable found earlier.
            PasswordNote->setText(
                QStringLiteral("Хранилище паролей рабочего стола не выдало пароль (%1): он "
                               "спрашивается при синхронизации.")
                    .arg(error));
            Password->setPlaceholderText({});
            break;
    }
    AutoSync->setEnabled(store_ != Store::Unavailable && !SyncRunning());
    if (store_ == Store::Unavailable) {
        // Unticking a ticked box emits toggled, which disables the interval field as well.
        AutoSync->setChecked(false);
    }
    ApplyTimer();
}

// Gives the first problem found, or an empty string when the account can be used. The empty
// address is tested before parsing so that it gets a message of its own.
QString TSyncForm::AccountProblem() const {
    const SyncAccount account = AccountOfControls();
    if (account.server_url.empty()) {
        return QStringLiteral("Не указан адрес сервера.");
    }
    if (const Result<DavUrl> url = ParseServerUrl(account.server_url); !url) {
        return QString::fromStdString(url.Error().message);
    }
    if (account.user.empty()) {
        return QStringLiteral("Не указано имя пользователя.");
    }
    return {};
}

void TSyncForm::StartAfterLogin() {
    // Must come before ShowSettings and ApplyTimer: an Unavailable left from before would untick
    // the box and stop the timer, though the store has not been asked again.
    store_ = Store::Unknown;
    toldFailure_.clear();
    const SyncState state = LoadSyncState(StatePath(), main_.DatabaseFileKey()).state;
    ShowSettings(state);
    ApplyTimer();
    // The timer first fires after a whole interval, so the run due after login is started here.
    // The test reads the saved setting, not the box.
    if (state.settings.automatic) {
        SyncAutomatically();
    }
}

}  // namespace plendra
