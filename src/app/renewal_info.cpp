/*
 * Downloads one HTML page whenever the window is shown by the program and displays it, or a
 * failure text. showEvent starts Fetch, which puts up a loading text and sends the request; the
 * finished signal leads to ShowPage. pending_ marks the newest request, so a late answer to an
 * older one is dropped.
 */
#include "app/renewal_info.h"

#include "app/program_identity.h"
#include "widgets/window_placement.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QShowEvent>
#include <QStringDecoder>
#include <QTextBrowser>
#include <QVBoxLayout>

namespace plendra {

namespace {

constexpr char kPageName[] = "renewal_tavimo.html";
constexpr int kTransferTimeoutMs = 15000;

}  // namespace

QUrl TForm20::DefaultSite() {
    return QUrl(QString::fromUtf8(kMakerSite));
}

// The page name replaces whatever follows the last slash of site: "/news/" gives
// "/news/renewal_tavimo.html", but "/news" gives "/renewal_tavimo.html".
TForm20::TForm20(const Services& services, const QUrl& site)
    : QWidget(nullptr, kSmallWindowFlags),
      services_(services),
      page_(site.resolved(QUrl(QString::fromUtf8(kPageName)))),
      browser_(new QTextBrowser(this)),
      network_(new QNetworkAccessManager(this)) {
    setObjectName(QStringLiteral("Form20"));
    setWindowTitle(QStringLiteral("Информация об обновлениях"));
    setFixedSize(640, 480);

    browser_->setObjectName(QStringLiteral("mainbrows"));
    browser_->setOpenLinks(false);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(browser_);
    CloseOnEscape(*this);

    connect(browser_, &QTextBrowser::anchorClicked, this,
            [this](const QUrl& link) { services_.shell.Open(page_.resolved(link).toString()); });
}

void TForm20::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // Spontaneous shows come from the window system, such as restoring a minimized window, and
    // must not fetch again.
    if (!event->spontaneous()) {
        CentreOnScreen(*this);
        Fetch();
    }
}

void TForm20::Fetch() {
    // abort() can run ShowPage for the old reply before returning, so the loading text is set
    // afterwards and replaces its failure text.
    if (pending_) {
        pending_->abort();
    }
    browser_->setPlainText(QStringLiteral("Загрузка страницы..."));
    QNetworkRequest request(page_);
    request.setTransferTimeout(kTransferTimeoutMs);
    QNetworkReply* reply = network_->get(request);
    pending_ = reply;
    connect(reply, &QNetworkReply::finished, this, [this, reply] { ShowPage(reply); });
}

void TForm20::ShowPage(QNetworkReply* reply) {
    // Deletion is deferred because this runs inside the reply's own signal; the data stays
    // readable until control returns to the event loop.
    reply->deleteLater();
    if (reply != pending_) {
        return;  // a later show asked again
    }
    if (reply->error() != QNetworkReply::NoError) {
        browser_->setPlainText(
            QStringLiteral("Не удалось загрузить страницу с информацией об обновлениях."));
        return;
    }
    const QByteArray html = reply->readAll();
    QStringDecoder decoder = QStringDecoder::decoderForHtml(html);
    browser_->setHtml(decoder.isValid() ? decoder.decode(html) : QString::fromUtf8(html));
}

}  // namespace plendra
