// The update server's answer to a version check ("json/versions"), read by the version checker as
// it reads the server's: releases ranked, files of each kind chosen, the change log and warnings
// written. The answer is served from a local folder standing in for the server; a refused answer's
// message box is dismissed before it is shown.
#include "KyServerConfig.h"
#include "MessageDialogAnnouncer.h"
#include "VersionChecker.h"

#include <QCoreApplication>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QLoggingCategory>
#include <QTemporaryDir>
#include <QTimer>

#include <cstdint>

namespace {
QTemporaryDir *g_service = nullptr;
} // namespace

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    QLoggingCategory::setFilterRules(QStringLiteral("*=false"));
    static QCoreApplication application(*argc, *argv);
    g_service = new QTemporaryDir;
    QDir().mkpath(g_service->filePath(QStringLiteral("api/json")));
    KyServerConfig::setModes(false, true);
    KyServerConfig::setLocalBaseUrl(QUrl::fromLocalFile(g_service->path() + QLatin1Char('/')));
    KyServerConfig::setLocaleName(QStringLiteral("en_US"));
    MessageDialogAnnouncer::getInstance()->cancelPending();
    qRegisterMetaType<Version>("Version");
    qRegisterMetaType<QList<VersionChecker::UpdateFile>>("QList<VersionChecker::UpdateFile>");
    qRegisterMetaType<QNetworkReply::NetworkError>("QNetworkReply::NetworkError");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (!g_service) {
        // The corpus driver of other compilers calls no initialiser; the application keeps argc.
        static int argc = 1;
        static char name[] = "fuzz_version_answer";
        static char *args[] = {name, nullptr};
        static char **argv = args;
        LLVMFuzzerInitialize(&argc, &argv);
    }
    QFile answer(g_service->filePath(QStringLiteral("api/json/versions")));
    if (!answer.open(QIODevice::WriteOnly) ||
        answer.write(reinterpret_cast<const char *>(data), qint64(size)) != qint64(size))
        return 0;
    answer.close();

    VersionChecker checker(VersionChecker::Project_KyZidur, QStringLiteral("di-radud"));
    checker.setLocalVersion(Version(1, 2, 0));
    checker.setSerialNumber(QStringLiteral("KT00001234"));
    QEventLoop loop;
    QObject::connect(&checker, &VersionChecker::finished, &loop, &QEventLoop::quit);
    QObject::connect(&checker, &VersionChecker::failed, &loop, &QEventLoop::quit);
    QTimer::singleShot(5000, &loop, &QEventLoop::quit);
    checker.launch(VersionChecker::Project_KyZidurSoundbank, Version(1, 0, 0));
    loop.exec();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    return 0;
}
