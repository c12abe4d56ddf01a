#pragma once

#include <QQmlNetworkAccessManagerFactory>
#include <QString>
#include <QUrl>

#include <functional>

// The QML engine's only way out: what the interface loads by address (the pictures of the
// va-reze descriptions, which are rich text from the web, and every other image) comes from the
// program's resources, its data folder or the web service's own address. Any other address is
// refused before a connection is made, so a description cannot make the program contact a host
// of its choosing. A picture the web service sends (an avatar, a description's picture) reaches
// the engine only when it declares no more than KyPictureCheck::MaxSide pixels a side.
class KyQmlNetworkFilter : public QQmlNetworkAccessManagerFactory
{
public:
    // serviceBase: the web service's base address, read at each request (the server mode is set
    // at start).
    KyQmlNetworkFilter(const QString &dataFolder, std::function<QUrl()> serviceBase);

    // Called by the engine on the threads that load (images load on a thread of their own).
    QNetworkAccessManager *create(QObject *parent) override;

    bool allows(const QUrl &url) const;

private:
    QString m_dataFolder;
    std::function<QUrl()> m_serviceBase;
};
