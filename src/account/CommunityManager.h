#pragma once

#include <QJsonObject>
#include <QList>
#include <QLocale>
#include <QMap>
#include <QObject>
#include <QString>
#include <QUrl>

#include <functional>

class TranslationHandler;

// The tutorial and video catalogue of the community page. The web worker delivers the catalogue
// after each web login; this manager keeps it and answers the page with names and player links
// in the interface language. It lives on the GUI thread and never sends a request itself.
class CommunityManager : public QObject
{
    Q_OBJECT
    Q_PROPERTY(int nbTopVideos READ nbTopVideos NOTIFY nbTopVideosChanged)
    Q_PROPERTY(int nbTutorialTypes READ nbTutorialTypes NOTIFY nbTutorialTypesChanged)
    // The catalogue was asked for and has not come yet: the page says that it is loading.
    Q_PROPERTY(bool loading READ loading NOTIFY loadingChanged)
    // No catalogue has come, none is on its way, and the service could not be reached for it
    // (or for the login that asks for it): the page says so and offers to try again.
    Q_PROPERTY(bool unreachable READ unreachable NOTIFY unreachableChanged)
    // The outside web sites the community page opens; each ends with "/" where a path follows.
    Q_PROPERTY(QString communitySiteUrl READ communitySiteUrl CONSTANT)
    Q_PROPERTY(QString makerSiteUrl READ makerSiteUrl CONSTANT)
    Q_PROPERTY(QString scalesAppUrl READ scalesAppUrl CONSTANT)
    Q_PROPERTY(QString chatInvitationUrl READ chatInvitationUrl CONSTANT)

public:
    struct TutorialVideo
    {
        QString name;
        QString videoId;
        int start = 0;
    };
    using VideoMap = QMap<QLocale::Language, TutorialVideo>;
    using NameMap = QMap<QLocale::Language, QString>;

    struct TutorialCategory
    {
        VideoMap video;
        QList<VideoMap> tutorials;
    };
    struct TutorialSection
    {
        NameMap name;
        QList<TutorialCategory> categories;
    };
    struct TutorialType
    {
        NameMap name;
        QList<TutorialSection> sections;
    };

    // translations: whose locale chooses the language of the answers; without one, the locale
    // the shell gave the network clients.
    explicit CommunityManager(TranslationHandler *translations, QObject *parent = nullptr);

    int nbTopVideos() const { return m_topVideos.size(); }
    int nbTutorialTypes() const { return m_tutorialTypes.size(); }
    bool loading() const { return m_pending > 0; }
    bool unreachable() const { return m_unanswered && !m_received && m_pending == 0; }
    // Asks the web worker for the catalogue again (the page's "Retry"): it needs no login.
    Q_INVOKABLE void askTutorials();

    // An index outside the catalogue gives an empty text, 0 or an empty link.
    Q_INVOKABLE QString topVideoName(int id) const;
    Q_INVOKABLE QString topVideoLink(int id, bool autoplay) const;
    Q_INVOKABLE QString tutorialTypeName(int id) const;
    Q_INVOKABLE int tutorialTypeNbSections(int id) const;
    Q_INVOKABLE QString tutorialSectionName(int typeId, int id) const;
    Q_INVOKABLE int tutorialSectionNbCategories(int typeId, int id) const;
    Q_INVOKABLE QString tutorialCategoryName(int typeId, int sectionId, int categoryId) const;
    Q_INVOKABLE QString tutorialCategoryLink(int typeId, int sectionId, int categoryId) const;
    Q_INVOKABLE int tutorialCategoryNbTutorials(int typeId, int sectionId, int categoryId) const;
    Q_INVOKABLE QString tutorialName(int typeId, int sectionId, int categoryId, int tutorialId) const;
    Q_INVOKABLE QString tutorialLink(int typeId, int sectionId, int categoryId, int tutorialId) const;

    // The address of the video service's embedded player, to which a video id is appended.
    static QString embedPrefix();
    static TutorialVideo parseTutorialVideo(const QJsonObject &videoObject);

    // --- The community web sites (CommunityManagerSite.cpp) ---
    // The file-sharing site; under "--local" the local test service's stand-in pages. Empty when
    // the local address is refused.
    static QString communitySiteUrl();
    static QString makerSiteUrl();
    static QString scalesAppUrl();
    static QString chatInvitationUrl();
    // True for a page whose origin (scheme, host and port) is the community site's, over https
    // unless the local test service stands in: only such pages get the account's password.
    Q_INVOKABLE static bool isCommunityOrigin(const QUrl &url);
    // What becomes of a finished download saved at path from source: "sound" and "music" go to
    // the libraries, "open" to the default application (documents of the site only), "" stays.
    Q_INVOKABLE static QString downloadTarget(const QString &path, const QUrl &source);
    // Why a download of the site saved at path did not complete, for the user: the web engine's
    // file reasons (its interrupt reasons 1 to 19) as the folder's cause (no space, no write
    // permission), the others in the engine's words.
    static QString downloadFailureText(const QString &path, int interruptReason, const QString &reasonText);
    // Tells the user, in a notification, that the download saved at path failed; nothing for a
    // download the user cancelled or that the program's end stopped (reasons 40 and above).
    Q_INVOKABLE void reportFailedDownload(const QString &path, int interruptReason,
                                          const QString &reasonText);

signals:
    void nbTopVideosChanged(int nbTopVideos);
    void nbTutorialTypesChanged(int nbTutorialTypes);
    void loadingChanged(bool loading);
    void unreachableChanged(bool unreachable);
    // Connected to the web worker's catalogue request.
    void tutorialsAsked();

private slots:
    void handleOperationResult(int type, int status, QString result);
    void handleTutorials(QJsonObject tutorialsObject);
    void handleOperationFailed(int type, QString errorStr);

private:
    QLocale::Language language() const;
    TutorialVideo video(const VideoMap &map) const;
    QString playerLink(const TutorialVideo &video, bool autoplay) const;
    const TutorialSection *section(int typeId, int sectionId) const;
    const TutorialCategory *category(int typeId, int sectionId, int categoryId) const;

    TranslationHandler *m_translations = nullptr;
    QList<VideoMap> m_topVideos;
    QList<TutorialType> m_tutorialTypes;
    // The catalogue requests on their way: each ends with one outcome of its own, so the page
    // loads until the last of them has ended, not until the first one fails.
    int m_pending = 0;
    bool m_received = false;
    bool m_unanswered = false;

    // Runs `change` on the state, then tells what it changed.
    void changeState(const std::function<void()> &change);
};
