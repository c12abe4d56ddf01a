// The tutorials catalogue of the web service ("tutorials"), taken by the web worker as the reply
// of its own request and read by the community manager, then asked as the community page asks it:
// every name and player link of every top video, type, section, category and tutorial, in English
// and in French.
#include "CommunityManager.h"
#include "KyServerConfig.h"
#include "RequestHandler.h"
#include "ThreadWeb.h"

#include <QCoreApplication>
#include <QJsonDocument>
#include <QLoggingCategory>

#include <cstdint>

namespace {
CommunityManager *g_community = nullptr;

void askEverything(const CommunityManager &community)
{
    for (int video = -1; video <= community.nbTopVideos(); ++video) {
        community.topVideoName(video);
        community.topVideoLink(video, video % 2 == 0);
    }
    for (int type = -1; type <= community.nbTutorialTypes(); ++type) {
        community.tutorialTypeName(type);
        for (int section = -1; section <= community.tutorialTypeNbSections(type); ++section) {
            community.tutorialSectionName(type, section);
            for (int category = -1; category <= community.tutorialSectionNbCategories(type, section);
                 ++category) {
                community.tutorialCategoryName(type, section, category);
                community.tutorialCategoryLink(type, section, category);
                const int tutorials = community.tutorialCategoryNbTutorials(type, section, category);
                for (int tutorial = -1; tutorial <= tutorials; ++tutorial) {
                    community.tutorialName(type, section, category, tutorial);
                    community.tutorialLink(type, section, category, tutorial);
                }
            }
        }
    }
}
} // namespace

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    QLoggingCategory::setFilterRules(QStringLiteral("*=false"));
    static QCoreApplication application(*argc, *argv);
    KyServerConfig::setModes(false, true);
    KyServerConfig::setLocalBaseUrl(QUrl(QStringLiteral("http://127.0.0.1:8787/")));
    g_community = new CommunityManager(nullptr);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (!g_community) {
        // The corpus driver of other compilers calls no initialiser; the application keeps argc.
        static int argc = 1;
        static char name[] = "fuzz_tutorials";
        static char *args[] = {name, nullptr};
        static char **argv = args;
        LLVMFuzzerInitialize(&argc, &argv);
    }
    const QByteArray bytes(reinterpret_cast<const char *>(data), static_cast<int>(size));
    // Given as the worker gives its own requests: created without a parent, deleted by the worker.
    auto *handler = new RequestHandler(RequestHandler::RequestType_GetTutorials, -1, nullptr);
    QObject::connect(handler, &RequestHandler::replyReady, ThreadWeb::getInstance(), &ThreadWeb::replyFinish);
    emit handler->replyReady(QJsonDocument::fromJson(bytes));
    for (const QString &locale : {QStringLiteral("en_US"), QStringLiteral("fr_FR")}) {
        KyServerConfig::setLocaleName(locale);
        askEverything(*g_community);
    }
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    return 0;
}
