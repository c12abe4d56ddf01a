#include "../support/KyWait.h"
#include "FileDownloader.h"
#include "LocalService.h"

#include <QCryptographicHash>
#include <QElapsedTimer>
#include <QNetworkAccessManager>
#include <QRandomGenerator>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTcpSocket>
#include <QThread>
#include <QtTest>
#include <atomic>
#include <csignal>
#include <fcntl.h>
#include <malloc.h>
#include <pwd.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>
#if defined(__SANITIZE_ADDRESS__)
#define KY_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define KY_ASAN 1
#endif
#endif
#ifdef KY_ASAN
// The sanitizer runtime's count of live heap bytes (its header is not always installed).
extern "C" size_t __sanitizer_get_current_allocated_bytes();
#endif

namespace {

// Bytes the process holds from the heap now, by the sanitizer's count when it runs.
qint64 heapBytes()
{
#ifdef KY_ASAN
    return qint64(__sanitizer_get_current_allocated_bytes());
#else
    const struct mallinfo2 info = mallinfo2();
    return qint64(info.uordblks) + qint64(info.hblkhd);
#endif
}

// The most memory the process has held (its peak resident size) since the last reset, in bytes;
// -1 when the system does not tell.
qint64 peakResidentBytes()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').first().toLongLong() * 1024;
    }
    return -1;
}

// Starts counting the peak anew from what the process holds now; false when it cannot.
bool resetPeakResident()
{
    QFile clear(QStringLiteral("/proc/self/clear_refs"));
    return clear.open(QIODevice::WriteOnly) && clear.write("5") == 1 && clear.flush();
}

// A server whose probe announces one size and whose answer carries another body.
class AnnouncingServer : public QTcpServer
{
public:
    AnnouncingServer(qint64 announced, const QByteArray &body)
    {
        connect(this, &QTcpServer::newConnection, this, [this, announced, body] {
            QTcpSocket *socket = nextPendingConnection();
            const auto buffer = QSharedPointer<QByteArray>::create();
            connect(socket, &QTcpSocket::readyRead, socket, [socket, buffer, announced, body] {
                QByteArray &request = *buffer;
                request += socket->readAll();
                while (request.contains("\r\n\r\n")) {
                    const int end = request.indexOf("\r\n\r\n") + 4;
                    const bool head = request.startsWith("HEAD");
                    request.remove(0, end);
                    const qint64 length = head ? announced : body.size();
                    socket->write("HTTP/1.1 200 OK\r\nContent-Type: application/octet-stream\r\n"
                                  "Content-Disposition: attachment; filename=\"over.bin\"\r\n"
                                  "Content-Length: " +
                                  QByteArray::number(length) + "\r\n\r\n");
                    if (!head)
                        socket->write(body);
                }
            });
            connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
        });
    }
};

} // namespace

// The resumable downloader against the local update server, with the server told to misbehave.
class TestFileDownloader : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir m_tmp;
    LocalService m_service;
    QNetworkAccessManager m_manager;
    int m_nextId = 1;

    static QString sha256(const QByteArray &data)
    {
        return QString::fromLatin1(QCryptographicHash::hash(data, QCryptographicHash::Sha256).toHex());
    }

    // Serves `data` under a new id and file name; returns the id.
    int serve(const QByteArray &data, const QString &name, const QJsonValue &acceptRanges = "bytes",
              const QJsonValue &disposition = QJsonValue::Undefined)
    {
        const int id = m_nextId++;
        const QString path = m_tmp.filePath(QStringLiteral("served-%1").arg(id));
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly) || file.write(data) != data.size())
            return -1;
        QJsonObject entry{{"id", id}, {"path", path}, {"name", name}, {"accept_ranges", acceptRanges}};
        if (!disposition.isUndefined())
            entry.insert("disposition", disposition);
        m_service.control("file", entry);
        return id;
    }

    QUrl partUrl(int id) const { return m_service.url(QStringLiteral("api/file/filepart/%1").arg(id)); }

    static QByteArray randomData(int size)
    {
        QByteArray data(size, Qt::Uninitialized);
        QRandomGenerator generator(size);
        for (char &c : data)
            c = char(generator.bounded(256));
        return data;
    }

    // Runs one download to its end; returns the result and fills the data.
    static int run(FileDownloader &downloader, const QUrl &url, const QString &hash, int min, int max,
                   QByteArray *data = nullptr, int timeoutMs = 20000)
    {
        QSignalSpy done(&downloader, &FileDownloader::downloadFinished);
        downloader.startDownload(url, hash, min, max);
        if (!done.wait(timeoutMs) && done.isEmpty())
            return -1;
        if (data)
            *data = done.first().at(1).toByteArray();
        return done.first().first().toInt();
    }

    QStringList methods()
    {
        QStringList list;
        for (const QJsonValue &request : m_service.requests())
            list << request.toObject().value("method").toString();
        return list;
    }

    QStringList ranges()
    {
        QStringList list;
        for (const QJsonValue &request : m_service.requests()) {
            if (request.toObject().value("method").toString() == QLatin1String("GET"))
                list << LocalService::header(request.toObject(), "Range");
        }
        return list;
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_tmp.isValid());
        // Every header of every answer at debug level would bury a failure's line in the output.
        QLoggingCategory::setFilterRules(QStringLiteral("fileDl.debug=false"));
        qputenv("TMPDIR", m_tmp.filePath("tmp").toUtf8());
        qputenv("XDG_CACHE_HOME", m_tmp.filePath("cache").toUtf8());
        QVERIFY(QDir().mkpath(m_tmp.filePath("tmp")));
        qRegisterMetaType<FileDownloader::DownloadError>("FileDownloader::DownloadError");
        qRegisterMetaType<QNetworkReply::NetworkError>("QNetworkReply::NetworkError");
        QVERIFY(m_service.isRunning());
        QVERIFY(!FileDownloader::downloadFolder().isEmpty());
        QVERIFY(FileDownloader::downloadFolder().startsWith(m_tmp.filePath("cache")));
    }

    void init() { m_service.reset(); }

    void fileNames_data()
    {
        QTest::addColumn<QByteArray>("disposition");
        QTest::addColumn<QString>("name");
        QTest::newRow("quoted") << QByteArray("attachment; filename=\"a.bin\"") << "a.bin";
        QTest::newRow("bare with more parameters")
            << QByteArray("attachment; filename=a.bin; size=3") << "a.bin";
        QTest::newRow("parent folder") << QByteArray("attachment; filename=\"../../.bashrc\"") << "";
        QTest::newRow("absolute path") << QByteArray("attachment; filename=\"/etc/passwd\"") << "";
        QTest::newRow("backslash path") << QByteArray("attachment; filename=\"..\\\\x.bin\"") << "";
        QTest::newRow("dot dot") << QByteArray("attachment; filename=\"..\"") << "";
        QTest::newRow("no filename") << QByteArray("attachment") << "";
    }

    void fileNames()
    {
        QFETCH(QByteArray, disposition);
        QFETCH(QString, name);
        QCOMPARE(FileDownloader::fileNameFromDisposition(disposition), name);
    }

    void rangedDownloadThenServedFromTheFinishedFile()
    {
        const QByteArray data = randomData(2 * 1048576);
        const QByteArray wanted = data.left(1048576);
        const int id = serve(data, "a.bin");
        FileDownloader downloader(&m_manager, 5000);
        QSignalSpy progress(&downloader, &FileDownloader::progress);
        QByteArray received;
        QCOMPARE(run(downloader, partUrl(id), sha256(wanted), 0, 1048575, &received), 0);
        QCOMPARE(received, wanted);
        QCOMPARE(progress.first().at(0).toLongLong(), -1LL);
        QCOMPARE(progress.last().at(0).toLongLong(), 1048576LL);
        QCOMPARE(progress.last().at(1).toLongLong(), 1048576LL);
        const QDir folder(FileDownloader::downloadFolder());
        QVERIFY(folder.exists("a.bin_0-1048575"));
        QVERIFY(!folder.exists("a.bin_0-1048575.part"));
        QCOMPARE(methods(), QStringList({"HEAD", "GET"}));

        // Again with the same hash: no transfer.
        m_service.reset();
        QCOMPARE(run(downloader, partUrl(id), sha256(wanted), 0, 1048575, &received), 0);
        QCOMPARE(received, wanted);
        QCOMPARE(methods(), QStringList({"HEAD"}));

        // An upper-case hash never matches.
        QCOMPARE(run(downloader, partUrl(id), sha256(wanted).toUpper(), 0, 1048575), 4);
    }

    // What a downloader wrote, finished or left part way, goes when it is told or with it; the
    // files of others stay.
    void writtenFilesGoWithTheDownloader()
    {
        const QByteArray data = randomData(5000);
        const int good = serve(data, "written.bin");
        const int bad = serve(data, "corrupted.bin");
        const int cut = serve(data, "cut-left.bin", "none");
        m_service.behave({{"path", QStringLiteral("api/file/filepart/%1").arg(bad)},
                          {"method", "GET"},
                          {"action", "corrupt"}});
        m_service.behave({{"path", QStringLiteral("api/file/filepart/%1").arg(cut)},
                          {"method", "GET"},
                          {"action", "cut"},
                          {"after", 1000}});
        const QDir folder(FileDownloader::downloadFolder());
        QFile other(folder.filePath("other-instance.bin"));
        QVERIFY(other.open(QIODevice::WriteOnly));
        other.close();
        const QStringList written{"written.bin", "corrupted.bin", "cut-left.bin.part"};
        {
            FileDownloader downloader(&m_manager, 5000);
            QCOMPARE(run(downloader, partUrl(good), sha256(data), -1, -1), 0);
            QCOMPARE(run(downloader, partUrl(bad), sha256(data), -1, -1), 4);
            QCOMPARE(run(downloader, partUrl(cut), sha256(data), -1, -1), 1);
            for (const QString &name : written)
                QVERIFY2(folder.exists(name), qPrintable(name));
            downloader.removeWrittenFiles();
            for (const QString &name : written)
                QVERIFY2(!folder.exists(name), qPrintable(name));
            m_service.reset();
            QCOMPARE(run(downloader, partUrl(good), sha256(data), -1, -1), 0);
            QCOMPARE(methods(), QStringList({"HEAD", "GET"}));
            QVERIFY(folder.exists("written.bin"));
        }
        QVERIFY(!folder.exists("written.bin"));
        QVERIFY(folder.exists("other-instance.bin"));
        QVERIFY(other.remove());
    }

    // A downloader destroyed in the middle of a download (the program closed during an update)
    // keeps its part file; the next one resumes it with a ranged request and hands over the
    // whole data.
    void interruptedDownloadResumesAtTheNextStart()
    {
        const QByteArray data = randomData(300000);
        const int id = serve(data, "interrupted.bin");
        m_service.behave({{"path", QStringLiteral("api/file/filepart/%1").arg(id)},
                          {"method", "GET"},
                          {"action", "stall"},
                          {"before_headers", false},
                          {"after", 50000},
                          {"seconds", 30}});
        const QDir folder(FileDownloader::downloadFolder());
        {
            FileDownloader downloader(&m_manager, 60000);
            QSignalSpy progress(&downloader, &FileDownloader::progress);
            downloader.startDownload(partUrl(id), sha256(data), -1, -1);
            QTRY_VERIFY_WITH_TIMEOUT(!progress.isEmpty() && progress.last().at(0).toLongLong() >= 50000,
                                     60000);
            QCOMPARE(downloader.state(), FileDownloader::DownloadState_Downloading);
        }
        QVERIFY(folder.exists("interrupted.bin.part"));
        QVERIFY(QFileInfo(folder.filePath("interrupted.bin.part")).size() >= 50000);

        m_service.reset();
        FileDownloader next(&m_manager, 5000);
        QByteArray received;
        QCOMPARE(run(next, partUrl(id), sha256(data), -1, -1, &received), 0);
        QCOMPARE(received, data);
        QCOMPARE(ranges().size(), 1);
        QVERIFY2(ranges().first().startsWith("bytes=") &&
                     ranges().first().mid(6).section('-', 0, 0).toLongLong() >= 50000,
                 qPrintable(ranges().first()));
        next.removeWrittenFiles();
    }

    // Files no download has touched for a day are what earlier runs left; the rest may be in use.
    void staleFilesAreRemoved()
    {
        const QDir folder(FileDownloader::downloadFolder());
        const QDateTime now = QDateTime::currentDateTime();
        const qint64 hour = 3600;
        const QList<QPair<QString, qint64>> ages{{"stale.bin", 48 * hour},
                                                 {"stale.bin_0-99.part", 25 * hour},
                                                 {"recent.bin", 23 * hour},
                                                 {"running.bin.part", 0}};
        for (const auto &entry : ages) {
            QFile file(folder.filePath(entry.first));
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write("x");
            QVERIFY(file.flush());
            QVERIFY(file.setFileTime(now.addSecs(-entry.second), QFileDevice::FileModificationTime));
        }
        QVERIFY(folder.mkpath("not-a-download"));
        FileDownloader::removeStaleFiles(FileDownloader::StaleAgeSecs);
        for (const auto &entry : ages)
            QVERIFY2(folder.exists(entry.first) == (entry.second < 24 * hour), qPrintable(entry.first));
        QVERIFY(folder.exists("not-a-download"));
        for (const QString &name : {"recent.bin", "running.bin.part"})
            QVERIFY(QFile::remove(folder.filePath(name)));
        QVERIFY(folder.rmdir("not-a-download"));
    }

    // Another account of the computer can make any name in the shared temporary folder, the one
    // downloads once used among them: whatever it made there, downloads go on.
    void anotherAccountsFolderInTheTemporaryFolder_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::newRow("owned by another account") << "other owner";
        QTest::newRow("open to all") << "open";
        QTest::newRow("a file") << "file";
        QTest::newRow("a link") << "link";
    }

    void anotherAccountsFolderInTheTemporaryFolder()
    {
        QFETCH(QString, kind);
        const QString planted = QDir::tempPath() + QStringLiteral("/di-zorurev-%1").arg(getuid());
        QVERIFY(QDir(planted).removeRecursively() || !QFileInfo::exists(planted));
        QFile::remove(planted);
        const auto cleanup = qScopeGuard([&] {
            QFile::remove(planted);
            QDir(planted).removeRecursively();
        });
        if (kind == QLatin1String("other owner")) {
            const passwd *nobody = getpwnam("nobody");
            if (getuid() != 0 || !nobody)
                QSKIP("Only root can give a folder to another account");
            QVERIFY(QDir().mkdir(planted));
            QVERIFY(chmod(QFile::encodeName(planted).constData(), 0700) == 0);
            QVERIFY(chown(QFile::encodeName(planted).constData(), nobody->pw_uid, nobody->pw_gid) == 0);
        } else if (kind == QLatin1String("open")) {
            QVERIFY(QDir().mkdir(planted));
            QVERIFY(chmod(QFile::encodeName(planted).constData(), 0777) == 0);
        } else if (kind == QLatin1String("file")) {
            QFile file(planted);
            QVERIFY(file.open(QIODevice::WriteOnly));
        } else {
            QVERIFY(QDir().mkpath(m_tmp.filePath("elsewhere")));
            QVERIFY(QFile::link(m_tmp.filePath("elsewhere"), planted));
        }
        const QByteArray data = randomData(3000);
        const int id = serve(data, "planted.bin");
        FileDownloader downloader(&m_manager, 5000);
        QByteArray received;
        QCOMPARE(run(downloader, partUrl(id), sha256(data), -1, -1, &received), 0);
        QCOMPARE(received, data);
        QVERIFY(!FileDownloader::downloadFolder().startsWith(planted));
        QVERIFY(QDir(m_tmp.filePath("elsewhere")).isEmpty());
    }

    // The user's cache folder for downloads refused (open to others, or another account's): the
    // download goes through a private folder of its own in the temporary folder, and the refused
    // one is left as it was.
    void refusedCacheFolder_data()
    {
        QTest::addColumn<bool>("otherOwner");
        QTest::newRow("open to all") << false;
        QTest::newRow("owned by another account") << true;
    }

    void refusedCacheFolder()
    {
        QFETCH(bool, otherOwner);
        const QString own = FileDownloader::downloadFolder();
        QVERIFY(own.startsWith(m_tmp.filePath("cache")));
        const QByteArray path = QFile::encodeName(own);
        const auto restore = qScopeGuard([&] {
            QVERIFY(chown(path.constData(), getuid(), getgid()) == 0);
            QVERIFY(chmod(path.constData(), 0700) == 0);
            QCOMPARE(FileDownloader::downloadFolder(), own);
        });
        if (otherOwner) {
            const passwd *nobody = getpwnam("nobody");
            if (getuid() != 0 || !nobody)
                QSKIP("Only root can give a folder to another account");
            QVERIFY(chown(path.constData(), nobody->pw_uid, nobody->pw_gid) == 0);
        } else {
            QVERIFY(chmod(path.constData(), 0777) == 0);
        }
        const QStringList before =
            QDir(own).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden);
        const QString fallback = FileDownloader::downloadFolder();
        QVERIFY(!fallback.isEmpty());
        QVERIFY(!fallback.startsWith(own));
        QVERIFY(fallback.startsWith(QDir::tempPath()));
        QCOMPARE(QFileInfo(fallback).permissions() & (QFile::ReadGroup | QFile::WriteGroup | QFile::ExeGroup |
                                                      QFile::ReadOther | QFile::WriteOther | QFile::ExeOther),
                 QFile::Permissions());

        const QByteArray data = randomData(3000);
        const int id = serve(data, "fallback.bin");
        FileDownloader downloader(&m_manager, 5000);
        QByteArray received;
        QCOMPARE(run(downloader, partUrl(id), sha256(data), -1, -1, &received), 0);
        QCOMPARE(received, data);
        QVERIFY(QFile::exists(fallback + "/fallback.bin"));
        QCOMPARE(QDir(own).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden), before);
    }

    // The parts a versions reply lists, fetched one by one, make up the whole file.
    void partsAsTheServerListsThem()
    {
        const QByteArray data = randomData(250000);
        const QString path = m_tmp.filePath("parts.bin");
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(data);
        file.close();
        const QJsonObject description =
            m_service
                .control(
                    "file",
                    QJsonObject{{"id", 900}, {"path", path}, {"name", "parts.bin"}, {"part_size", 100000}})
                .toObject();
        QCOMPARE(description.value("hash").toString(), sha256(data));
        const QJsonArray parts = description.value("update_file_parts").toArray();
        QCOMPARE(parts.size(), 3);
        FileDownloader downloader(&m_manager, 5000);
        QByteArray joined;
        for (const QJsonValue &value : parts) {
            const QJsonObject part = value.toObject();
            QByteArray received;
            QCOMPARE(run(downloader, partUrl(900), part.value("hash").toString(),
                         part.value("min_range").toInt(), part.value("max_range").toInt(), &received),
                     0);
            joined += received;
        }
        QCOMPARE(joined, data);
        QVERIFY(QFile::exists(FileDownloader::downloadFolder() + "/parts.bin_200000-249999"));
    }

    void cutBody_data()
    {
        QTest::addColumn<QJsonValue>("acceptRanges");
        QTest::addColumn<bool>("resumable");
        QTest::newRow("bytes") << QJsonValue("bytes") << true;
        QTest::newRow("BYTES") << QJsonValue("BYTES") << true;
        QTest::newRow("none") << QJsonValue("none") << false;
        QTest::newRow("absent") << QJsonValue() << false;
    }

    // A body cut part way is resumed from where it stopped when the server accepts ranges, and
    // fails the download otherwise.
    void cutBody()
    {
        QFETCH(QJsonValue, acceptRanges);
        QFETCH(bool, resumable);
        const QByteArray data = randomData(400000);
        const QString name = QStringLiteral("cut-%1.bin").arg(QTest::currentDataTag());
        const int id = serve(data, name, acceptRanges);
        // A stale part file: kept and continued when resumable, removed otherwise.
        const QString partPath = FileDownloader::downloadFolder() + "/" + name + ".part";
        {
            QFile part(partPath);
            QVERIFY(part.open(QIODevice::WriteOnly));
            part.write(resumable ? data.left(300) : QByteArray(300, 'x'));
        }
        m_service.behave({{"path", QStringLiteral("api/file/filepart/%1").arg(id)},
                          {"method", "GET"},
                          {"action", "cut"},
                          {"after", 100000}});
        FileDownloader downloader(&m_manager, 5000);
        downloader.setRetryPolicy(3, 100);
        QSignalSpy errors(&downloader, &FileDownloader::error);
        QByteArray received;
        const int result = run(downloader, partUrl(id), sha256(data), -1, -1, &received);
        QCOMPARE(errors.count(), 1);
        if (resumable) {
            QCOMPARE(result, 0);
            QCOMPARE(received, data);
            const QStringList sent = ranges();
            QVERIFY(sent.size() >= 2);
            QCOMPARE(sent.first(), QString("bytes=300-399999"));
            // Resumed at or after the cut, less the last block at most.
            const qint64 resumedAt = sent.last().mid(6).section('-', 0, 0).toLongLong();
            QVERIFY2(resumedAt >= 300 && resumedAt <= 100300, qPrintable(sent.last()));
        } else {
            QCOMPARE(result, 1);
            // Never asked for a range (the network layer may repeat a request on a reused connection).
            const QStringList sent = ranges();
            QVERIFY(!sent.isEmpty());
            for (const QString &range : sent)
                QVERIFY(range.isEmpty());
        }
    }

    // A part file an interrupted download left, whose bytes are not the file's (another
    // transfer's, or damaged on disk): the download drops it and fetches the part again from its
    // first byte, once; an answer that is still wrong then ends as a hash mismatch.
    void wrongPartFileIsFetchedAgain_data()
    {
        QTest::addColumn<int>("wrongAnswers");
        QTest::addColumn<int>("result");
        QTest::newRow("right answer") << 0 << 0;
        QTest::newRow("answer wrong too") << 2 << 4;
    }

    void wrongPartFileIsFetchedAgain()
    {
        QFETCH(int, wrongAnswers);
        QFETCH(int, result);
        const QByteArray data = randomData(200000);
        const QByteArray wanted = data.left(100000);
        const QString name = QStringLiteral("planted-%1.bin").arg(m_nextId);
        const int id = serve(data, name);
        {
            QFile part(FileDownloader::downloadFolder() + "/" + name + "_0-99999.part");
            QVERIFY(part.open(QIODevice::WriteOnly));
            QCOMPARE(part.write(QByteArray(300, 'x')), 300);
        }
        if (wrongAnswers > 0) {
            m_service.behave({{"path", QStringLiteral("api/file/filepart/%1").arg(id)},
                              {"method", "GET"},
                              {"times", wrongAnswers},
                              {"action", "corrupt"}});
        }
        FileDownloader downloader(&m_manager, 5000);
        QByteArray received;
        QCOMPARE(run(downloader, partUrl(id), sha256(wanted), 0, 99999, &received), result);
        QCOMPARE(ranges(), QStringList({"bytes=300-99999", "bytes=0-99999"}));
        QCOMPARE(received, result == 0 ? wanted : QByteArray());
    }

    // A server that never falls silent yet never gets on (a byte every half second) holds a part
    // no longer than the part's time limit: the download ends as timed out, and what arrived is
    // kept for the next try, which resumes it.
    void trickledPartEndsAtItsTimeLimit()
    {
        const QByteArray data = randomData(100000);
        const int id = serve(data, "trickle.bin");
        m_service.behave({{"path", QStringLiteral("api/file/filepart/%1").arg(id)},
                          {"method", "GET"},
                          {"times", 10},
                          {"action", "trickle"},
                          {"after", 20000},
                          {"interval", 0.5}});
        FileDownloader downloader(&m_manager, 5000);
        // 6 s (room for the first 20000 bytes on a busy machine), and a tenth of a second for the
        // part's 100000 bytes.
        downloader.setTimeLimit(6000, 1000 * 1000);
        QElapsedTimer clock;
        clock.start();
        QCOMPARE(run(downloader, partUrl(id), sha256(data), -1, -1, nullptr, 60000), 2);
        // The limit's timer is a coarse one, which may fire up to 5 % early.
        QVERIFY2(clock.elapsed() >= 6000 * 95 / 100, qPrintable(QString::number(clock.elapsed())));
        const QFileInfo part(FileDownloader::downloadFolder() + "/trickle.bin.part");
        QVERIFY(part.exists());
        QVERIFY2(part.size() >= 20000, qPrintable(QString::number(part.size())));

        // The next try, with the usual limits, resumes what arrived.
        m_service.reset();
        downloader.setTimeLimit(FileDownloader::TimeLimitBaseMs, FileDownloader::TimeLimitMinimumRate);
        QByteArray received;
        QCOMPARE(run(downloader, partUrl(id), sha256(data), -1, -1, &received), 0);
        QCOMPARE(received, data);
        QCOMPARE(ranges().size(), 1);
        QVERIFY2(ranges().first().mid(6).section('-', 0, 0).toLongLong() >= 20000,
                 qPrintable(ranges().first()));
    }

    void stalledTransferIsResumed()
    {
        const QByteArray data = randomData(300000);
        const int id = serve(data, "stall.bin");
        m_service.behave({{"path", QStringLiteral("api/file/filepart/%1").arg(id)},
                          {"method", "GET"},
                          {"action", "stall"},
                          {"before_headers", false},
                          {"after", 50000},
                          {"seconds", 10}});
        // Far below the stall, far above what a busy machine takes between two blocks.
        FileDownloader downloader(&m_manager, 3000);
        QByteArray received;
        QCOMPARE(run(downloader, partUrl(id), sha256(data), -1, -1, &received), 0);
        QCOMPARE(received, data);
        QVERIFY(ranges().size() >= 2);
        QCOMPARE(ranges().at(1).section('-', 0, 0).mid(6).toLongLong() > 0, true);
    }

    void silentProbeTimesOut()
    {
        const int id = serve(randomData(1000), "silent.bin");
        FileDownloader downloader(&m_manager, 3000);
        // A previous resumable download must not make the probe's silence resumable.
        QCOMPARE(run(downloader, partUrl(id), QString(), -1, -1), 0);
        m_service.behave({{"path", QStringLiteral("api/file/filepart/%1").arg(id)},
                          {"method", "HEAD"},
                          {"action", "stall"},
                          {"seconds", 10}});
        QCOMPARE(run(downloader, partUrl(id), QString(), -1, -1), 2);
    }

    void probeErrors_data()
    {
        QTest::addColumn<QJsonObject>("behaviour");
        QTest::addColumn<int>("result");
        QTest::addColumn<int>("heads");
        QTest::addColumn<int>("minimumWaitMs");
        QTest::newRow("404 fails at once")
            << QJsonObject{{"action", "status"}, {"status", 404}} << 1 << 1 << 0;
        QTest::newRow("500 once is retried")
            << QJsonObject{{"action", "status"}, {"status", 500}} << 0 << 2 << 1000;
        QTest::newRow("429 waits Retry-After")
            << QJsonObject{{"action", "ratelimit"}, {"retry_after", "2"}} << 0 << 2 << 2000;
        QTest::newRow("429 without a rate-limit header waits 1 s")
            << QJsonObject{{"action", "ratelimit"}, {"retry_after", "30"}, {"omit", "X-RateLimit-Limit"}} << 0
            << 2 << 1000;
        QTest::newRow("429 with a non-numeric Retry-After waits 1 s")
            << QJsonObject{{"action", "ratelimit"}, {"retry_after", "soon"}} << 0 << 2 << 1000;
        QTest::newRow("500 forever gives up")
            << QJsonObject{{"action", "status"}, {"status", 500}, {"times", 100}} << 1 << 3 << 2800;
    }

    void probeErrors()
    {
        QFETCH(QJsonObject, behaviour);
        QFETCH(int, result);
        QFETCH(int, heads);
        QFETCH(int, minimumWaitMs);
        const QByteArray data = randomData(5000);
        const int id = serve(data, QStringLiteral("probe-%1.bin").arg(m_nextId));
        behaviour.insert("path", QStringLiteral("api/file/filepart/%1").arg(id));
        behaviour.insert("method", "HEAD");
        m_service.behave(behaviour);
        FileDownloader downloader(&m_manager, 5000);
        downloader.setRetryPolicy(2, 1000); // 1 s, 2 s, then give up
        QElapsedTimer clock;
        clock.start();
        QByteArray received;
        QCOMPARE(run(downloader, partUrl(id), sha256(data), -1, -1, &received, 30000), result);
        QVERIFY2(clock.elapsed() >= minimumWaitMs, qPrintable(QString::number(clock.elapsed())));
        QCOMPARE(methods().count("HEAD"), heads);
        if (result == 0)
            QCOMPARE(received, data);
    }

    void corruptBodyIsAHashMismatch()
    {
        const QByteArray data = randomData(10000);
        const int id = serve(data, "corrupt.bin");
        m_service.behave({{"path", QStringLiteral("api/file/filepart/%1").arg(id)},
                          {"method", "GET"},
                          {"action", "corrupt"}});
        FileDownloader downloader(&m_manager, 5000);
        QByteArray received;
        QCOMPARE(run(downloader, partUrl(id), sha256(data), -1, -1, &received), 4);
        QVERIFY(received.isEmpty());
    }

    void unusableProbeReplies_data()
    {
        QTest::addColumn<QByteArray>("data");
        QTest::addColumn<QJsonValue>("disposition");
        QTest::newRow("Content-Length 0") << QByteArray() << QJsonValue::fromVariant(QVariant());
        QTest::newRow("no Content-Disposition") << QByteArray("abc") << QJsonValue();
        QTest::newRow("path in the file name")
            << QByteArray("abc") << QJsonValue("attachment; filename=\"../x.bin\"");
    }

    void unusableProbeReplies()
    {
        QFETCH(QByteArray, data);
        QFETCH(QJsonValue, disposition);
        const int id = disposition.isNull() && !data.isEmpty()
                           ? serve(data, "x.bin", "bytes", QJsonValue())
                           : (disposition.isString() ? serve(data, "x.bin", "bytes", disposition)
                                                     : serve(data, "empty.bin"));
        FileDownloader downloader(&m_manager, 5000);
        QCOMPARE(run(downloader, partUrl(id), QString(), -1, -1), 1);
        QCOMPARE(methods(), QStringList({"HEAD"}));
    }

    void finishedFileThatCannotBeReadIsAnError()
    {
        const QByteArray data = randomData(1000);
        const int id = serve(data, "blocked.bin");
        // Something that is not a file sits where the finished file must go.
        QVERIFY(QDir(FileDownloader::downloadFolder()).mkpath("blocked.bin/inner"));
        FileDownloader downloader(&m_manager, 5000);
        QByteArray received;
        QCOMPARE(run(downloader, partUrl(id), QString(), -1, -1, &received), 1);
        QVERIFY(received.isEmpty());
    }

    // A part file that stops taking bytes (a full disk) ends the download at once as a network
    // failure, with nothing handed over; with room again, the same download succeeds.
    void unwritablePartFileFails()
    {
        const QByteArray data = randomData(600000);
        const int id = serve(data, "full-disk.bin");
        FileDownloader downloader(&m_manager, 5000);
        downloader.setRetryPolicy(0, 10);
        struct rlimit saved;
        QCOMPARE(getrlimit(RLIMIT_FSIZE, &saved), 0);
        const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
        struct rlimit lowered = saved;
        lowered.rlim_cur = 100000;
        QCOMPARE(setrlimit(RLIMIT_FSIZE, &lowered), 0);
        QByteArray received;
        const int result = run(downloader, partUrl(id), sha256(data), -1, -1, &received);
        setrlimit(RLIMIT_FSIZE, &saved);
        std::signal(SIGXFSZ, oldHandler);
        QCOMPARE(result, 1);
        QVERIFY(received.isEmpty());
        // The failure says what the disk lacks, not that the network failed.
        QCOMPARE(downloader.writeProblem(),
                 QStringLiteral("No space left on disk for ") + FileDownloader::downloadFolder());
        QCOMPARE(run(downloader, partUrl(id), sha256(data), -1, -1, &received), 0);
        QCOMPARE(received, data);
        QCOMPARE(downloader.writeProblem(), QString());
    }

    void secondStartIsRefused()
    {
        const QByteArray data = randomData(1000);
        const int id = serve(data, "second.bin");
        FileDownloader downloader(&m_manager, 5000);
        QSignalSpy done(&downloader, &FileDownloader::downloadFinished);
        downloader.startDownload(partUrl(id), sha256(data));
        QTest::ignoreMessage(QtWarningMsg, "Already downloading");
        downloader.startDownload(partUrl(id + 1000));
        QVERIFY(done.wait(10000));
        QTest::qWait(100);
        QCOMPARE(done.count(), 1);
        QCOMPARE(done.first().first().toInt(), 0);
        QCOMPARE(done.first().at(1).toByteArray(), data);
    }

    // What the probe announced bounds the download: a body running past it is refused, and a
    // large announcement sets aside no more memory than the bytes that come.
    void bodyBoundedByTheAnnouncedSize_data()
    {
        QTest::addColumn<qint64>("announced");
        QTest::addColumn<int>("sent");
        QTest::newRow("body longer than announced") << qint64(1000) << 300000;
        QTest::newRow("large announcement, short body") << qint64(1500) * 1000 * 1000 << 4000;
    }

    void bodyBoundedByTheAnnouncedSize()
    {
        QFETCH(qint64, announced);
        QFETCH(int, sent);
        AnnouncingServer server(announced, randomData(sent));
        QVERIFY(server.listen(QHostAddress::LocalHost, 0));
        const QUrl url(QStringLiteral("http://127.0.0.1:%1/over.bin").arg(server.serverPort()));
        FileDownloader downloader(&m_manager, 5000);
        downloader.setRetryPolicy(0, 10);
        qint64 grown = 0;
        qint64 received = 0;
        const qint64 before = heapBytes();
        connect(&downloader, &FileDownloader::progress, this, [&](qlonglong bytes, qlonglong) {
            received = bytes;
            grown = qMax(grown, heapBytes() - before);
        });
        QCOMPARE(run(downloader, url, QString(), -1, -1), 1);
        QVERIFY(received <= announced);
        QVERIFY2(grown < 64 * 1024 * 1024, qPrintable(QString::number(grown)));
        QVERIFY(!QFile::exists(FileDownloader::downloadFolder() + "/over.bin"));
        if (sent > announced)
            QVERIFY(!QFile::exists(FileDownloader::downloadFolder() + "/over.bin.part"));
    }

    // What sits in the downloads folder under a download's names is taken up only when it is a
    // regular file of this user no larger than the download: a link (to another file, to an
    // endless device), a pipe or another account's file is neither followed, read nor written;
    // the download fetches its bytes from the network, from the first, and ends with a finished
    // file of its own.
    void plantedEntriesAreNotFollowed_data()
    {
        QTest::addColumn<bool>("finishedFile"); // else the part file
        QTest::addColumn<QString>("planted");
        for (const bool finished : {false, true}) {
            const QByteArray entry = finished ? "finished file " : "part file ";
            QTest::newRow(entry + "linked to another file") << finished << "link";
            QTest::newRow(entry + "linked to /dev/zero") << finished << "zero";
            QTest::newRow(entry + "a pipe") << finished << "fifo";
            QTest::newRow(entry + "of another account") << finished << "other owner";
        }
        QTest::newRow("finished file larger than the download") << true << "oversized";
    }

    void plantedEntriesAreNotFollowed()
    {
        QFETCH(bool, finishedFile);
        QFETCH(QString, planted);
        // Small enough for a pipe to take it whole without a reader.
        const QByteArray data = randomData(3000);
        const QString name = QStringLiteral("planted-entry-%1.bin").arg(m_nextId);
        const int id = serve(data, name);
        const QString folder = FileDownloader::downloadFolder();
        const QString path = folder + "/" + name + (finishedFile ? "" : FileDownloader::PartSuffix);
        const QByteArray encoded = QFile::encodeName(path);
        // Another file, holding what the entry would be taken for: the whole download for the
        // finished file, its first bytes for the part file.
        const QByteArray other = finishedFile ? data : data.left(1000);
        const QString victim = m_tmp.filePath(QStringLiteral("victim-%1").arg(m_nextId));
        {
            QFile file(victim);
            QVERIFY(file.open(QIODevice::WriteOnly));
            QCOMPARE(file.write(other), other.size());
        }
        if (planted == QLatin1String("link")) {
            QVERIFY(QFile::link(victim, path));
        } else if (planted == QLatin1String("zero")) {
            QVERIFY(QFile::link(QStringLiteral("/dev/zero"), path));
        } else if (planted == QLatin1String("fifo")) {
            QCOMPARE(mkfifo(encoded.constData(), 0600), 0);
        } else if (planted == QLatin1String("other owner")) {
            const passwd *nobody = getpwnam("nobody");
            if (getuid() != 0 || !nobody)
                QSKIP("Only root can give a file to another account");
            QVERIFY(QFile::copy(victim, path));
            QCOMPARE(chown(encoded.constData(), nobody->pw_uid, nobody->pw_gid), 0);
        } else {
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly));
            QVERIFY(file.resize(qint64(512) * 1024 * 1024));
        }
        const auto cleanup = qScopeGuard([&] {
            QFile::remove(path);
            QFile::remove(folder + "/" + name);
        });
        // A pipe without a writer holds whoever opens it to read: after a while a writer comes and
        // goes, so that a reader waiting there fails the test rather than hanging it.
        constexpr int UnblockMs = 10000;
        std::atomic<bool> ended{false};
        std::unique_ptr<QThread> unblocker;
        if (planted == QLatin1String("fifo")) {
            unblocker.reset(QThread::create([&ended, encoded] {
                QElapsedTimer waited;
                waited.start();
                while (!ended && waited.elapsed() < UnblockMs)
                    QThread::msleep(20);
                if (ended)
                    return;
                const int fd = ::open(encoded.constData(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
                if (fd >= 0)
                    ::close(fd);
            }));
            unblocker->start();
        }

        const qint64 baseline = resetPeakResident() ? peakResidentBytes() : -1;
        FileDownloader downloader(&m_manager, 5000);
        QElapsedTimer clock;
        clock.start();
        QByteArray received;
        const int result = run(downloader, partUrl(id), sha256(data), -1, -1, &received);
        const qint64 took = clock.elapsed();
        ended = true;
        if (unblocker)
            unblocker->wait();
        const qint64 grown = baseline >= 0 ? peakResidentBytes() - baseline : 0;

        QCOMPARE(result, 0);
        QCOMPARE(received, data);
        QCOMPARE(methods(), QStringList({"HEAD", "GET"}));
        QCOMPARE(ranges(), QStringList({"bytes=0-2999"}));
        QVERIFY2(took < UnblockMs, qPrintable(QString::number(took)));
        QVERIFY2(grown < 128 * 1024 * 1024, qPrintable(QString::number(grown)));
        QFile kept(victim);
        QVERIFY(kept.open(QIODevice::ReadOnly));
        QCOMPARE(kept.readAll(), other);
        const QFileInfo finished(folder + "/" + name);
        QVERIFY(!finished.isSymLink());
        QVERIFY(finished.isFile());
        QCOMPARE(finished.ownerId(), uint(getuid()));
        QCOMPARE(finished.size(), qint64(data.size()));
        QVERIFY(!QFileInfo(folder + "/" + name + FileDownloader::PartSuffix).isSymLink());
        QVERIFY(!QFileInfo::exists(folder + "/" + name + FileDownloader::PartSuffix));
    }

    // A finished file an earlier run kept is read and checked away from the thread that asked,
    // the window's in the program: however large, it holds that thread up for no more than a
    // moment of the time it takes.
    void keptFileIsReadAwayFromTheAskingThread()
    {
        const qint64 size = qint64(128) * 1024 * 1024;
        const QString name = QStringLiteral("kept-large.bin");
        const QString served = m_tmp.filePath(QStringLiteral("served-kept-large"));
        for (const QString &path : {served, FileDownloader::downloadFolder() + "/" + name}) {
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly));
            QVERIFY(file.resize(size));
        }
        const int id = m_nextId++;
        const QJsonObject description =
            m_service
                .control(
                    "file",
                    QJsonObject{{"id", id}, {"path", served}, {"name", name}, {"accept_ranges", "bytes"}})
                .toObject();
        FileDownloader downloader(&m_manager, 5000);
        QElapsedTimer sinceTick;
        qint64 longestGap = 0;
        QTimer ticker;
        ticker.setInterval(5);
        connect(&ticker, &QTimer::timeout, this, [&] { longestGap = qMax(longestGap, sinceTick.restart()); });
        QElapsedTimer clock;
        clock.start();
        sinceTick.start();
        ticker.start();
        QByteArray received;
        QCOMPARE(run(downloader, partUrl(id), description.value("hash").toString(), -1, -1, &received), 0);
        ticker.stop();
        longestGap = qMax(longestGap, sinceTick.elapsed());
        const qint64 took = clock.elapsed();
        QCOMPARE(received.size(), size);
        QCOMPARE(methods(), QStringList({"HEAD"}));
        QVERIFY2(longestGap < took / 2,
                 qPrintable(QStringLiteral("held %1 ms of %2 ms").arg(longestGap).arg(took)));
        downloader.removeWrittenFiles();
    }

    // The probe of a part must announce that part: another span (a part announced as 2 GB, a
    // shifted or a shorter one, the whole file) is refused before a byte is fetched, so that the
    // time limit and the memory set aside never come from the server's word alone.
    void probeAnnouncingAnotherSpan_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("contentRange"); // empty: none
        QTest::addColumn<qint64>("length");
        QTest::newRow("part announced as 2 GB")
            << 206 << "bytes 0-1999999999/2000000000" << qint64(2000000000);
        QTest::newRow("shifted span") << 206 << "bytes 1-1048576/2097152" << qint64(1048576);
        QTest::newRow("shorter span") << 206 << "bytes 0-99/2097152" << qint64(100);
        QTest::newRow("the whole file") << 200 << "" << qint64(2097152);
    }

    void probeAnnouncingAnotherSpan()
    {
        QFETCH(int, status);
        QFETCH(QString, contentRange);
        QFETCH(qint64, length);
        const QByteArray data = randomData(2 * 1048576);
        const QString name = QStringLiteral("span-%1.bin").arg(m_nextId);
        const int id = serve(data, name);
        QJsonArray headers{
            QJsonArray{"Accept-Ranges", "bytes"},
            QJsonArray{"Content-Disposition", QStringLiteral("attachment; filename=\"%1\"").arg(name)},
            QJsonArray{"Content-Length", QString::number(length)}};
        if (!contentRange.isEmpty())
            headers.append(QJsonArray{"Content-Range", contentRange});
        m_service.behave({{"path", QStringLiteral("api/file/filepart/%1").arg(id)},
                          {"method", "HEAD"},
                          {"action", "status"},
                          {"status", status},
                          {"headers", headers}});
        FileDownloader downloader(&m_manager, 5000);
        QCOMPARE(run(downloader, partUrl(id), sha256(data.left(1048576)), 0, 1048575), 4);
        QCOMPARE(methods(), QStringList({"HEAD"}));
        QVERIFY(!QFileInfo::exists(FileDownloader::downloadFolder() + "/" + name + "_0-1048575.part"));
    }

    void abortWhenIdleAndDuringAWait()
    {
        FileDownloader downloader(&m_manager, 5000);
        QSignalSpy done(&downloader, &FileDownloader::downloadFinished);
        downloader.abort();
        QCOMPARE(done.count(), 1);
        QCOMPARE(done.first().first().toInt(), 3);

        const int id = serve(randomData(1000), "abort.bin");
        m_service.behave({{"path", QStringLiteral("api/file/filepart/%1").arg(id)},
                          {"method", "HEAD"},
                          {"action", "status"},
                          {"status", 500}});
        downloader.setRetryPolicy(5, 30000);
        QElapsedTimer clock;
        // The abort arrives while the downloader waits 30 s before its retry.
        connect(&downloader, &FileDownloader::error, &downloader, [&] {
            clock.start();
            QTimer::singleShot(100, &downloader, &FileDownloader::abort);
        });
        downloader.startDownload(partUrl(id));
        QVERIFY(KyWait::until([&] { return done.count() == 2; }, 10000));
        QCOMPARE(done.last().first().toInt(), 3);
        QTest::qWait(200);
        QVERIFY(clock.elapsed() < 5000);
        QCOMPARE(done.count(), 2);
        QCOMPARE(methods(), QStringList({"HEAD"}));
    }
};

QTEST_GUILESS_MAIN(TestFileDownloader)
#include "tst_filedownloader.moc"
