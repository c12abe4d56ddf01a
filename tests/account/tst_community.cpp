// The tutorial catalogue: read from the web worker's reply, answered in the interface language and
// turned into player links.
#include "CommunityManager.h"
#include "KyServerConfig.h"
#include "Notification.h"
#include "NotificationHandler.h"
#include "ThreadWeb.h"
#include "TranslationHandler.h"

#include <QCoreApplication>
#include <QJsonDocument>
#include <QSettings>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

#include <csignal>

#include <sys/resource.h>

// Declared ahead of the fixtures: the meta-object compiler loses its way in long raw strings.
class TstCommunity : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup();
    void cleanupTestCase();
    // Qt Test runs a slot with the _data suffix first, then the slot of the same name once for
    // each row it added. The two names must therefore stay in step.
    void catalogue_data();
    void catalogue();
    // The page loads while a catalogue request is out and says the service could not be reached
    // only once none is; a failure of one of two requests does not end the wait for the other.
    void loadingFollowsItsRequests();
    // A local address the password may not go to gives no player either.
    void refusedLocalAddressGivesNoLink();
    // Which pages get the account's password, and what becomes of a finished download.
    void communityOrigin_data();
    void communityOrigin();
    void downloadTarget_data();
    void downloadTarget();
    // A download of the site that did not complete is told, with its cause.
    void failedDownloadTold_data();
    void failedDownloadTold();
};

namespace {
// The player prefixes are written out here instead of being asked of the manager, so a wrong base
// address shows up as a difference in the expected links.
const QString kPlayer = QStringLiteral("https://video-player.example/embed/");
const QString kLocalPlayer = QStringLiteral("http://127.0.0.1:8787/embed/");

// Three top videos and two tutorial types, with names and most ids different in the two languages,
// so that a text taken from the wrong language is noticed. Some entries have no start and the
// Reverb category has no tutorials key: both are accepted, the first as start 0 and the second as
// a category with no tutorials.
const QByteArray kFull = R"J({
  "topVideos": [
    {"en": {"name": "Welcome", "video_id": "abcDEF-12_3", "start": 5},
     "fr": {"name": "Bienvenue", "video_id": "frWelc0me", "start": 7}},
    {"en": {"name": "First sounds", "video_id": "snd1"}, "fr": {"name": "Premiers sons", "video_id": "snd1fr"}},
    {"en": {"name": "Music", "video_id": "mus1", "start": 30}, "fr": {"name": "Musique", "video_id": "mus1", "start": 30}}
  ],
  "tutorials": [
    {"en": "Beginner", "fr": "Débutant", "sections": [
      {"en": "Getting started", "fr": "Premiers pas", "categories": [
        {"en": {"name": "Connecting", "video_id": "conn"}, "fr": {"name": "Brancher", "video_id": "connfr"},
         "tutorials": [
           {"en": {"name": "USB cable", "video_id": "usb", "start": 3}, "fr": {"name": "Câble USB", "video_id": "usbfr", "start": 4}},
           {"en": {"name": "Headphones", "video_id": "hp"}, "fr": {"name": "Casque", "video_id": "hpfr"}}
         ]},
        {"en": {"name": "Overview", "video_id": "ovw", "start": 10}, "fr": {"name": "Présentation", "video_id": "ovwfr", "start": 10},
         "tutorials": []}
      ]}
    ]},
    {"en": "Advanced", "fr": "Avancé", "sections": [
      {"en": "Effects", "fr": "Effets", "categories": [
        {"en": {"name": "Reverb", "video_id": "rvb"}, "fr": {"name": "Réverbération", "video_id": "rvbfr"}}
      ]}
    ]}
  ]
})J";

// The lines describe() must give for kFull in English, with p as the player prefix. One arg(p)
// fills both links of a top video, since QString::arg replaces every occurrence of the lowest
// marker. The layout has to match the format strings in describe() character for character.
QStringList fullEnglish(const QString &p)
{
    return {
        QStringLiteral("counts: top=3 types=2"),
        QStringLiteral(
            "top 0: Welcome | %1abcDEF-12_3?start=5&rel=0 | %1abcDEF-12_3?start=5&rel=0&autoplay=1")
            .arg(p),
        QStringLiteral("top 1: First sounds | %1snd1?start=0&rel=0 | %1snd1?start=0&rel=0&autoplay=1").arg(p),
        QStringLiteral("top 2: Music | %1mus1?start=30&rel=0 | %1mus1?start=30&rel=0&autoplay=1").arg(p),
        QStringLiteral("type 0: Beginner [1]"),
        QStringLiteral("section 0.0: Getting started [2]"),
        QStringLiteral("category 0.0.0: Connecting | %1conn?start=0&rel=0&autoplay=1 [2]").arg(p),
        QStringLiteral("tutorial 0.0.0.0: USB cable | %1usb?start=3&rel=0&autoplay=1").arg(p),
        QStringLiteral("tutorial 0.0.0.1: Headphones | %1hp?start=0&rel=0&autoplay=1").arg(p),
        QStringLiteral("category 0.0.1: Overview | %1ovw?start=10&rel=0&autoplay=1 [0]").arg(p),
        QStringLiteral("type 1: Advanced [1]"),
        QStringLiteral("section 1.0: Effects [1]"),
        QStringLiteral("category 1.0.0: Reverb | %1rvb?start=0&rel=0&autoplay=1 [0]").arg(p)};
}

// Every name, count and link of the catalogue, one line per item, plus a line for any getter
// that answers for an index outside the catalogue.
QStringList describe(const CommunityManager &m)
{
    // The counts come first, so a catalogue of the wrong size is visible in the first line that
    // differs.
    QStringList lines{
        QStringLiteral("counts: top=%1 types=%2").arg(m.nbTopVideos()).arg(m.nbTutorialTypes())};
    // Gathers the answers for all outside indexes into one flag. It is only ever set, so a later
    // correct answer can't hide an earlier wrong one.
    bool outsideAnswered = false;
    // The two nearest indexes outside the list. With three videos these are -1 and 3; with an
    // empty catalogue they are -1 and 0.
    for (int bad : {-1, m.nbTopVideos()})
        outsideAnswered |= !m.topVideoName(bad).isEmpty() || !m.topVideoLink(bad, true).isEmpty();
    // Each video is asked for its link twice, first without and then with autoplay, which gives
    // the two links on its line.
    for (int i = 0; i < m.nbTopVideos(); ++i)
        lines << QStringLiteral("top %1: %2 | %3 | %4")
                     .arg(i)
                     .arg(m.topVideoName(i), m.topVideoLink(i, false), m.topVideoLink(i, true));
    // Runs one step past both ends on purpose. With two types, t takes -1, 0, 1 and 2, where -1
    // and 2 only feed the outside check and 0 and 1 produce lines. The three inner loops work the
    // same way.
    for (int t = -1; t <= m.nbTutorialTypes(); ++t) {
        const bool typeOut = t < 0 || t == m.nbTutorialTypes();
        if (typeOut) {
            // A type outside the catalogue must give nothing at the deeper levels either, even
            // though the section, category and tutorial indexes passed along are 0.
            outsideAnswered |=
                !m.tutorialTypeName(t).isEmpty() || m.tutorialTypeNbSections(t) != 0 ||
                !m.tutorialSectionName(t, 0).isEmpty() || m.tutorialSectionNbCategories(t, 0) != 0 ||
                !m.tutorialCategoryName(t, 0, 0).isEmpty() || !m.tutorialCategoryLink(t, 0, 0).isEmpty() ||
                m.tutorialCategoryNbTutorials(t, 0, 0) != 0 || !m.tutorialName(t, 0, 0, 0).isEmpty() ||
                !m.tutorialLink(t, 0, 0, 0).isEmpty();
            continue;
        }
        const int nbSections = m.tutorialTypeNbSections(t);
        lines << QStringLiteral("type %1: %2 [%3]").arg(t).arg(m.tutorialTypeName(t)).arg(nbSections);
        for (int s = -1; s <= nbSections; ++s) {
            // The type is valid here and only the section is outside, so this checks the bounds of
            // the second level separately.
            if (s < 0 || s == nbSections) {
                outsideAnswered |=
                    !m.tutorialSectionName(t, s).isEmpty() || m.tutorialSectionNbCategories(t, s) != 0 ||
                    !m.tutorialCategoryLink(t, s, 0).isEmpty() || !m.tutorialLink(t, s, 0, 0).isEmpty();
                continue;
            }
            const int nbCategories = m.tutorialSectionNbCategories(t, s);
            lines << QStringLiteral("section %1.%2: %3 [%4]")
                         .arg(t)
                         .arg(s)
                         .arg(m.tutorialSectionName(t, s))
                         .arg(nbCategories);
            for (int c = -1; c <= nbCategories; ++c) {
                if (c < 0 || c == nbCategories) {
                    outsideAnswered |= !m.tutorialCategoryName(t, s, c).isEmpty() ||
                                       !m.tutorialCategoryLink(t, s, c).isEmpty() ||
                                       m.tutorialCategoryNbTutorials(t, s, c) != 0 ||
                                       !m.tutorialName(t, s, c, 0).isEmpty();
                    continue;
                }
                const int nbTutorials = m.tutorialCategoryNbTutorials(t, s, c);
                // Name and link go in through one two-argument arg() call, which replaces both
                // markers in a single pass. A percent sign in a name can therefore not be mistaken
                // for the place of the link. The number in brackets is the count the manager
                // reports, and the loop below relies on that same count.
                lines << QStringLiteral("category %1.%2.%3: %4 | %5 [%6]")
                             .arg(t)
                             .arg(s)
                             .arg(c)
                             .arg(m.tutorialCategoryName(t, s, c), m.tutorialCategoryLink(t, s, c))
                             .arg(nbTutorials);
                for (int u = -1; u <= nbTutorials; ++u) {
                    if (u < 0 || u == nbTutorials) {
                        outsideAnswered |=
                            !m.tutorialName(t, s, c, u).isEmpty() || !m.tutorialLink(t, s, c, u).isEmpty();
                        continue;
                    }
                    lines << QStringLiteral("tutorial %1.%2.%3.%4: %5 | %6")
                                 .arg(t)
                                 .arg(s)
                                 .arg(c)
                                 .arg(u)
                                 .arg(m.tutorialName(t, s, c, u), m.tutorialLink(t, s, c, u));
                }
            }
        }
    }
    // No expected list contains this line, so a single wrong answer makes the comparison in
    // catalogue() fail. It is added only in that case, which keeps the expected lists free of a
    // line about success.
    if (outsideAnswered)
        lines << QStringLiteral("a getter answered outside the catalogue");
    return lines;
}
} // namespace

void TstCommunity::initTestCase()
{
    // These settings come before any test because the tests write the chosen language through a
    // default QSettings, whose store is picked by the organization and application names. Under
    // the test names it stays apart from the program's own settings.
    QStandardPaths::setTestModeEnabled(true);
    QCoreApplication::setOrganizationName(QStringLiteral("di-zorurev-tests"));
    QCoreApplication::setApplicationName(QStringLiteral("tst_community"));
}

// Runs after each test function and, for the data-driven ones, after each row. The server modes
// and the local address are static state, so without this a local row would change the links and
// origins expected by the rows after it. It also leaves an empty local address for
// refusedLocalAddressGivesNoLink(), which supplies its address through the environment only.
void TstCommunity::cleanup()
{
    KyServerConfig::setModes(false, false);
    KyServerConfig::setLocalBaseUrl(QUrl());
}

void TstCommunity::cleanupTestCase()
{
    // The tests share this one instance and send their replies through its signals, so it goes
    // only after the last of them. The managers that listened to it were locals of the tests and
    // are gone by then.
    delete ThreadWeb::getInstance();
}

// Each row holds a raw reply, the interface language, whether the local service is used, the lines
// describe() must return and the change signals in their order. An empty signal list means that
// neither count signal may be sent, which is a different result from both being sent with 0.
void TstCommunity::catalogue_data()
{
    QTest::addColumn<QByteArray>("reply");
    QTest::addColumn<QString>("locale");
    QTest::addColumn<bool>("local");
    QTest::addColumn<QStringList>("expected");
    QTest::addColumn<QStringList>("signalsSeen");

    const QStringList none;
    // What describe() returns for an empty catalogue: the counts line alone, because none of its
    // loops finds an item to describe.
    const QStringList empty{QStringLiteral("counts: top=0 types=0")};

    QTest::newRow("full") << kFull << "en_US" << false << fullEnglish(kPlayer)
                          << QStringList{"top 3", "types 2"};
    QTest::newRow("full under --local")
        << kFull << "en_US" << true << fullEnglish(kLocalPlayer) << QStringList{"top 3", "types 2"};
    QTest::newRow("full in French")
        << kFull << "fr_FR" << false
        << QStringList{QStringLiteral("counts: top=3 types=2"),
                       "top 0: Bienvenue | " + kPlayer + "frWelc0me?start=7&rel=0 | " + kPlayer +
                           "frWelc0me?start=7&rel=0&autoplay=1",
                       "top 1: Premiers sons | " + kPlayer + "snd1fr?start=0&rel=0 | " + kPlayer +
                           "snd1fr?start=0&rel=0&autoplay=1",
                       "top 2: Musique | " + kPlayer + "mus1?start=30&rel=0 | " + kPlayer +
                           "mus1?start=30&rel=0&autoplay=1",
                       QStringLiteral("type 0: Débutant [1]"),
                       QStringLiteral("section 0.0: Premiers pas [2]"),
                       "category 0.0.0: Brancher | " + kPlayer + "connfr?start=0&rel=0&autoplay=1 [2]",
                       QStringLiteral("tutorial 0.0.0.0: Câble USB | ") + kPlayer +
                           "usbfr?start=4&rel=0&autoplay=1",
                       "tutorial 0.0.0.1: Casque | " + kPlayer + "hpfr?start=0&rel=0&autoplay=1",
                       QStringLiteral("category 0.0.1: Présentation | ") + kPlayer +
                           "ovwfr?start=10&rel=0&autoplay=1 [0]",
                       QStringLiteral("type 1: Avancé [1]"),
                       QStringLiteral("section 1.0: Effets [1]"),
                       QStringLiteral("category 1.0.0: Réverbération | ") + kPlayer +
                           "rvbfr?start=0&rel=0&autoplay=1 [0]"}
        << QStringList{"top 3", "types 2"};

    // Each reply first empties what the previous one left, signals or not.
    QTest::newRow("empty arrays") << QByteArray(R"({"topVideos": [], "tutorials": []})") << "en_US" << false
                                  << empty << QStringList{"top 0", "types 0"};
    // A missing array isn't the same as an empty one. Both leave the counts at 0, but here no
    // signal is sent, while the row above expects both signals with 0.
    QTest::newRow("no topVideos") << QByteArray(R"({"tutorials": []})") << "en_US" << false << empty << none;
    // An object in place of the array is handled like a missing one, even if it looks like a valid
    // entry.
    QTest::newRow("topVideos an object")
        << QByteArray(R"({"topVideos": {"en": {"name": "A", "video_id": "a"}}, "tutorials": []})") << "en_US"
        << false << empty << none;
    // Reading stops at the first faulty entry and keeps what came before it. A stays, the number 5
    // ends the reading, and neither C nor the well-formed tutorial type after it is taken: one top
    // video, no types and no signals.
    QTest::newRow("second top video a number")
        << QByteArray(R"J({"topVideos": [{"en": {"name": "A", "video_id": "a"}}, 5,
                                         {"en": {"name": "C", "video_id": "c"}}],
                          "tutorials": [{"en": "T", "sections": []}]})J")
        << "en_US" << false
        << QStringList{QStringLiteral("counts: top=1 types=0"), "top 0: A | " + kPlayer +
                                                                    "a?start=0&rel=0 | " + kPlayer +
                                                                    "a?start=0&rel=0&autoplay=1"}
        << none;
    // The top videos are valid here, yet no "top 0" is expected. The signals are sent only after
    // both parts of the reply have been read, so a fault in the second part also silences the
    // first.
    QTest::newRow("tutorials not an array")
        << QByteArray(
               R"({"topVideos": [], "tutorials": {"sections": [], "categories": [], "tutorials": []}})")
        << "en_US" << false << empty << none;
    // The type that holds the faulty tutorial goes whole; the complete one before it stays.
    QTest::newRow("faulty tutorial drops its type")
        << QByteArray(R"J({"topVideos": [], "tutorials": [
               {"en": "Kept", "sections": []},
               {"en": "Dropped", "sections": [{"en": "S", "categories": [
                   {"en": {"name": "C", "video_id": "c"}, "tutorials": [{"en": {"name": "U", "video_id": "u"}}, "x"]}]}]}]})J")
        << "en_US" << false
        << QStringList{QStringLiteral("counts: top=0 types=1"), QStringLiteral("type 0: Kept [0]")} << none;
    // A tutorials key that is missing or isn't a list counts as no tutorials and isn't a fault.
    // All three categories stay with [0] and both signals are sent, unlike the faulty element
    // inside a list in the row above, which costs the whole type.
    QTest::newRow("category without tutorials")
        << QByteArray(
               R"J({"topVideos": [], "tutorials": [{"en": "T", "sections": [{"en": "S", "categories": [
               {"en": {"name": "Alone", "video_id": "alone", "start": 2}, "tutorials": []},
               {"en": {"name": "No key", "video_id": "nokey"}},
               {"en": {"name": "Not a list", "video_id": "nolist"}, "tutorials": 7}]}]}]})J")
        << "en_US" << false
        << QStringList{QStringLiteral("counts: top=0 types=1"),
                       QStringLiteral("type 0: T [1]"),
                       QStringLiteral("section 0.0: S [3]"),
                       "category 0.0.0: Alone | " + kPlayer + "alone?start=2&rel=0&autoplay=1 [0]",
                       "category 0.0.1: No key | " + kPlayer + "nokey?start=0&rel=0&autoplay=1 [0]",
                       "category 0.0.2: Not a list | " + kPlayer + "nolist?start=0&rel=0&autoplay=1 [0]"}
        << QStringList{"top 0", "types 1"};
    // Only a whole number is used as the start. 12.5 becomes 0, not 12, and the text "12" becomes
    // 0 as well. None of these counts as a fault, so all three videos stay and the signals are
    // sent.
    QTest::newRow("start missing, fractional or text")
        << QByteArray(R"J({"topVideos": [{"en": {"name": "Missing", "video_id": "m"}},
                                         {"en": {"name": "Fraction", "video_id": "f", "start": 12.5}},
                                         {"en": {"name": "Text", "video_id": "t", "start": "12"}}],
                          "tutorials": []})J")
        << "en_US" << false
        << QStringList{QStringLiteral("counts: top=3 types=0"),
                       "top 0: Missing | " + kPlayer + "m?start=0&rel=0 | " + kPlayer +
                           "m?start=0&rel=0&autoplay=1",
                       "top 1: Fraction | " + kPlayer + "f?start=0&rel=0 | " + kPlayer +
                           "f?start=0&rel=0&autoplay=1",
                       "top 2: Text | " + kPlayer + "t?start=0&rel=0 | " + kPlayer +
                           "t?start=0&rel=0&autoplay=1"}
        << QStringList{"top 3", "types 0"};
    // No fallback to English: an empty name, and a link without an id starting at 0.
    QTest::newRow("only en under French")
        << QByteArray(R"J({"topVideos": [{"en": {"name": "Only", "video_id": "only", "start": 9}}],
                          "tutorials": [{"en": "T", "sections": [{"en": "S", "categories": [
                              {"en": {"name": "C", "video_id": "c"},
                               "tutorials": [{"en": {"name": "U", "video_id": "u", "start": 4}}]}]}]}]})J")
        << "fr_FR" << false
        << QStringList{QStringLiteral("counts: top=1 types=1"),
                       "top 0:  | " + kPlayer + "?start=0&rel=0 | " + kPlayer + "?start=0&rel=0&autoplay=1",
                       QStringLiteral("type 0:  [1]"),
                       QStringLiteral("section 0.0:  [1]"),
                       "category 0.0.0:  | " + kPlayer + "?start=0&rel=0&autoplay=1 [1]",
                       "tutorial 0.0.0.0:  | " + kPlayer + "?start=0&rel=0&autoplay=1"}
        << QStringList{"top 1", "types 1"};

    // The two sides of the length limit for an id: 64 characters still give a link, 65 give none.
    const QString longest(64, QLatin1Char('a'));
    const QString tooLong(65, QLatin1Char('a'));
    // A refused id empties only the links. The entry keeps its name and its place, so the count is
    // still 7 and the indexes don't shift. The accepted ids in kFull use letters, digits, hyphens
    // and underscores; the refused ones here contain something else or are too long. The same
    // check applies to categories and tutorials. The reply is built as a QString first so that the
    // two long ids can be put in for %1 and %2.
    QTest::newRow("hostile video_id")
        << QJsonDocument::fromJson(QString::fromUtf8(R"J({"topVideos": [
                   {"en": {"name": "Script", "video_id": "x><script>alert(1)</script>"}},
                   {"en": {"name": "Path", "video_id": "../../evil?autoplay=1&x=y"}},
                   {"en": {"name": "Space", "video_id": "a b"}},
                   {"en": {"name": "Accent", "video_id": "vidéo"}},
                   {"en": {"name": "Number", "video_id": 42}},
                   {"en": {"name": "Too long", "video_id": "%1"}},
                   {"en": {"name": "Longest", "video_id": "%2"}}],
                 "tutorials": [{"en": "T", "sections": [{"en": "S", "categories": [
                   {"en": {"name": "C", "video_id": "c#frag"},
                    "tutorials": [{"en": {"name": "U", "video_id": "u/../v"}}]}]}]}]})J")
                                       .arg(tooLong, longest)
                                       .toUtf8())
               .toJson()
        << "en_US" << false
        << QStringList{QStringLiteral("counts: top=7 types=1"), QStringLiteral("top 0: Script |  | "),
                       QStringLiteral("top 1: Path |  | "), QStringLiteral("top 2: Space |  | "),
                       QStringLiteral("top 3: Accent |  | "),
                       // Not a text: no id at all, which is harmless.
                       "top 4: Number | " + kPlayer + "?start=0&rel=0 | " + kPlayer +
                           "?start=0&rel=0&autoplay=1",
                       QStringLiteral("top 5: Too long |  | "),
                       "top 6: Longest | " + kPlayer + longest + "?start=0&rel=0 | " + kPlayer + longest +
                           "?start=0&rel=0&autoplay=1",
                       QStringLiteral("type 0: T [1]"), QStringLiteral("section 0.0: S [1]"),
                       QStringLiteral("category 0.0.0: C |  [1]"), QStringLiteral("tutorial 0.0.0.0: U | ")}
        << QStringList{"top 7", "types 1"};
}

// The test plays the part of the web worker by emitting its signals itself, so no network is
// involved. Each check directly after an emit relies on the manager having reacted before the emit
// returns.
void TstCommunity::loadingFollowsItsRequests()
{
    CommunityManager manager(nullptr);
    ThreadWeb *web = ThreadWeb::getInstance();
    QSignalSpy loading(&manager, SIGNAL(loadingChanged(bool)));
    QSignalSpy unreachable(&manager, SIGNAL(unreachableChanged(bool)));
    // The spies are given their signals as text, which the compiler doesn't check. A misspelled
    // signal would leave a spy that records nothing, so their validity is tested first.
    QVERIFY(loading.isValid() && unreachable.isValid());
    QVERIFY(!manager.loading());
    QVERIFY(!manager.unreachable());

    // Started without a network: the web login that would ask for the catalogue fails.
    emit web->operationFailed(RequestHandler::RequestType_Login, QStringLiteral("Problem with network"));
    QVERIFY(manager.unreachable());
    // Asked twice (the page's Retry, the next login's): one failure leaves the other on its way.
    emit web->tutorialsRequested();
    emit web->tutorialsRequested();
    QVERIFY(manager.loading());
    QVERIFY(!manager.unreachable());
    // Two requests are out and this failure ends one of them, so the manager must still be loading
    // and must not yet report the service as unreachable.
    emit web->operationFailed(RequestHandler::RequestType_GetTutorials,
                              QStringLiteral("Problem with network"));
    QVERIFY(manager.loading());
    QVERIFY(!manager.unreachable());
    // The second request ends well: first the catalogue arrives, then the report that the request
    // is finished. Only after both is the end of loading checked.
    emit web->tutorialsReceived(QJsonDocument::fromJson(kFull).object());
    emit web->operationFinished(RequestHandler::RequestType_GetTutorials, true, QString());
    QVERIFY(!manager.loading());
    QVERIFY(!manager.unreachable());
    // Each state changed exactly twice. Loading went true once for two requests and false once
    // after the last; unreachable went true at the failed login and false when the catalogue was
    // asked for. A signal repeated without a change would add an entry and fail here.
    QCOMPARE(loading, (QList<QVariantList>{{true}, {false}}));
    QCOMPARE(unreachable, (QList<QVariantList>{{true}, {false}}));

    // A catalogue shown stays through a later failure, which has nothing to tell.
    loading.clear();
    unreachable.clear();
    // This time the request ends with operationFinished and false as the success value, which must
    // end loading just as operationFailed does. The failed login after it would have set
    // unreachable at the start of the test, but now the three videos are there and it stays false.
    emit web->tutorialsRequested();
    emit web->operationFinished(RequestHandler::RequestType_GetTutorials, false, QStringLiteral("no"));
    emit web->operationFailed(RequestHandler::RequestType_Login, QStringLiteral("Problem with network"));
    QCOMPARE(manager.nbTopVideos(), 3);
    QVERIFY(!manager.unreachable());
    QCOMPARE(loading, (QList<QVariantList>{{true}, {false}}));
    QVERIFY(unreachable.isEmpty());
}

void TstCommunity::catalogue()
{
    QFETCH(QByteArray, reply);
    QFETCH(QString, locale);
    QFETCH(bool, local);
    QFETCH(QStringList, expected);
    QFETCH(QStringList, signalsSeen);

    // A typing error in a fixture would parse to an empty object and could pass for a reply
    // without arrays, so the row fails here instead.
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(reply, &error);
    QCOMPARE(error.error, QJsonParseError::NoError);

    // The port matches the one in kLocalPlayer, from which the expected links of the local row are
    // built.
    if (local) {
        KyServerConfig::setModes(false, true);
        KyServerConfig::setLocalBaseUrl(QUrl(QStringLiteral("http://127.0.0.1:8787")));
    }
    // The stored choice is what the translation service starts with.
    QSettings().setValue(QStringLiteral("lang/lastLocale"), locale);
    TranslationHandler translations(nullptr, locale);
    // Makes sure the language was really taken. Otherwise every name would differ below and the
    // cause would be hard to see.
    QCOMPARE(translations.locale(), locale);
    CommunityManager manager(&translations);
    ThreadWeb *web = ThreadWeb::getInstance();

    // An earlier catalogue, which every reply replaces.
    emit web->tutorialsReceived(QJsonDocument::fromJson(kFull).object());
    QCOMPARE(manager.nbTopVideos(), 3);

    // The listeners are connected only after the earlier catalogue has arrived, so its two signals
    // don't end up in the list and only those of the reply under test are compared.
    QStringList seen;
    connect(&manager, &CommunityManager::nbTopVideosChanged, this,
            [&seen](int n) { seen << QStringLiteral("top %1").arg(n); });
    connect(&manager, &CommunityManager::nbTutorialTypesChanged, this,
            [&seen](int n) { seen << QStringLiteral("types %1").arg(n); });
    // The manager ignores the outcome reports, failures included.
    emit web->operationFinished(18, false, QStringLiteral("get tutorials failed"));
    QVERIFY(seen.isEmpty());

    emit web->tutorialsReceived(document.object());

    // Compared as a list, so the order counts too: the top videos are announced before the
    // tutorial types.
    QCOMPARE(seen, signalsSeen);
    QCOMPARE(describe(manager), expected);
    // QML reads the counts as properties, so they must agree with the getters that describe()
    // uses.
    QCOMPARE(manager.property("nbTopVideos").toInt(), manager.nbTopVideos());
    QCOMPARE(manager.property("nbTutorialTypes").toInt(), manager.nbTutorialTypes());
}

void TstCommunity::refusedLocalAddressGivesNoLink()
{
    KyServerConfig::setModes(false, true);
    // The address is given through the environment and isn't a loopback address, which is what
    // makes the manager refuse it.
    qputenv("KY_LOCAL_SERVICE_URL", "http://192.0.2.1:8787/");
    QSettings().setValue(QStringLiteral("lang/lastLocale"), QStringLiteral("en_US"));
    TranslationHandler translations(nullptr, QStringLiteral("en_US"));
    CommunityManager manager(&translations);
    emit ThreadWeb::getInstance()->tutorialsReceived(QJsonDocument::fromJson(kFull).object());
    // The catalogue itself is still read and its names are available; only the link is withheld.
    QCOMPARE(manager.topVideoName(0), QStringLiteral("Welcome"));
    // The link is kept in a variable so that the environment can be put back before the check,
    // which returns from the test when it fails.
    const QString link = manager.topVideoLink(0, true);
    qunsetenv("KY_LOCAL_SERVICE_URL");
    QVERIFY2(link.isEmpty(), qPrintable(link));
}

// A page qualifies only if scheme, host and port all equal those of the community site; the path
// may differ. The local rows compare with the local service instead of the public site.
void TstCommunity::communityOrigin_data()
{
    QTest::addColumn<bool>("local");
    QTest::addColumn<QString>("url");
    QTest::addColumn<bool>("fill");

    QTest::newRow("site page") << false << "https://community.velto.example/di-zorurev-login" << true;
    // 443 is the default port of https, so writing it out names the same origin as leaving it
    // away.
    QTest::newRow("explicit default port") << false << "https://community.velto.example:443/fr/" << true;
    // Host names don't depend on case, and QUrl turns them into lower case when parsing.
    QTest::newRow("host in capitals") << false << "https://COMMUNITY.velto.example/x" << true;
    QTest::newRow("plain http") << false << "http://community.velto.example/di-zorurev-login" << false;
    QTest::newRow("another port") << false << "https://community.velto.example:8443/di-zorurev-login"
                                  << false;
    QTest::newRow("another host") << false << "https://www.velto.example/di-zorurev-login" << false;
    // The address starts with the text of the site but belongs to a longer, different host. A
    // comparison of the beginning of the text would accept it.
    QTest::newRow("host as a prefix") << false << "https://community.velto.example.evil.example/" << false;
    // Everything before the @ is user information, and the real host is what follows it.
    QTest::newRow("user info trick") << false << "https://community.velto.example@evil.example/" << false;
    QTest::newRow("empty") << false << "" << false;
    QTest::newRow("local page") << true << "http://127.0.0.1:8787/community/di-zorurev-login" << true;
    // The host is compared by its text: the name localhost doesn't match the numeric loopback
    // address, although both usually lead to the same machine.
    QTest::newRow("local other host name")
        << true << "http://localhost:8787/community/di-zorurev-login" << false;
    QTest::newRow("local other port") << true << "http://127.0.0.1:8788/community/di-zorurev-login" << false;
    QTest::newRow("local other scheme")
        << true << "https://127.0.0.1:8787/community/di-zorurev-login" << false;
    QTest::newRow("local data page") << true << "data:text/html,<p>x</p>" << false;
}

// The site address is checked first, so each row is judged against a known origin. In local mode
// it is the base address with /community/ added.
void TstCommunity::communityOrigin()
{
    QFETCH(bool, local);
    QFETCH(QString, url);
    QFETCH(bool, fill);
    if (local) {
        KyServerConfig::setModes(false, true);
        KyServerConfig::setLocalBaseUrl(QUrl(QStringLiteral("http://127.0.0.1:8787")));
        QCOMPARE(CommunityManager::communitySiteUrl(), QStringLiteral("http://127.0.0.1:8787/community/"));
    } else {
        QCOMPARE(CommunityManager::communitySiteUrl(), QStringLiteral("https://community.velto.example/"));
    }
    QCOMPARE(CommunityManager::isCommunityOrigin(QUrl(url)), fill);
}

// The target is "sound" or "music" for the two sound file types, "open" for a document to be
// opened, and empty when nothing is to be done with the file.
void TstCommunity::downloadTarget_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("source");
    QTest::addColumn<QString>("target");

    const QString site = QStringLiteral("https://community.velto.example/files/");
    QTest::newRow("ze-vorod") << "/d/demo.kysound" << site + "demo.kysound"
                              << "sound";
    QTest::newRow("ky-music") << "/d/demo.kymusic" << site + "demo.kymusic"
                              << "music";
    // The sound file types are recognised by their suffix alone, wherever they come from, whereas
    // a document must come from the site, as the row "document elsewhere" shows.
    QTest::newRow("ze-vorod from anywhere") << "/d/demo.kysound"
                                            << "https://else.example/demo.kysound"
                                            << "sound";
    // The suffix of a sound file must be in lower case. Documents are treated differently: DOC.PDF
    // is still opened.
    QTest::newRow("suffix in capitals") << "/d/demo.KYSOUND" << site + "demo.KYSOUND"
                                        << "";
    QTest::newRow("no dot") << "/d/demokysound" << site + "demokysound"
                            << "";
    QTest::newRow("document of the site") << "/d/doc.pdf" << site + "doc.pdf"
                                          << "open";
    QTest::newRow("document in capitals") << "/d/DOC.PDF" << site + "DOC.PDF"
                                          << "open";
    QTest::newRow("document elsewhere") << "/d/doc.pdf"
                                        << "https://else.example/doc.pdf"
                                        << "";
    QTest::newRow("script of the site") << "/d/tool.sh" << site + "tool.sh"
                                        << "";
    // The last suffix decides, so doc.pdf.desktop is a desktop entry and not a document.
    QTest::newRow("desktop entry of the site") << "/d/doc.pdf.desktop" << site + "doc.pdf.desktop"
                                               << "";
    QTest::newRow("program of the site") << "/d/setup.exe" << site + "setup.exe"
                                         << "";
}

void TstCommunity::downloadTarget()
{
    QFETCH(QString, path);
    QFETCH(QString, source);
    QFETCH(QString, target);
    // Only the path text and the source address are passed in; the files named in the rows are
    // never created.
    QCOMPARE(CommunityManager::downloadTarget(path, QUrl(source)), target);
}

// The marker %1 stands for the download folder, whose path is known only while the test runs. An
// empty text means that no notification may appear at all. fullDisk makes writing fail during the
// call.
void TstCommunity::failedDownloadTold_data()
{
    QTest::addColumn<int>("reason");
    QTest::addColumn<bool>("fullDisk");
    QTest::addColumn<QString>("told");
    // The web engine's interrupt reasons: 3 no space, 2 access denied, 20 network, 40 cancelled.
    QTest::newRow("full disk") << 3 << true << "Failed: No space left on disk for %1";
    // The same reason without the write limit must give the same text, so the message follows the
    // reported reason even when there is room again.
    QTest::newRow("no space, room again since") << 3 << false << "Failed: No space left on disk for %1";
    QTest::newRow("folder not writable") << 2 << false << "Failed: No write permission in %1";
    QTest::newRow("network") << 20 << false << "Failed: Network error";
    QTest::newRow("cancelled by the user") << 40 << false << QString();
}

void TstCommunity::failedDownloadTold()
{
    QFETCH(int, reason);
    QFETCH(bool, fullDisk);
    QFETCH(QString, told);
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    const QString path = folder.filePath(QStringLiteral("Night Bass.kysound"));
    // QPointer turns null when its object is deleted, so the check on the first entry further down
    // can tell whether the notification still exists.
    QList<QPointer<Notification>> shown;
    // The connection is kept so that it can be ended below. The lambda holds a reference to the
    // local list, while the notification handler is shared and goes on living after this row.
    const QMetaObject::Connection watch =
        connect(NotificationHandler::getInstance(), &NotificationHandler::newNotificationRegistered, this,
                [&](Notification *n) { shown.append(n); });
    CommunityManager manager(nullptr);
    rlimit saved{};
    QCOMPARE(getrlimit(RLIMIT_FSIZE, &saved), 0);
    // A file size limit of 0 makes every write that would extend a file fail, which stands in for
    // a full disk. By default the system ends a process that exceeds the limit with SIGXFSZ, so
    // the signal is ignored first and the write just returns an error. Only the soft limit is
    // lowered, because it can be raised again without special rights.
    if (fullDisk) {
        std::signal(SIGXFSZ, SIG_IGN);
        rlimit lowered = saved;
        lowered.rlim_cur = 0;
        QCOMPARE(setrlimit(RLIMIT_FSIZE, &lowered), 0);
    }
    manager.reportFailedDownload(path, reason, QStringLiteral("Network error"));
    // The limit is lifted before anything is checked, so that a failing check can still write its
    // report to a file.
    setrlimit(RLIMIT_FSIZE, &saved);
    disconnect(watch);
    if (told.isEmpty()) {
        QVERIFY(shown.isEmpty());
        return;
    }
    // Exactly one notification is expected. Its text names the file without the folder, and the
    // folder appears only in the details of the rows that have %1; the network text has no marker
    // and arg() returns it unchanged.
    QCOMPARE(shown.size(), 1);
    QVERIFY(shown.first());
    QCOMPARE(shown.first()->getText(), QStringLiteral("Downloading Night Bass.kysound"));
    QCOMPARE(shown.first()->getDetails(), told.arg(folder.path()));
    QCOMPARE(shown.first()->type(), Notification::Error);
    // The notification is deleted here so that it doesn't outlive its row.
    delete shown.first();
}

// Creates a QCoreApplication without any graphical part, so the tests run without a display.
QTEST_GUILESS_MAIN(TstCommunity)
#include "tst_community.moc"
