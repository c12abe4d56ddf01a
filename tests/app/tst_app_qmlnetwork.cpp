// The QML engine's network filter: which addresses the interface may load, and a rich text
// whose pictures point elsewhere contacting nobody (two local listeners, one standing for the
// web service).
#include "../support/KyMemory.h"
#include "../support/LogRecorder.h"
#include "../support/RequestListener.h"
#include "KyQmlNetworkFilter.h"
#include "KyReplyLimits.h"
#include "LocalService.h"

#include <QJsonObject>
#include <QNetworkReply>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickView>
#include <QTemporaryDir>
#include <QtTest>
#include <memory>

// Checks the filter at three depths: its verdict on single addresses, the requests a real QML
// scene sends through it, and the limit put on answers fetched with the network manager it
// creates. In the scene tests the filter is installed as the engine's network access manager
// factory before any QML is set, so Image items and pictures inside rich text both go through it.
// The tests share no objects: each makes its own filter from a folder and a function that returns
// the service's address.
class TestQmlNetwork : public QObject
{
    Q_OBJECT

private slots:
    void allows_data()
    {
        // Each row is an address and the verdict expected when the data folder is /data/app and
        // the web service is service.example over https.
        QTest::addColumn<QString>("url");
        QTest::addColumn<bool>("allowed");
        QTest::newRow("resource") << "qrc:/img/world/Star.svg" << true;
        QTest::newRow("inline data") << "data:image/png;base64,AAAA" << true;
        QTest::newRow("data folder") << "file:///data/app/data/assets/a.svg" << true;
        // /data/app/../etc/a.svg starts with the folder's text but resolves to /data/etc/a.svg, so
        // comparing the raw text would let it through.
        QTest::newRow("data folder left by ..") << "file:///data/app/../etc/a.svg" << false;
        // /data/app2 also begins with the characters of /data/app: the match has to end at a path
        // separator.
        QTest::newRow("folder next to it") << "file:///data/app2/a.svg" << false;
        QTest::newRow("other file") << "file:///etc/a.png" << false;
        QTest::newRow("file on a host") << "file://host/share/a.png" << false;
        QTest::newRow("service") << "https://service.example/avatars/a.png" << true;
        // 443 is the default port of https and host names ignore case, so this is the same origin
        // as in the row above.
        QTest::newRow("service, explicit port") << "https://SERVICE.example:443/a.png" << true;
        QTest::newRow("service over http") << "http://service.example/a.png" << false;
        QTest::newRow("service, other port") << "https://service.example:8443/a.png" << false;
        QTest::newRow("other host") << "https://tracker.example/a.png" << false;
        // The service's name is only the beginning of this host, so a prefix comparison would take
        // another domain for the service.
        QTest::newRow("service as a sub-domain") << "https://service.example.tracker.example/a.png" << false;
        QTest::newRow("ftp") << "ftp://service.example/a.png" << false;
    }
    void allows()
    {
        QFETCH(QString, url);
        QFETCH(bool, allowed);
        const KyQmlNetworkFilter filter(QStringLiteral("/data/app"),
                                        [] { return QUrl(QStringLiteral("https://service.example/")); });
        QCOMPARE(filter.allows(QUrl(url)), allowed);
    }

    // A va-reze description's pictures: only the web service's are fetched.
    void richTextPictures()
    {
        RequestListener service;
        RequestListener elsewhere;
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        // Declared before the view: locals are destroyed in reverse order, so the engine that uses
        // the filter as its factory goes first.
        KyQmlNetworkFilter filter(dir.path(), [&service] {
            return QUrl(QStringLiteral("http://127.0.0.1:%1/").arg(service.port()));
        });
        QQuickView view;
        // Has to come before setSource(), so that the managers the engine creates for the scene
        // come from the filter.
        view.engine()->setNetworkAccessManagerFactory(&filter);
        QFile qml(dir.filePath(QStringLiteral("Description.qml")));
        QVERIFY(qml.open(QIODevice::WriteOnly));
        qml.write(QStringLiteral("import QtQuick 2.15\n"
                                 "Text { width: 200; height: 200; textFormat: Text.RichText; text: '"
                                 "<p>Played <img src=\"http://127.0.0.1:%1/tracker.png\"> with "
                                 "<img src=\"http://localhost:%2/other.png\"> and "
                                 "<img src=\"http://127.0.0.1:%2/service.png\"></p>' }\n")
                      .arg(elsewhere.port())
                      .arg(service.port())
                      .toUtf8());
        qml.close();
        view.setSource(QUrl::fromLocalFile(qml.fileName()));
        QCOMPARE(view.status(), QQuickView::Ready);
        view.show();
        // The exact list checks two things: /service.png was requested and /other.png was not. It
        // also proves that the text's pictures were being loaded, without which the empty list of
        // `elsewhere` would mean nothing.
        QTRY_COMPARE_WITH_TIMEOUT(service.paths(), QStringList{QStringLiteral("/service.png")}, 10000);
        QCOMPARE(elsewhere.paths(), QStringList());
    }

    // A picture of the web service declaring more pixels than a window can use, shown as an
    // avatar (read at a size of its own) or in a description (read at the size it declares), is
    // refused before the engine decodes it, and named in the log; a small one shows.
    void servicePicturesChecked()
    {
        LocalService service;
        QVERIFY(service.isRunning());
        // Has the local service offer a square PNG of `side` pixels and returns its full address
        // as text, ready for a QML source.
        const auto publish = [&service](const QString &name, int side) {
            service.control(
                QStringLiteral("world_asset"),
                QJsonObject{{"path", name},
                            {"png", QJsonObject{{"width", side}, {"height", side}, {"fill", "zero"}}}});
            return service.url(QStringLiteral("storage/world_data/assets/") + name).toString();
        };
        // 16384 x 16384 at 4 bytes a pixel would be 1024 MB decoded, far above the 300 MB this
        // test accepts.
        const QString huge = publish(QStringLiteral("huge.png"), 16384);
        const QString small = publish(QStringLiteral("small.png"), 64);
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        KyQmlNetworkFilter filter(dir.path(), [&service] { return service.baseUrl(); });
        QQuickView view;
        view.engine()->setNetworkAccessManagerFactory(&filter);
        QFile qml(dir.filePath(QStringLiteral("Pictures.qml")));
        QVERIFY(qml.open(QIODevice::WriteOnly));
        // The two-argument arg() fills the markers in one pass, so a percent sign in the first
        // address cannot be taken for a marker.
        qml.write(
            QStringLiteral("import QtQuick 2.15\n"
                           "Column {\n"
                           "  property alias avatarStatus: avatar.status\n"
                           "  property alias smallStatus: smallOne.status\n"
                           "  Image { id: avatar; width: 100; height: 100; sourceSize: Qt.size(100, 100); "
                           "source: '%1' }\n"
                           "  Image { id: smallOne; source: '%2' }\n"
                           "  Text { width: 200; height: 200; textFormat: Text.RichText; "
                           "text: '<p>A description <img src=\"%1\"></p>' }\n"
                           "}\n")
                .arg(huge, small)
                .toUtf8());
        qml.close();
        // The recorder and the memory baseline start just before the scene loads, so that they
        // cover what showing the pictures causes and not the setup.
        LogRecorder log;
        KyMemory::resetPeak();
        const double before = KyMemory::residentMb();
        view.setSource(QUrl::fromLocalFile(qml.fileName()));
        QCOMPARE(view.status(), QQuickView::Ready);
        view.show();
        QObject *root = view.rootObject();
        QTRY_COMPARE_WITH_TIMEOUT(root->property("smallStatus").toInt(), 1 /* Image.Ready */, 20000);
        QTRY_COMPARE_WITH_TIMEOUT(root->property("avatarStatus").toInt(), 3 /* Image.Error */, 20000);
        const auto refusals = [&log] { return log.matching(QtWarningMsg, QStringLiteral("huge.png")); };
        // One refusal is the avatar's and one the description's. Text has no status property for
        // its pictures, so the log is where the second one can be seen.
        QTRY_VERIFY_WITH_TIMEOUT(refusals().size() >= 2, 20000);
        QVERIFY2(refusals().first().contains(QStringLiteral("declares 16384 x 16384 pixels")),
                 qPrintable(refusals().first()));
        QVERIFY(log.matching(QtWarningMsg, QStringLiteral("small.png")).isEmpty());
        const double peak = KyMemory::peakResidentMb() - before;
        QVERIFY2(peak < 300, qPrintable(QStringLiteral("%1 MB more at the peak").arg(peak)));
    }

    // The web service's pictures are its answers too: one past the size cap is stopped on its way.
    void serviceAnswersBounded()
    {
        LocalService service;
        QVERIFY(service.isRunning());
        QTemporaryDir dir;
        KyQmlNetworkFilter filter(dir.path(), [&service] { return service.baseUrl(); });
        // With no parent given, the unique_ptr is the owner. The reply made below is a child of
        // the manager and goes with it.
        const std::unique_ptr<QNetworkAccessManager> manager(filter.create(nullptr));
        // Twice the cap is offered, so a transfer left to run to its end would break it. The count
        // is a double because JSON numbers are.
        service.behave({{"path", "avatars/2/big.png"},
                        {"action", "flood"},
                        {"bytes", 2 * double(KyReplyLimits::MaxAnswerBytes)}});
        QNetworkReply *reply =
            manager->get(QNetworkRequest(service.url(QStringLiteral("avatars/2/big.png"))));
        QTRY_VERIFY_WITH_TIMEOUT(reply->isFinished(), 120000);
        QCOMPARE(KyReplyLimits::breachOf(reply), KyReplyLimits::Breach_TooLarge);
        // Data keeps arriving until the stop takes effect, so up to 1 MiB beyond the cap is
        // accepted here; the full flood would be well over it.
        QVERIFY(reply->bytesAvailable() <= KyReplyLimits::MaxAnswerBytes + 1024 * 1024);
    }
};

// The moc output is included after this because the Q_OBJECT class is declared in a source file
// and not in a header.
QTEST_MAIN(TestQmlNetwork)
#include "tst_app_qmlnetwork.moc"
