// The community page as a new user meets it: the real program's window against the local test
// service, after a login; the tutorials, the file-sharing site with a ze-vorod downloaded into
// the library, and a link to the forum. Driven by clicks on the window, screenshots of each step.
#include "../formats/sound/SoundFixtures.h"
#include "../support/KyWait.h"
#include "../support/ProgramSession.h"
#include "../support/UrlRecorder.h"
#include "../support/WebEngineTest.h"
#include "CommunityManager.h"
#include "KyServerConfig.h"
#include "KySound.h"
#include "LibraryTestSupport.h"
#include "LocalService.h"
#include "LoginManager.h"
#include "MainManager.h"
#include "ModalWindow.h"
#include "ModalsHandler.h"
#include "SoundManager.h"

#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

// Plays one unbroken session in the program's own window: login, tutorials, a download, the forum
// link. The setup slot puts the library and the service in place and registers the address
// recorder before the test slot starts the program, and each later step relies on the state the
// one before it left. Helpers look items up in the visible item tree and act on them with mouse
// and key events in window coordinates. What a web page holds is read through a small QML object,
// since scripts answer by callback. Closing runs the other way round, program before service.
class TestCommunityEndToEnd : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void tutorialsSiteAndLinks();
    void cleanupTestCase();

private:
    QQuickWindow *window() const { return MainManager::getInstance()->window(); }
    QQuickItem *findShown(QQuickItem *root, const std::function<bool(QQuickItem *)> &match) const;
    QQuickItem *named(const QString &name) const;
    QQuickItem *button(const QString &text) const;
    QQuickItem *leftEntry(const QString &text) const;
    bool clickItem(QQuickItem *item);
    bool click(const QString &text);
    bool typeInto(const QString &field, const QString &text);
    bool waitForModal(const QString &title);
    QVariant runScript(QObject *view, const QString &script);
    void screenshot(const QString &name);

    std::unique_ptr<LibraryTestSupport> m_library;
    std::unique_ptr<LocalService> m_service;
    SoundFixtures m_fixtures;
    QTemporaryDir m_downloads;
    UrlRecorder m_opened;
    // Null until the test slot has a window to create it in; runScript() must not be called before
    // that. The window becomes its parent and deletes it.
    QObject *m_probe = nullptr;
    QString m_shots;
};

void TestCommunityEndToEnd::initTestCase()
{
    QCoreApplication::setApplicationVersion(QStringLiteral("2.8.0"));
    m_library = std::make_unique<LibraryTestSupport>(LibraryTestSupport::Passphrase);
    m_service = std::make_unique<LocalService>();
    QVERIFY(m_service->isRunning());
    // The address is known only once the service runs, and both ways of passing it on are set
    // before the program is started in the test slot.
    qputenv("KY_LOCAL_SERVICE_URL", m_service->baseUrl().toString().toUtf8());
    KyServerConfig::setLocalBaseUrl(m_service->baseUrl());
    QVERIFY(m_fixtures.generate());
    m_opened.handle(
        {QStringLiteral("http"), QStringLiteral("https"), QStringLiteral("mailto"), QStringLiteral("file")});
    m_shots = QStringLiteral(KY_BINARY_DIR "/screenshots/community");
    QDir().mkpath(m_shots);
}

void TestCommunityEndToEnd::cleanupTestCase()
{
    // The program goes first: its window and web pages talk to the service, which must still be
    // there while they close.
    ProgramSession::closeProgram();
    m_service.reset();
}

// Depth-first search that returns the topmost match or null. The root is only a first candidate: a
// match deeper down replaces it, and a match in a later sibling replaces one in an earlier
// sibling. With two "Ok" buttons on show, the one in the later child is returned.
QQuickItem *TestCommunityEndToEnd::findShown(QQuickItem *root,
                                             const std::function<bool(QQuickItem *)> &match) const
{
    // opacity() is the item's own value, not its parents'. Stopping here therefore leaves out the
    // whole subtree: an opaque button inside a layer faded to 0 is not found, while one in a layer
    // at 0.1 is.
    if (!root || !root->isVisible() || root->opacity() <= 0)
        return nullptr;
    QQuickItem *found = match(root) ? root : nullptr;
    const QList<QQuickItem *> children = root->childItems();
    for (QQuickItem *child : children) {
        if (QQuickItem *inner = findShown(child, match))
            found = inner; // the last one drawn lies on top
    }
    return found;
}

QQuickItem *TestCommunityEndToEnd::named(const QString &name) const
{
    return findShown(window()->contentItem(), [&](QQuickItem *item) { return item->objectName() == name; });
}

QQuickItem *TestCommunityEndToEnd::button(const QString &text) const
{
    // Items without a text property yield an empty string. The class test matters because a
    // button's inner label can carry the same text and lies deeper, so it would replace the button
    // in findShown(). "contains" also accepts derived names and the suffix QML adds to its
    // generated classes.
    return findShown(window()->contentItem(), [&](QQuickItem *item) {
        return item->property("text").toString() == text && item->isEnabled() &&
               QByteArray(item->metaObject()->className()).contains("Button");
    });
}

QQuickItem *TestCommunityEndToEnd::leftEntry(const QString &text) const
{
    return findShown(window()->contentItem(), [&](QQuickItem *item) {
        return item->property("text").toString() == text &&
               QByteArray(item->metaObject()->className()).startsWith("LeftMenuListItem");
    });
}

bool TestCommunityEndToEnd::clickItem(QQuickItem *item)
{
    // Lookups return null when nothing matches, so their result can be passed straight in and the
    // caller's QVERIFY reports the miss.
    if (!item)
        return false;
    // The centre is taken in the item's own coordinates, then mapped to the window's. A 560 by 315
    // item is hit at (280, 157.5) of its own area, rounded after the mapping.
    const QPoint centre = item->mapToScene(QPointF(item->width() / 2, item->height() / 2)).toPoint();
    QTest::mouseClick(window(), Qt::LeftButton, Qt::NoModifier, centre);
    // Lets the event loop run so that handlers take effect before the caller looks. The true that
    // follows means the click was sent, not that something reacted to it.
    QTest::qWait(100);
    return true;
}

// The lookup is handed over as a function, not as an item, so that it can be repeated while the
// modal is still being built.
bool TestCommunityEndToEnd::click(const QString &text)
{
    // Clicked once the modal layer has faded in and takes input.
    return clickItem(WindowDriver::waitSettled([&] { return button(text); }));
}

bool TestCommunityEndToEnd::typeInto(const QString &field, const QString &text)
{
    QQuickItem *item = WindowDriver::waitSettled([&] { return named(field); });
    if (!clickItem(item))
        return false;
    // Select all and delete first: the field may already hold text, and the comparison at the end
    // wants exactly the typed text.
    QTest::keyClick(window(), Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(window(), Qt::Key_Backspace);
    // Keys are sent as Latin-1 characters, so the text must stay within that set; a character
    // outside it becomes 0.
    for (const QChar c : text)
        QTest::keyClick(window(), c.toLatin1());
    return item->property("text").toString() == text;
}

bool TestCommunityEndToEnd::waitForModal(const QString &title)
{
    return ProgramSession::waitForModal(title);
}

// Turns the asynchronous runJavaScript() into a call that returns the script's value. The flag has
// to be lowered before the script starts, or the true left by the previous call would end the wait
// at once with the old result.
QVariant TestCommunityEndToEnd::runScript(QObject *view, const QString &script)
{
    m_probe->setProperty("done", false);
    // Untyped parameters of a QML function are QVariant to the meta-object system, so both
    // arguments must be passed as QVariant for the call to be matched.
    QMetaObject::invokeMethod(m_probe, "run", Q_ARG(QVariant, QVariant::fromValue(view)),
                              Q_ARG(QVariant, script));
    if (!KyWait::until([this] { return m_probe->property("done").toBool(); }, 10000))
        return QStringLiteral("<no answer>");
    return m_probe->property("result");
}

void TestCommunityEndToEnd::screenshot(const QString &name)
{
    // Time for fades and page drawing to finish before the window is grabbed.
    QTest::qWait(600);
    const QImage image = window()->grabWindow();
    // A failed QVERIFY here marks the test as failed but leaves only this helper; the caller goes
    // on with its next step.
    QVERIFY(!image.isNull());
    QVERIFY(image.save(m_shots + QLatin1Char('/') + name + QStringLiteral(".png")));
}

void TestCommunityEndToEnd::tutorialsSiteAndLinks()
{
    // The service's account, its catalogue and a ze-vorod shared on its site.
    QVERIFY(m_service->addUser(QStringLiteral("nora"), QStringLiteral("it's \"mine\""),
                               QStringLiteral("nora@studio.online")) > 0);
    // "start" is left out on purpose in some entries: "Welcome" has none and must play from 0,
    // "First sounds" must play from 12. The names and ids are repeated literally in the checks
    // below, so change both together.
    const QJsonObject catalogue = QJsonDocument::fromJson(R"J({
      "topVideos": [
        {"en": {"name": "Welcome", "video_id": "welcome"}, "fr": {"name": "Bienvenue", "video_id": "bienvenue"}},
        {"en": {"name": "First sounds", "video_id": "sounds", "start": 12}, "fr": {"name": "Sons", "video_id": "sons"}}],
      "tutorials": [
        {"en": "Beginner", "fr": "Débutant", "sections": [
          {"en": "Getting started", "fr": "Premiers pas", "categories": [
            {"en": {"name": "Connecting", "video_id": "conn"}, "fr": {"name": "Brancher", "video_id": "brancher"},
             "tutorials": [{"en": {"name": "USB cable", "video_id": "usb", "start": 3}, "fr": {"name": "Câble", "video_id": "cable"}}]},
            {"en": {"name": "Overview", "video_id": "overview"}, "fr": {"name": "Présentation", "video_id": "pres"}, "tutorials": []}]}]},
        {"en": "Advanced", "fr": "Avancé", "sections": [
          {"en": "Effects", "fr": "Effets", "categories": [
            {"en": {"name": "Reverb", "video_id": "reverb"}, "fr": {"name": "Réverbération", "video_id": "reverb"}}]}]}]})J")
                                      .object();
    // A syntax error in the text above would give an empty object, not an error, and show up only
    // much later as missing videos.
    QVERIFY(!catalogue.isEmpty());
    m_service->control(QStringLiteral("tutorials"), catalogue);
    const KySoundPtr sound = KySound::fromBinary(m_fixtures.load(QStringLiteral("sound_layout1")));
    QVERIFY(sound);
    sound->setName(QStringLiteral("Shared pad"));
    // The name set above is how the imported item is recognised after the download. JSON cannot
    // carry raw bytes, hence the base64.
    m_service->control(QStringLiteral("community_file"),
                       QJsonObject{{"name", "demo.kysound"},
                                   {"base64", QString::fromLatin1(sound->toBinary(false).toBase64())}});

    MainManager *manager = MainManager::getInstance();
    // The library, the service address, the account and the catalogue all have to be in place
    // before this call.
    manager->init(false, true);
    // The helpers dereference window() without a check of their own.
    QVERIFY(window());
    // Uses the engine the window's content belongs to, so the probe lives beside the web views it
    // is given.
    QQmlComponent probe(qmlEngine(window()->contentItem()));
    probe.setData("import QtQuick 2.15\nQtObject { property var result; property bool done: false\n"
                  "function run(view, script) { view.runJavaScript(script, function(r) { result = r; done = "
                  "true }) } }",
                  QUrl());
    m_probe = probe.create();
    QVERIFY(m_probe);
    m_probe->setParent(window());

    // A new user: the welcome, then the login.
    QVERIFY(waitForModal(QStringLiteral("Welcome to di-zorurev!")));
    QVERIFY(click(QStringLiteral("I already have an account")));
    QVERIFY(waitForModal(QStringLiteral("Login to di-zorurev")));
    QVERIFY(typeInto(QStringLiteral("loginField"), QStringLiteral("nora")));
    QVERIFY(typeInto(QStringLiteral("passwordField"), QStringLiteral("it's \"mine\"")));
    QVERIFY(click(QStringLiteral("Ok")));
    LoginManager *login = manager->loginManager();
    QVERIFY(KyWait::until([&] { return login->isLoggedInToNetwork(); }, 30000));
    // Two is the number of top videos in the catalogue above; waiting for it ensures the catalogue
    // has arrived before the page is opened.
    QTRY_COMPARE_WITH_TIMEOUT(manager->communityManager()->nbTopVideos(), 2, 20000);
    // A modal still open would lie over the page and take the clicks that follow.
    QTRY_VERIFY_WITH_TIMEOUT(ModalsHandler::getInstance()->openedModals().isEmpty(), 20000);

    // The tutorials: the first video waits in the player, a top video button starts its video.
    // The page is built only now, after the catalogue came.
    QVERIFY(!window()->findChild<QQuickItem *>(QStringLiteral("tutorialsMenu")));
    QObject *navigation = window()->property("navigationMenu").value<QObject *>();
    QVERIFY(clickItem(navigation->property("communityButton").value<QQuickItem *>()));
    QQuickItem *player = nullptr;
    // The lambda also stores the item it finds, and the later steps keep using that pointer.
    QVERIFY(
        KyWait::until([&] { return (player = named(QStringLiteral("tutorialPlayer"))) != nullptr; }, 10000));
    QObject *playerView = player->property("webView").value<QObject *>();
    const QString embed = m_service->url(QStringLiteral("embed/")).toString();
    // The first video is only loaded: its address has no autoplay, unlike the one a click in the
    // tree produces. The title checked next comes from the loaded page, so it proves more than the
    // address does.
    QCOMPARE(player->property("url").toString(), embed + "welcome?start=0&rel=0");
    QTRY_COMPARE_WITH_TIMEOUT(playerView->property("title").toString(), QStringLiteral("Player welcome"),
                              15000);
    QVERIFY(click(QStringLiteral("First sounds")));
    QTRY_COMPARE_WITH_TIMEOUT(playerView->property("title").toString(), QStringLiteral("Player sounds"),
                              15000);
    // The state text comes from the player's page itself, showing that the catalogue's start of 12
    // got through and that the click started playback.
    QCOMPARE(runScript(playerView, QStringLiteral("document.getElementById('state').textContent")).toString(),
             QStringLiteral("start 12 - playing"));
    screenshot(QStringLiteral("1-player"));

    // The tree, opened level by level; a tutorial plays at the top of the page.
    auto header = [this](const QString &name, const QString &text) {
        // Both name and text are needed, as "Beginner" and "Advanced" are both type headers. Rows
        // of a closed level are not visible and give null, so waiting for a header below proves
        // that its parent has opened.
        return findShown(window()->contentItem(), [&](QQuickItem *i) {
            return i->objectName() == name && i->property("text").toString() == text;
        });
    };
    QVERIFY(clickItem(header("typeHeader", "Beginner")));
    QVERIFY(KyWait::until([&] { return header("sectionHeader", "Getting started") != nullptr; }, 5000));
    QVERIFY(clickItem(header("sectionHeader", "Getting started")));
    QVERIFY(KyWait::until([&] { return header("categoryHeader", "Connecting") != nullptr; }, 5000));
    QVERIFY(clickItem(header("categoryHeader", "Connecting")));
    QVERIFY(KyWait::until([&] { return header("tutorialHeader", "USB cable") != nullptr; }, 5000));
    screenshot(QStringLiteral("2-tree"));
    QVERIFY(clickItem(header("tutorialHeader", "USB cable")));
    QCOMPARE(player->property("url").toString(), embed + "usb?start=3&rel=0&autoplay=1");
    QTRY_COMPARE_WITH_TIMEOUT(playerView->property("title").toString(), QStringLiteral("Player usb"), 15000);

    // Full window on and off, asked by the player's page.
    // The player's page answers a click once its script has run; it leaves full screen on the
    // next click only once it is in it.
    QQuickItem *frame = named(QStringLiteral("playerFrame"));
    QTRY_COMPARE_WITH_TIMEOUT(runScript(playerView, QStringLiteral("document.readyState")).toString(),
                              QStringLiteral("complete"), 20000);
    QVERIFY(clickItem(frame));
    QTRY_VERIFY_WITH_TIMEOUT(frame->width() > 560, 10000);
    // Checks the 16:9 shape without depending on the window's size: the small frame gives 560 *
    // 720 / 315 = 1280 as well. Rounding absorbs the fractions of the enlarged size.
    QCOMPARE(qRound(frame->width() * 720 / frame->height()), 1280);
    screenshot(QStringLiteral("3-full-window"));
    QTRY_VERIFY_WITH_TIMEOUT(
        runScript(playerView, QStringLiteral("document.fullscreenElement !== null")).toBool(), 20000);
    QVERIFY(clickItem(frame));
    QTRY_COMPARE_WITH_TIMEOUT(frame->size(), QSizeF(560, 315), 10000);

    // The file-sharing site: its login form holds the account.
    QVERIFY(clickItem(leftEntry(QStringLiteral("File sharing"))));
    QQuickItem *site = nullptr;
    QVERIFY(
        KyWait::until([&] { return (site = named(QStringLiteral("fileSharingView"))) != nullptr; }, 10000));
    QObject *profile = site->property("profile").value<QObject *>();
    // Set before the link is clicked, so that the file lands in the temporary folder, where its
    // removal can be checked.
    profile->setProperty("downloadPath", m_downloads.path());
    const QString loginPage = CommunityManager::communitySiteUrl() + QStringLiteral("di-zorurev-login");
    // Both conditions are needed: the address can already be the new one while the page is still
    // loading.
    QTRY_VERIFY_WITH_TIMEOUT(
        site->property("url").toString() == loginPage && !site->property("loading").toBool(), 15000);
    // Polled, since the form may be filled after the load ends. The password holds both kinds of
    // quotes, so it arrives intact only if it is escaped properly on its way into the page.
    QTRY_COMPARE_WITH_TIMEOUT(
        runScript(site, QStringLiteral("[document.getElementById('ks_user_login').value, "
                                       "document.getElementById('ks_user_pass').value]"))
            .toStringList(),
        (QStringList{"nora", "it's \"mine\""}), 10000);
    screenshot(QStringLiteral("4-site"));

    // A ze-vorod downloaded from the site goes into the library; the downloaded file goes away.
    QSignalSpy imports(manager->soundManager(), &SoundManager::importSoundsFromOutsideAsked);
    // The rectangle is relative to the page's visible area, so its middle can be mapped from the
    // web view to the window for a mouse click.
    const QVariantList rect =
        runScript(site, QStringLiteral("(function() { var r = document.getElementById("
                                       "'demo_kysound').getBoundingClientRect();"
                                       " return [r.left + r.width / 2, r.top + r.height / 2]; })()"))
            .toList();
    // If the link is not on the page the script gives no array and the list is empty; this stops
    // the test before at(0) and at(1) are read.
    QCOMPARE(rect.size(), 2);
    const QPointF link = site->mapToScene(QPointF(rect.at(0).toReal(), rect.at(1).toReal()));
    QTest::mouseClick(window(), Qt::LeftButton, Qt::NoModifier, link.toPoint());
    QTRY_COMPARE_WITH_TIMEOUT(imports.size(), 1, 15000);
    const auto imported = imports.first().at(0).value<QVector<KyLibraryItem>>();
    QCOMPARE(imported.size(), 1);
    QCOMPARE(imported.first().name(), QStringLiteral("Shared pad"));
    QVERIFY(imported.first().isFromCommunity());
    // Polled because the file may be removed only after the import signal has been seen.
    QTRY_VERIFY(!QFile::exists(m_downloads.filePath(QStringLiteral("demo.kysound"))));
    screenshot(QStringLiteral("5-site-after-download"));

    // The links: the forum opens in the system's browser.
    QVERIFY(clickItem(leftEntry(QStringLiteral("Links"))));
    // Emptied just before the click, so the comparison below covers this link alone; a second
    // address opened by the same click would fail it too.
    m_opened.clear();
    QVERIFY(click(QStringLiteral("Visit the forum")));
    QCOMPARE(m_opened.take(), QStringList{CommunityManager::makerSiteUrl() + QStringLiteral("en/forum/")});
    screenshot(QStringLiteral("6-links"));
}

int main(int argc, char **argv)
{
    return runWebEngineTest<TestCommunityEndToEnd>(argc, argv);
}

#include "tst_community_e2e.moc"
