// What the web service answers a login and an instrument upload ("setKyZidur"), taken by the web
// worker as it takes a reply of its own request: the token checks, the instrument record and the
// serial number it must name. An answer the worker accepts makes it ask for the profile; that
// request goes to an empty local folder and fails at once.
#include "KyServerConfig.h"
#include "RequestHandler.h"
#include "ThreadWeb.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QJsonDocument>
#include <QLoggingCategory>
#include <QTemporaryDir>

#include <cstdint>

namespace {
constexpr char kSerial[] = "KT2S0001234";
bool g_ready = false;

void answer(RequestHandler::RequestType type, const QJsonDocument &reply)
{
    // Given as the worker gives its own requests: created without a parent, deleted by the worker.
    auto *handler = new RequestHandler(type, -1, nullptr);
    handler->setProperty("kyAuthenticated", type != RequestHandler::RequestType_Login);
    handler->setProperty("kySentSerial", QString::fromLatin1(kSerial));
    QObject::connect(handler, &RequestHandler::replyReady, ThreadWeb::getInstance(), &ThreadWeb::replyFinish);
    emit handler->replyReady(reply);
}
} // namespace

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    QLoggingCategory::setFilterRules(QStringLiteral("*=false"));
    static QCoreApplication application(*argc, *argv);
    static QTemporaryDir service;
    KyServerConfig::setModes(false, true);
    KyServerConfig::setLocalBaseUrl(QUrl::fromLocalFile(service.path() + QLatin1Char('/')));
    ThreadWeb::getInstance();
    g_ready = true;
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (!g_ready) {
        // The corpus driver of other compilers calls no initialiser; the application keeps argc.
        static int argc = 1;
        static char name[] = "fuzz_web_worker";
        static char *args[] = {name, nullptr};
        static char **argv = args;
        LLVMFuzzerInitialize(&argc, &argv);
    }
    const QByteArray bytes(reinterpret_cast<const char *>(data), static_cast<int>(size));
    const QJsonDocument reply = QJsonDocument::fromJson(bytes);
    answer(RequestHandler::RequestType_Login, reply);
    answer(RequestHandler::RequestType_SetKyZidurInfos, reply);
    // The handlers, and the profile requests an accepted answer started, end here.
    const QDeadlineTimer deadline(5000);
    do {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    } while (RequestHandler::liveCount() > 0 && !deadline.hasExpired());
    return 0;
}
