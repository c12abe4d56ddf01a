// What the web service answers the account, instrument, progress and official ze-vorod
// operations: read as the web worker and the ze-vorod checker read it, then written back as the
// program sends it. (The va-reze checker's list has a target of its own, fuzz_game_projects,
// which keeps the database worker it needs for the whole run.)
#include "JsonApiDocument.h"
#include "JsonApiResourceObject.h"
#include "KyProfile.h"
#include "KySoundsUpdateHandler.h"
#include "KyWorldUserData.h"
#include "KyZidur.h"
#include "Notification.h"
#include "NotificationHandler.h"

#include <QCoreApplication>
#include <QHttpMultiPart>
#include <QJsonDocument>
#include <QLoggingCategory>

#include <cstdint>
#include <memory>

namespace {
KySoundsUpdateHandler *g_sounds = nullptr;
} // namespace

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    QLoggingCategory::setFilterRules(QStringLiteral("*=false"));
    static QCoreApplication application(*argc, *argv);
    g_sounds = new KySoundsUpdateHandler;
    // A refused list raises a notification; nobody shows them here.
    QObject::connect(NotificationHandler::getInstance(), &NotificationHandler::newNotificationRegistered,
                     [](Notification *notification) { notification->deleteLater(); });
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (!g_sounds) {
        // The corpus driver of other compilers calls no initialiser; the application keeps argc.
        static int argc = 1;
        static char name[] = "fuzz_web_answers";
        static char *args[] = {name, nullptr};
        static char **argv = args;
        LLVMFuzzerInitialize(&argc, &argv);
    }
    const QByteArray bytes(reinterpret_cast<const char *>(data), static_cast<int>(size));
    const JsonApiDocument document(QJsonDocument::fromJson(bytes));
    if (!document.isNull()) {
        document.isError();
        document.errorStr();
        for (const JsonApiResourceObject &resource : document.primaryData()) {
            if (const KyProfilePtr profile = KyProfile::fromJsonApi(resource, 1)) {
                std::unique_ptr<QHttpMultiPart> form(profile->toHttpMultiPart("fuzz-boundary-0123456789"));
                profile->clone();
            }
            if (const KyZidurPtr device = KyZidur::fromJsonApi(resource))
                device->toJson();
            if (const KyWorldUserDataPtr progress =
                    KyWorldUserData::fromJsonApi(resource.attributes().value(QStringLiteral("world_data"))))
                std::unique_ptr<QHttpMultiPart> form(progress->toHttpMultiPart("fuzz-boundary-0123456789"));
        }
    }
    g_sounds->parseProjects(bytes);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    return 0;
}
