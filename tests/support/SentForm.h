#pragma once

// A multipart form as it leaves the program: posted to a capture on 127.0.0.1, then read back
// by a standard parser (python3's email package, tests/support/parse_form.py).
#include <QHttpMultiPart>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkProxy>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QProcess>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>

struct SentForm
{
    // File names a user can pick (each passes the picker's filter or keeps a plain extension)
    // that would add fields or headers if sent as they are, with the name the form must send.
    static void hostileFileNameRows()
    {
        QTest::addColumn<QString>("fileName");
        QTest::addColumn<QString>("sentName");
        QTest::newRow("quote") << "me\"; name=\"email\"; x=\".png" << "avatar.png";
        QTest::newRow("backslash") << "me\\\"; name=\"email\\.png" << "avatar.png";
        QTest::newRow("CR LF") << "me.png\"\r\nContent-Type: text\r\nX-Injected: 1\r\n\r\n.png" << "avatar.png";
        QTest::newRow("long") << QString(240, QLatin1Char('x')) + ".png" << "avatar.png";
        QTest::newRow("upper-case extension") << "Me.PNG" << "avatar.png";
        QTest::newRow("long extension") << "me." + QString(20, QLatin1Char('p')) << "avatar";
        QTest::newRow("control character in extension") << "me.p\tng" << "avatar";
        QTest::newRow("extension not plain") << "me.p\"ng" << "avatar";
        QTest::newRow("no extension") << "me" << "avatar";
    }

    QByteArray contentType;
    QByteArray body;

    // Posts the form (which the call takes over) and keeps what reached the capture.
    static SentForm post(QHttpMultiPart *multiPart)
    {
        SentForm form;
        QTcpServer server;
        if (!server.listen(QHostAddress::LocalHost, 0))
            return form;
        QByteArray raw;
        QObject::connect(&server, &QTcpServer::newConnection, [&] {
            QTcpSocket *socket = server.nextPendingConnection();
            QObject::connect(socket, &QTcpSocket::readyRead, [&raw, socket] {
                raw += socket->readAll();
                const int headerEnd = raw.indexOf("\r\n\r\n");
                if (headerEnd < 0)
                    return;
                const QRegularExpression lengthHeader(QStringLiteral("(?i)content-length: *(\\d+)"));
                const auto match = lengthHeader.match(QString::fromLatin1(raw.left(headerEnd)));
                if (match.hasMatch() && raw.size() - headerEnd - 4 >= match.captured(1).toInt())
                    socket->write("HTTP/1.1 200 OK\r\nContent-Length: 0\r\nConnection: close\r\n\r\n");
            });
        });
        QNetworkAccessManager manager;
        manager.setProxy(QNetworkProxy::NoProxy); // the capture must see the request itself
        QNetworkRequest request(QUrl(QStringLiteral("http://127.0.0.1:%1/form").arg(server.serverPort())));
        QNetworkReply *reply = manager.post(request, multiPart);
        multiPart->setParent(reply);
        QSignalSpy finished(reply, &QNetworkReply::finished);
        finished.wait(5000);
        delete reply;
        const int headerEnd = raw.indexOf("\r\n\r\n");
        const auto type = QRegularExpression(QStringLiteral("(?im)^content-type: *([^\\r\\n]*)"))
                              .match(QString::fromLatin1(raw.left(headerEnd)));
        form.contentType = type.captured(1).toLatin1();
        form.body = raw.mid(headerEnd + 4);
        return form;
    }

    // The parts as the standard parser reads them: objects with "name", "filename", "params"
    // (the disposition's parameters as [key, value] pairs), "headers" (lower-case names) and
    // "body_hex". Empty when the parser could not run.
    QJsonArray parts() const
    {
        QProcess parser;
        // Debian's interpreter, as the local service and the MIDI checks run it: a python3 found
        // first on PATH may be a version manager's shim, a dozen processes at every call.
        parser.start(
            QStringLiteral("/usr/bin/python3"),
            {QStringLiteral(KY_SOURCE_DIR "/tests/support/parse_form.py"), QString::fromLatin1(contentType)});
        if (!parser.waitForStarted(10000))
            return QJsonArray();
        parser.write(body);
        parser.closeWriteChannel();
        if (!parser.waitForFinished(30000) || parser.exitCode() != 0)
            return QJsonArray();
        const QJsonObject result = QJsonDocument::fromJson(parser.readAllStandardOutput()).object();
        return result.value(QStringLiteral("defects")).toInt() == 0
                   ? result.value(QStringLiteral("parts")).toArray()
                   : QJsonArray();
    }
};
