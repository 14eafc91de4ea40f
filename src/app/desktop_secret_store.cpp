#include "app/services_real.h"

#include <qt6keychain/keychain.h>

#include <QPointer>

#include <utility>

namespace plendra {

namespace {

// The name the program's secrets go under in the store.
const QString kService = QStringLiteral("Plendra");

SecretStore::Answer AnswerOf(const QKeychain::Job& job) {
    switch (job.error()) {
        case QKeychain::NoError:
            return {SecretStore::Outcome::Found, {}, {}};
        case QKeychain::EntryNotFound:
            return {SecretStore::Outcome::Missing, {}, {}};
        case QKeychain::NoBackendAvailable:
        case QKeychain::NotImplemented:
        // Without a session bus or a Secret Service on it, the store cannot be reached.
        case QKeychain::OtherError:
            return {SecretStore::Outcome::Unavailable, {}, job.errorString()};
        case QKeychain::AccessDeniedByUser:
        case QKeychain::AccessDenied:
        case QKeychain::CouldNotDeleteEntry:
            break;
    }
    return {SecretStore::Outcome::Failed, {}, job.errorString()};
}

// Starts job and hands its answer to done, while context lives.
template <typename Job>
void Start(Job* job, QObject* context, const QString& key, SecretStore::Done done,
           bool withSecret) {
    job->setAutoDelete(true);
    // Never a file in the clear where no store runs.
    job->setInsecureFallback(false);
    job->setKey(key);
    QObject::connect(job, &QKeychain::Job::finished, context,
                     [done = std::move(done), withSecret](QKeychain::Job* finished) {
                         SecretStore::Answer answer = AnswerOf(*finished);
                         if (withSecret && answer.outcome == SecretStore::Outcome::Found) {
                             answer.secret =
                                 static_cast<QKeychain::ReadPasswordJob*>(finished)->textData();
                         }
                         done(answer);
                     });
    job->start();
}

}  // namespace

void DesktopSecretStore::Read(QObject* context, const QString& key, Done done) {
    Start(new QKeychain::ReadPasswordJob(kService), context, key, std::move(done), true);
}

void DesktopSecretStore::Write(QObject* context, const QString& key, const QString& secret,
                               Done done) {
    auto* job = new QKeychain::WritePasswordJob(kService);
    job->setTextData(secret);
    Start(job, context, key, std::move(done), false);
}

}  // namespace plendra
