#pragma once

// A listener on 127.0.0.1 that records the path of every HTTP request it receives and answers
// 404, or what the given function answers for the path (a whole HTTP response). Views must not
// contact a listener that answers nothing: a view that shows a name holding <img src="http://...">
// as markup would. Published to QML as "listenerPort" and "listenerRequests" (a list model of
// the paths, read with rowCount() and data(index(row, 0))).
#include <QQmlContext>
#include <QStringListModel>
#include <QTcpServer>
#include <QTcpSocket>

#include <functional>

class RequestListener
{
public:
    using Answer = std::function<QByteArray(const QString &path)>;

    explicit RequestListener(Answer answer = {})
        : m_answer(std::move(answer))
    {
        m_server.listen(QHostAddress::LocalHost, 0);
        QObject::connect(&m_server, &QTcpServer::newConnection, &m_server, [this] {
            while (QTcpSocket *socket = m_server.nextPendingConnection()) {
                QObject::connect(socket, &QTcpSocket::readyRead, socket, [this, socket] {
                    if (!socket->canReadLine())
                        return;
                    const QString path = QString::fromLatin1(socket->readLine().split(' ').value(1));
                    const int row = m_paths.rowCount();
                    m_paths.insertRows(row, 1);
                    m_paths.setData(m_paths.index(row), path);
                    socket->write(m_answer ? m_answer(path) : notFound());
                    socket->disconnectFromHost();
                });
                QObject::connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
            }
        });
    }

    static QByteArray notFound()
    {
        return "HTTP/1.1 404 Not Found\r\nContent-Length: 0\r\nConnection: close\r\n\r\n";
    }

    quint16 port() const { return m_server.serverPort(); }
    QStringList paths() const { return m_paths.stringList(); }
    void publish(QQmlContext *context)
    {
        context->setContextProperty(QStringLiteral("listenerPort"), int(port()));
        context->setContextProperty(QStringLiteral("listenerRequests"), &m_paths);
    }

private:
    Answer m_answer;
    QTcpServer m_server;
    QStringListModel m_paths;
};
