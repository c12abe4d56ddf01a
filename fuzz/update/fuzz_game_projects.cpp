// The va-reze project list of the web service ("projects" of the kind "kygame"), read as the va-reze
// checker reads it, with the versions it then compares. The checker's database worker is created
// once and never started: reading the list never reaches it.
#include "KyGamesUpdateHandler.h"
#include "Notification.h"
#include "NotificationHandler.h"

#include <QCoreApplication>
#include <QLoggingCategory>

#include <cstdint>
#include <cstdlib>

namespace {
QCoreApplication *g_application = nullptr;
KyGamesUpdateHandler *g_checker = nullptr;
} // namespace

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    QLoggingCategory::setFilterRules(QStringLiteral("*=false"));
    g_application = new QCoreApplication(*argc, *argv);
    g_checker = new KyGamesUpdateHandler;
    // The database worker registers its SQL driver with Qt, which frees it when the application
    // ends: the application ends here, before the static objects go, so that nothing is left.
    std::atexit([] {
        delete g_checker;
        delete g_application;
    });
    // A refused list raises a notification; nobody shows them here.
    QObject::connect(NotificationHandler::getInstance(), &NotificationHandler::newNotificationRegistered,
                     [](Notification *notification) { notification->deleteLater(); });
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (!g_checker) {
        // The corpus driver of other compilers calls no initialiser; the application keeps argc.
        static int argc = 1;
        static char name[] = "fuzz_game_projects";
        static char *args[] = {name, nullptr};
        static char **argv = args;
        LLVMFuzzerInitialize(&argc, &argv);
    }
    const QByteArray bytes(reinterpret_cast<const char *>(data), static_cast<int>(size));
    const QList<KyGameProjectInfo> projects = g_checker->parseProjects(bytes);
    // What the walk asks of each project before a run starts.
    for (const KyGameProjectInfo &project : projects) {
        if (Version(0) < project.latestVersion)
            (void)project.latestVersion.toString();
    }
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    return 0;
}
