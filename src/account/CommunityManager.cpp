/*
 * Turns the catalogue's JSON into nested lists and answers questions about them by index, in the
 * current language. Signals from the web worker count the requests, record how they end and
 * deliver the reply, from which handleTutorials fills m_topVideos and m_tutorialTypes. The name,
 * count and link methods read these lists through section(), category() and video(), and links are
 * put together in playerLink(). The loading and unreachable states are computed from m_pending,
 * m_received and m_unanswered, so changes to these go through changeState(), which emits the
 * signals.
 */
#include "CommunityManager.h"

#include "KyLogging.h"
#include "KyServerConfig.h"
#include "ThreadWeb.h"
#include "TranslationHandler.h"

#include <QJsonArray>
#include <QJsonValue>
#include <QUrl>

// The outside video service's embedded player; the video id follows it directly.
#ifndef KY_VIDEO_EMBED_URL
#define KY_VIDEO_EMBED_URL "https://video-player.example/embed/"
#endif

namespace {
// Under "--local" the local test service plays the player's part at this path.
const char *const kLocalEmbedPath = "embed/";
const int kMaxVideoIdLength = 64;

// The id goes into the player's address as is: only plain ASCII letters, digits, '-' and '_'
// may reach it, so that a reply cannot add a path, query or script of its own.
bool acceptableVideoId(const QString &id)
{
    if (id.size() > kMaxVideoIdLength)
        return false;
    for (const QChar c : id) {
        // The ranges are compared by code unit because QChar's own letter test also accepts
        // letters outside ASCII, such as U+00E9.
        const ushort u = c.unicode();
        const bool ok = (u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z') || (u >= '0' && u <= '9') ||
                        u == '-' || u == '_';
        if (!ok)
            return false;
    }
    return true;
}

// Both languages get an entry in any case; a missing or non-text name is stored as an empty text.
CommunityManager::NameMap readNames(const QJsonObject &object)
{
    CommunityManager::NameMap names;
    names.insert(QLocale::English, object.value(QLatin1String("en")).toString());
    names.insert(QLocale::French, object.value(QLatin1String("fr")).toString());
    return names;
}

// Serves top videos, the video of a category and single tutorials, which share one shape. A
// language without an object gets a video with empty texts and start 0.
CommunityManager::VideoMap readVideos(const QJsonObject &object)
{
    CommunityManager::VideoMap videos;
    videos.insert(QLocale::English,
                  CommunityManager::parseTutorialVideo(object.value(QLatin1String("en")).toObject()));
    videos.insert(QLocale::French,
                  CommunityManager::parseTutorialVideo(object.value(QLatin1String("fr")).toObject()));
    return videos;
}

bool validIndex(int index, int size)
{
    return index >= 0 && index < size;
}
} // namespace

CommunityManager::CommunityManager(TranslationHandler *translations, QObject *parent)
    : QObject(parent)
    , m_translations(translations)
{
    ThreadWeb *web = ThreadWeb::getInstance();
    connect(web, &ThreadWeb::operationFinished, this, &CommunityManager::handleOperationResult);
    connect(web, &ThreadWeb::tutorialsReceived, this, &CommunityManager::handleTutorials);
    connect(web, &ThreadWeb::operationFailed, this, &CommunityManager::handleOperationFailed);
    // Raises the count that the two operation handlers lower again. A new request also clears the
    // earlier failure, so the page goes from unreachable to loading.
    connect(web, &ThreadWeb::tutorialsRequested, this, [this] {
        changeState([this] {
            ++m_pending;
            m_unanswered = false;
        });
    });
    // Asking through a signal lets Qt run the request in the worker object's thread when that is
    // not this one.
    connect(this, &CommunityManager::tutorialsAsked, web, &ThreadWeb::requestGetTutorialsData);
}

// Both states are compared before and after the whole change, so a slot sees the final values. If
// the only request fails and nothing was ever received, both signals go out; if one of two fails,
// the count goes from 2 to 1 and neither does.
void CommunityManager::changeState(const std::function<void()> &change)
{
    const bool wasLoading = loading();
    const bool wasUnreachable = unreachable();
    change();
    if (loading() != wasLoading)
        emit loadingChanged(loading());
    if (unreachable() != wasUnreachable)
        emit unreachableChanged(unreachable());
}

// Leaves m_pending alone: the count rises when the worker reports the request through
// tutorialsRequested.
void CommunityManager::askTutorials()
{
    qCDebug(LOG_CAT_NETWORK) << "Tutorials asked again";
    emit tutorialsAsked();
}

QString CommunityManager::embedPrefix()
{
    if (KyServerConfig::useLocalServer()) {
        // The path is resolved as a relative one, so the base's final slash matters: a base path
        // /a/ gives /a/embed/, while /a gives /embed/.
        const QUrl base = KyServerConfig::baseUrl();
        // A refused local address gives no player at all rather than a relative one.
        return base.isValid() && !base.isEmpty()
                   ? base.resolved(QUrl(QLatin1String(kLocalEmbedPath))).toString()
                   : QString();
    }
    return QStringLiteral(KY_VIDEO_EMBED_URL);
}

CommunityManager::TutorialVideo CommunityManager::parseTutorialVideo(const QJsonObject &videoObject)
{
    // The id is kept as received; playerLink() checks it when a link is made.
    TutorialVideo video;
    video.name = videoObject.value(QLatin1String("name")).toString();
    video.videoId = videoObject.value(QLatin1String("video_id")).toString();
    // A fraction or a text is no start position: the video starts at its beginning.
    video.start = videoObject.value(QLatin1String("start")).toInt(0);
    return video;
}

void CommunityManager::handleOperationResult(int type, int status, QString result)
{
    // Each catalogue request ends here, answered or not; a failed one leaves the catalogue as it
    // was. A refused login asks for no catalogue: none is coming either.
    Q_UNUSED(result)
    if (type == RequestHandler::RequestType_GetTutorials) {
        changeState([this, status] {
            // The lower bound keeps an end that was never counted from making the total negative,
            // which would hide the next request from loading().
            m_pending = qMax(0, m_pending - 1);
            // A failure stays recorded when another request succeeds, until a new request clears
            // it.
            m_unanswered = m_unanswered || !status;
        });
    } else if (type == RequestHandler::RequestType_Login && !status) {
        // The count stays as it is because a login never raised it.
        changeState([this] { m_unanswered = true; });
    }
}

void CommunityManager::handleOperationFailed(int type, QString errorStr)
{
    Q_UNUSED(errorStr)
    if (type == RequestHandler::RequestType_GetTutorials)
        changeState([this] {
            // Same bookkeeping as in handleOperationResult, but this signal carries no status and
            // is a failure by itself.
            m_pending = qMax(0, m_pending - 1);
            m_unanswered = true;
        });
    else if (type == RequestHandler::RequestType_Login)
        changeState([this] { m_unanswered = true; });
}

// m_received is set before any check, so even a malformed reply keeps the page from being shown as
// unreachable.
void CommunityManager::handleTutorials(QJsonObject tutorialsObject)
{
    // Each reply replaces the whole catalogue; a malformed one leaves what was read before the
    // faulty element and tells the page nothing. The request ends with its operation's end.
    changeState([this] { m_received = true; });
    m_topVideos.clear();
    m_tutorialTypes.clear();

    const QJsonValue topVideos = tutorialsObject.value(QLatin1String("topVideos"));
    // An empty array is enough to go on, but without an array here the tutorials are not read
    // either.
    if (!topVideos.isArray())
        return;
    for (const QJsonValue &topVideo : topVideos.toArray()) {
        if (!topVideo.isObject())
            return;
        m_topVideos.append(readVideos(topVideo.toObject()));
    }

    const QJsonValue types = tutorialsObject.value(QLatin1String("tutorials"));
    if (!types.isArray())
        return;
    for (const QJsonValue &typeValue : types.toArray()) {
        if (!typeValue.isObject())
            return;
        const QJsonObject typeObject = typeValue.toObject();
        TutorialType type;
        type.name = readNames(typeObject);
        // Unlike the two outer lists, a missing list of sections, categories or tutorials counts
        // as empty and its owner is kept.
        for (const QJsonValue &sectionValue : typeObject.value(QLatin1String("sections")).toArray()) {
            // Leaving here drops the whole type under construction, as it is appended only once
            // complete: a bad section in the third type leaves the first two.
            if (!sectionValue.isObject())
                return;
            const QJsonObject sectionObject = sectionValue.toObject();
            TutorialSection section;
            section.name = readNames(sectionObject);
            for (const QJsonValue &categoryValue :
                 sectionObject.value(QLatin1String("categories")).toArray()) {
                if (!categoryValue.isObject())
                    return;
                const QJsonObject categoryObject = categoryValue.toObject();
                TutorialCategory category;
                // The category's object holds its language entries beside its "tutorials" list,
                // and its title is the name of this video.
                category.video = readVideos(categoryObject);
                for (const QJsonValue &tutorialValue :
                     categoryObject.value(QLatin1String("tutorials")).toArray()) {
                    if (!tutorialValue.isObject())
                        return;
                    category.tutorials.append(readVideos(tutorialValue.toObject()));
                }
                section.categories.append(category);
            }
            type.sections.append(section);
        }
        m_tutorialTypes.append(type);
    }

    // Sent once both lists are complete, and even when a count is unchanged, since the entries
    // behind it may be new.
    emit nbTopVideosChanged(m_topVideos.size());
    emit nbTutorialTypesChanged(m_tutorialTypes.size());
}

// Worked out at each call, so the next question after a change of language is answered in the new
// one.
QLocale::Language CommunityManager::language() const
{
    const QString locale = m_translations ? m_translations->locale() : KyServerConfig::localeName();
    // Only the language part counts: "fr_CA" reads the French entries.
    return QLocale(locale).language();
}

CommunityManager::TutorialVideo CommunityManager::video(const VideoMap &map) const
{
    // There is no fallback to English: a language without an entry, such as German, gives an empty
    // video.
    return map.value(language());
}

QString CommunityManager::playerLink(const TutorialVideo &video, bool autoplay) const
{
    const QString prefix = embedPrefix();
    // The link methods all pass through here, so this one check covers each id that reaches an
    // address.
    if (prefix.isEmpty() || !acceptableVideoId(video.videoId))
        return QString();
    // Id "ab_1" with start 30 and autoplay gives the prefix followed by
    // ab_1?start=30&rel=0&autoplay=1.
    QString link = prefix + video.videoId + QLatin1String("?start=") + QString::number(video.start) +
                   QLatin1String("&rel=0");
    if (autoplay)
        link += QLatin1String("&autoplay=1");
    return link;
}

// The pointer leads into m_tutorialTypes and dies when the next reply clears that list: use it at
// once and do not keep it.
const CommunityManager::TutorialSection *CommunityManager::section(int typeId, int sectionId) const
{
    if (!validIndex(typeId, m_tutorialTypes.size()))
        return nullptr;
    const TutorialType &type = m_tutorialTypes.at(typeId);
    return validIndex(sectionId, type.sections.size()) ? &type.sections.at(sectionId) : nullptr;
}

// Checks the type and section through section(), then its own index. The pointer has the same
// short life.
const CommunityManager::TutorialCategory *CommunityManager::category(int typeId, int sectionId,
                                                                     int categoryId) const
{
    const TutorialSection *owner = section(typeId, sectionId);
    if (!owner || !validIndex(categoryId, owner->categories.size()))
        return nullptr;
    return &owner->categories.at(categoryId);
}

QString CommunityManager::topVideoName(int id) const
{
    return validIndex(id, m_topVideos.size()) ? video(m_topVideos.at(id)).name : QString();
}

// The caller chooses autoplay here, whereas category and tutorial links always ask for it.
QString CommunityManager::topVideoLink(int id, bool autoplay) const
{
    return validIndex(id, m_topVideos.size()) ? playerLink(video(m_topVideos.at(id)), autoplay) : QString();
}

QString CommunityManager::tutorialTypeName(int id) const
{
    return validIndex(id, m_tutorialTypes.size()) ? m_tutorialTypes.at(id).name.value(language()) : QString();
}

int CommunityManager::tutorialTypeNbSections(int id) const
{
    return validIndex(id, m_tutorialTypes.size()) ? m_tutorialTypes.at(id).sections.size() : 0;
}

QString CommunityManager::tutorialSectionName(int typeId, int id) const
{
    const TutorialSection *found = section(typeId, id);
    return found ? found->name.value(language()) : QString();
}

// Returns 0 for an unknown section, so a loop over the categories simply does not run.
int CommunityManager::tutorialSectionNbCategories(int typeId, int id) const
{
    const TutorialSection *found = section(typeId, id);
    return found ? found->categories.size() : 0;
}

QString CommunityManager::tutorialCategoryName(int typeId, int sectionId, int categoryId) const
{
    const TutorialCategory *found = category(typeId, sectionId, categoryId);
    // A category has no name field of its own, so that of its video is given.
    return found ? video(found->video).name : QString();
}

QString CommunityManager::tutorialCategoryLink(int typeId, int sectionId, int categoryId) const
{
    const TutorialCategory *found = category(typeId, sectionId, categoryId);
    return found ? playerLink(video(found->video), true) : QString();
}

int CommunityManager::tutorialCategoryNbTutorials(int typeId, int sectionId, int categoryId) const
{
    const TutorialCategory *found = category(typeId, sectionId, categoryId);
    return found ? found->tutorials.size() : 0;
}

QString CommunityManager::tutorialName(int typeId, int sectionId, int categoryId, int tutorialId) const
{
    const TutorialCategory *found = category(typeId, sectionId, categoryId);
    // category() has checked the three outer indices; the last one is checked here, before at(),
    // which requires a valid index.
    return found && validIndex(tutorialId, found->tutorials.size())
               ? video(found->tutorials.at(tutorialId)).name
               : QString();
}

QString CommunityManager::tutorialLink(int typeId, int sectionId, int categoryId, int tutorialId) const
{
    const TutorialCategory *found = category(typeId, sectionId, categoryId);
    return found && validIndex(tutorialId, found->tutorials.size())
               ? playerLink(video(found->tutorials.at(tutorialId)), true)
               : QString();
}
