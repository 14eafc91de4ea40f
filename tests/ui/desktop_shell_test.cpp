// What reaches the desktop's opener: every scheme the opener could be asked for is caught by a
// handler here, so a refused address shows as one that never arrived.

#include "app/services_real.h"
#include "support/test_environment.h"

#include <QDesktopServices>
#include <QFile>
#include <QGuiApplication>
#include <QTemporaryDir>
#include <QUrl>
#include <QtTest>

using namespace plendra;

// QDesktopServices finds the handler by the name of its slot and passes it a QUrl, so Catch must
// stay a slot with that one parameter, and its name must match the text given to setUrlHandler.
class UrlCatcher : public QObject {
    Q_OBJECT
  public slots:
    void Catch(const QUrl& url) { caught << url.toString(); }

  public:
    QStringList caught;
};

class DesktopShellTest : public QObject {
    Q_OBJECT

    UrlCatcher catcher_;
    // Covers every scheme used in the address tables below. A row with a new scheme needs an entry
    // here as well, or its address would go to the real desktop.
    const QStringList schemes_{"http", "https",  "shttp", "ftp",        "ed2k",
                               "news", "mailto", "file",  "javascript", "smb"};

  private slots:
    void initTestCase() {
        for (const QString& scheme : schemes_) {
            QDesktopServices::setUrlHandler(scheme, &catcher_, "Catch");
        }
    }
    void cleanupTestCase() {
        for (const QString& scheme : schemes_) {
            // The handlers point at a member of this object, so they are taken back before it
            // goes.
            QDesktopServices::unsetUrlHandler(scheme);
        }
    }
    // Runs before each data row, so a count of 1 belongs to that row alone.
    void init() { catcher_.caught.clear(); }

    void addressesWithALinkPrefixReachTheOpener_data() {
        QTest::addColumn<QString>("address");
        // The last row is in capitals: the prefix is matched without regard to case, and QUrl
        // lowers the scheme, so the "http" handler catches it.
        for (const char* address :
             {"http://example.org/", "https://example.org/a", "shttp://example.org",
              "ftp://files.example.org/x", "ed2k://server.example/file", "news://news.example/g",
              "mailto:anna@example.org", "HTTP://EXAMPLE.ORG/"}) {
            QTest::newRow(address) << address;
        }
    }
    void addressesWithALinkPrefixReachTheOpener() {
        QFETCH(QString, address);
        QVERIFY(DesktopShell::OpenAddress(address));
        QCOMPARE(catcher_.caught.size(), 1);
    }

    void localFilesAndOtherSchemesNeverDo_data() {
        QTest::addColumn<QString>("address");
        // Besides foreign schemes these are a bare path, a bare file name, an empty text and a
        // prefix with nothing after it.
        for (const char* address : {"/bin/sh", "evil.desktop", "file:///etc/shadow",
                                    "javascript:alert(1)", "smb://host/share", "", "http://"}) {
            QTest::newRow(address) << address;
        }
    }
    void localFilesAndOtherSchemesNeverDo() {
        QFETCH(QString, address);
        if (address == QLatin1String("evil.desktop")) {
            // An existing file of that name in the current directory, as an attacker would
            // leave it.
            QFile file(address);
            QVERIFY(file.open(QIODevice::WriteOnly));
        }
        QVERIFY(!DesktopShell::OpenAddress(address));
        QVERIFY(catcher_.caught.isEmpty());
        QFile::remove(QStringLiteral("evil.desktop"));
    }

    void theProgramsOwnFilesOpenAsLocalFiles() {
        QTemporaryDir folder;
        const QString help = folder.filePath(QStringLiteral("index.html"));
        QFile file(help);
        QVERIFY(file.open(QIODevice::WriteOnly));
        // The file need only exist; its content plays no part.
        file.close();
        QVERIFY(DesktopShell::OpenLocalFile(help));
        // The same "file" scheme that OpenAddress refuses does arrive through OpenLocalFile, which
        // in turn refuses a path where no file exists.
        QCOMPARE(catcher_.caught, QStringList{QUrl::fromLocalFile(help).toString()});
        QVERIFY(!DesktopShell::OpenLocalFile(folder.filePath(QStringLiteral("absent.html"))));
    }
};

PLENDRA_TEST_MAIN(DesktopShellTest)
#include "desktop_shell_test.moc"
