#pragma once

#include "widgets/services.h"

#include <QPointer>
#include <QUrl>
#include <QWidget>

class QNetworkAccessManager;
class QNetworkReply;
class QTextBrowser;

namespace plendra {

// "Информация об обновлениях": the maker's page about new releases, fetched each time the
// window is shown and displayed as plain HTML (no script runs); its links open through the
// desktop shell.
class TForm20 : public QWidget {
    Q_OBJECT
  public:
    // site: the root the page "renewal_tavimo.html" is fetched from; the maker's site in the
    // program.
    explicit TForm20(const Services& services, const QUrl& site = DefaultSite());

    static QUrl DefaultSite();

  protected:
    void showEvent(QShowEvent* event) override;

  private:
    void Fetch();
    void ShowPage(QNetworkReply* reply);

    const Services& services_;
    const QUrl page_;
    QTextBrowser* browser_;
    QNetworkAccessManager* network_;
    QPointer<QNetworkReply> pending_;
};

}  // namespace plendra
