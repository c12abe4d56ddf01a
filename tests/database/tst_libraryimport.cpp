#include "KyGuiCalls.h"
#include "LibraryTestSupport.h"
#include "ModalWindow.h"
#include "ModalsHandler.h"
#include "Notification.h"
#include "NotificationHandler.h"
#include "ThreadLocal.h"

#include <QPointer>
#include <QSignalSpy>
#include <QSqlQuery>
#include <QThread>
#include <QTimer>
#include <QtTest>

#include <atomic>
#include <csignal>

#include <sys/resource.h>

namespace {

KySoundPtr makeSound(const QString &name, int userId = 500)
{
    KySoundPtr sound = KySoundPtr::create();
    sound->setName(name);
    sound->setCategory(QStringLiteral("strings"));
    sound->setUserID(userId);
    sound->setHasSamplesDownloaded(true);
    return sound;
}

struct Answer
{
    int button;
    bool applyToAll;
};

} // namespace

// Imports with name conflicts, answered the way the modal view would answer them.
class TestLibraryImport : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void keepBothNames_data();
    void keepBothNames();
    void batchAsksPerConflict();
    void cancelStoresNothing();
    void applyToAllSettlesTheRest();
    void replaceNeverLosesTheOldItemOnFailure();
    void sameNewNameTwiceInOneBatch();
    void officialSoundsAndListTypes();
    void batchNotification();
    void conflictQuestionShowsNamesAsText();
    void fullDiskNamesTheCause_data();
    void fullDiskNamesTheCause();
    void paceFollowsTheWindow();

private:
    QStringList names();
    int store(const QString &name, int userId = 500);

    std::unique_ptr<LibraryTestSupport> m_support;
    std::unique_ptr<ThreadLocal> m_worker;
    QList<Answer> m_answers;
    QStringList m_questions;
    QList<bool> m_checkBoxes;
};

void TestLibraryImport::initTestCase()
{
    // Stand in for the modal view: answer each question shown, then report the view closed.
    ModalsHandler *modals = ModalsHandler::getInstance();
    NotificationHandler::getInstance();
    connect(modals, &ModalsHandler::currentModalChanged, this, [this](ModalWindow *modal) {
        m_questions.append(modal->bodyData().value(QStringLiteral("text")).toString());
        m_checkBoxes.append(modal->hasApplyToAllCheckBox());
        const Answer answer = m_answers.isEmpty() ? Answer{0, false} : m_answers.takeFirst();
        QTimer::singleShot(0, modal, [modal, answer] {
            modal->setApplyToAll(answer.applyToAll);
            modal->setClickedButton(answer.button);
        });
    });
    connect(modals, &ModalsHandler::currentModalClosed, modals, &ModalsHandler::viewClosed,
            Qt::QueuedConnection);
}

void TestLibraryImport::init()
{
    m_support.reset(new LibraryTestSupport);
    m_worker.reset(new ThreadLocal);
    QVERIFY(m_support->runStartup(m_worker.get()));
    QSqlQuery q(m_worker->database());
    QVERIFY(q.exec(QStringLiteral("INSERT INTO UserAccount VALUES (5, 'me', 'h')")));
    QVERIFY(q.exec(
        QStringLiteral("INSERT INTO KySoundsLists (Position, Name, User_ID) VALUES (0, 'Target', 5)")));
    QVERIFY(m_worker->setCurrentUserID(QStringLiteral("me")));
    m_answers.clear();
    m_questions.clear();
    m_checkBoxes.clear();
}

void TestLibraryImport::cleanup()
{
    m_worker.reset();
    m_support.reset();
}

QStringList TestLibraryImport::names()
{
    QStringList result;
    QSqlQuery q(m_worker->database());
    q.exec(QStringLiteral("SELECT Name FROM KySounds ORDER BY ID"));
    while (q.next())
        result.append(q.value(0).toString());
    return result;
}

int TestLibraryImport::store(const QString &name, int userId)
{
    return m_worker->insertSoundToDB(makeSound(name, userId));
}

void TestLibraryImport::keepBothNames_data()
{
    QTest::addColumn<QStringList>("existing");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("stored");
    const QString long32 = QStringLiteral("abcdefghijklmnopqrstuvwxyz012345");
    QTest::newRow("first copy") << QStringList{"Song"} << "Song"
                                << "Song (1)";
    QTest::newRow("next free number") << QStringList{"Song", "Song (1)"} << "Song"
                                      << "Song (2)";
    QTest::newRow("numbered name goes on") << QStringList{"Song (7)"} << "Song (7)"
                                           << "Song (8)";
    QTest::newRow("quote in name") << QStringList{"It's"} << "It's"
                                   << "It's (1)";
    QTest::newRow("32 characters") << QStringList{long32} << long32 << long32.left(28) + " (1)";
    QStringList many{long32};
    for (int i = 1; i <= 9; ++i)
        many << long32.left(28) + QStringLiteral(" (%1)").arg(i);
    QTest::newRow("two-digit number") << many << long32 << long32.left(27) + " (10)";
    QTest::newRow("official same name is no conflict") << QStringList{"official:Song"} << "Song"
                                                       << "Song";
    QTest::newRow("no conflict") << QStringList{"Other"} << "Song"
                                 << "Song";
}

void TestLibraryImport::keepBothNames()
{
    QFETCH(QStringList, existing);
    QFETCH(QString, name);
    QFETCH(QString, stored);
    for (const QString &entry : existing) {
        if (entry.startsWith(QLatin1String("official:")))
            QVERIFY(store(entry.mid(9), 1) > 0);
        else
            QVERIFY(store(entry) > 0);
    }
    m_worker->addNewSound(makeSound(name), KyListConstPtr::create(QStringLiteral("Target"), KyList::Custom),
                          ThreadLocal::Conflict_KeepBoth);
    QCOMPARE(names().last(), stored);
    QVERIFY(m_questions.isEmpty());
}

void TestLibraryImport::batchAsksPerConflict()
{
    store(QStringLiteral("A"));
    const int oldB = store(QStringLiteral("B"));
    m_answers = {{2, false}, {1, false}};
    QStringList order;
    connect(m_worker.get(), &ThreadLocal::soundHasBeenAdded, this,
            [&](const KyModelDisplayData &s) { order << QStringLiteral("added ") + s.displayString(); });
    connect(m_worker.get(), &ThreadLocal::soundHasBeenDeleted, this,
            [&](int id) { order << QStringLiteral("deleted %1").arg(id); });
    m_worker->addNewSounds(KyLibraryItem::ofSounds(QVector<KySoundConstPtr>{makeSound(QStringLiteral("A")),
                                                                            makeSound(QStringLiteral("C")),
                                                                            makeSound(QStringLiteral("B"))}),
                           KyListConstPtr::create(QStringLiteral("Target"), KyList::Custom));
    QCOMPARE(m_questions,
             (QStringList{QStringLiteral("You already have a ze-vorod named A. What do you want to do?"),
                          QStringLiteral("You already have a ze-vorod named B. What do you want to do?")}));
    QCOMPARE(m_checkBoxes, (QList<bool>{true, true}));
    QCOMPARE(names(), (QStringList{"A", "A (1)", "C", "B"}));
    // The replacing item is stored before the old one goes.
    QCOMPARE(order,
             (QStringList{"added A (1)", "added C", "added B", QStringLiteral("deleted %1").arg(oldB)}));
    QCOMPARE(
        m_worker->getSoundsInList(KyListConstPtr::create(QStringLiteral("Target"), KyList::Custom)).size(),
        3);
}

void TestLibraryImport::cancelStoresNothing()
{
    store(QStringLiteral("A"));
    store(QStringLiteral("B"));
    store(QStringLiteral("D"));
    m_answers = {{2, false}, {0, false}};
    m_worker->addNewSounds(KyLibraryItem::ofSounds(QVector<KySoundConstPtr>{
                               makeSound(QStringLiteral("A")), makeSound(QStringLiteral("C")),
                               makeSound(QStringLiteral("B")), makeSound(QStringLiteral("D"))}),
                           KyListConstPtr::create(QStringLiteral("Target"), KyList::Custom));
    QCOMPARE(m_questions.size(), 2); // D is never examined
    QCOMPARE(names(), (QStringList{"A", "B", "D"}));
}

void TestLibraryImport::applyToAllSettlesTheRest()
{
    for (const QString &name : {QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C")})
        store(name);
    m_answers = {{2, true}};
    m_worker->addNewSounds(KyLibraryItem::ofSounds(QVector<KySoundConstPtr>{makeSound(QStringLiteral("A")),
                                                                            makeSound(QStringLiteral("B")),
                                                                            makeSound(QStringLiteral("C"))}),
                           KyListConstPtr::create(QStringLiteral("All"), KyList::All));
    QCOMPARE(m_questions.size(), 1);
    QCOMPARE(names(), (QStringList{"A", "B", "C", "A (1)", "B (1)", "C (1)"}));

    // A single conflicting item gets no apply-to-all box; replace with the box ticked
    // settles the rest the same way.
    m_answers = {{1, true}};
    m_worker->addNewSounds(KyLibraryItem::ofSounds(QVector<KySoundConstPtr>{makeSound(QStringLiteral("A"))}),
                           KyListConstPtr::create(QStringLiteral("All"), KyList::All));
    QCOMPARE(m_checkBoxes.last(), false);
    QCOMPARE(names(), (QStringList{"B", "C", "A (1)", "B (1)", "C (1)", "A"}));
}

void TestLibraryImport::replaceNeverLosesTheOldItemOnFailure()
{
    const int old = store(QStringLiteral("Keep"));
    KySoundPtr broken = makeSound(QStringLiteral("Keep"));
    broken->setHasSamplesDownloaded(false); // cannot be stored
    QSignalSpy deleted(m_worker.get(), &ThreadLocal::soundHasBeenDeleted);
    m_worker->addNewSound(broken, KyListConstPtr::create(QStringLiteral("All"), KyList::All),
                          ThreadLocal::Conflict_Replace);
    QCOMPARE(deleted.size(), 0);
    QVERIFY(m_worker->getSoundFromDBById(old));

    // Two same-named items are both replaced once the new one is stored.
    const int second = store(QStringLiteral("Keep"));
    m_worker->addNewSound(makeSound(QStringLiteral("Keep")),
                          KyListConstPtr::create(QStringLiteral("All"), KyList::All),
                          ThreadLocal::Conflict_Replace);
    QCOMPARE(deleted.size(), 2);
    QCOMPARE(names(), QStringList{"Keep"});
    QVERIFY(!m_worker->getSoundFromDBById(old) && !m_worker->getSoundFromDBById(second));
}

void TestLibraryImport::sameNewNameTwiceInOneBatch()
{
    m_worker->addNewSounds(KyLibraryItem::ofSounds(QVector<KySoundConstPtr>{
                               makeSound(QStringLiteral("Twin")), makeSound(QStringLiteral("Twin"))}),
                           KyListConstPtr::create(QStringLiteral("All"), KyList::All));
    QVERIFY(m_questions.isEmpty());
    QCOMPARE(names(), (QStringList{"Twin", "Twin (1)"}));
    // Under a policy that never asks, a single add with the name taken keeps it as it is.
    m_worker->addNewSound(makeSound(QStringLiteral("Twin")),
                          KyListConstPtr::create(QStringLiteral("All"), KyList::All),
                          ThreadLocal::Conflict_Ask);
    QCOMPARE(names().last(), QStringLiteral("Twin"));
}

void TestLibraryImport::officialSoundsAndListTypes()
{
    QSignalSpy listsChanged(m_worker.get(), &ThreadLocal::soundListsHaveChanged);
    m_worker->addNewSounds(
        KyLibraryItem::ofSounds(QVector<KySoundConstPtr>{makeSound(QStringLiteral("Official"), 1),
                                                         makeSound(QStringLiteral("Mine")), nullptr}),
        KyListConstPtr::create(QStringLiteral("All"), KyList::All));
    QCOMPARE(names(), QStringList{"Mine"});
    QCOMPARE(listsChanged.size(), 0);
    m_worker->addNewSound(makeSound(QStringLiteral("Official"), 1),
                          KyListConstPtr::create(QStringLiteral("Target"), KyList::Custom),
                          ThreadLocal::Conflict_KeepBoth);
    QCOMPARE(names(), QStringList{"Mine"});
    m_worker->addNewSound(makeSound(QStringLiteral("Listed")),
                          KyListConstPtr::create(QStringLiteral("Target"), KyList::Custom),
                          ThreadLocal::Conflict_KeepBoth);
    QCOMPARE(listsChanged.size(), 1);
    QCOMPARE(listsChanged.first().at(1).toStringList(), QStringList{"Target"});
}

void TestLibraryImport::batchNotification()
{
    QList<QPointer<Notification>> shown;
    const QMetaObject::Connection watch =
        connect(NotificationHandler::getInstance(), &NotificationHandler::newNotificationRegistered, this,
                [&](Notification *n) { shown.append(n); });
    m_worker->addNewSounds(KyLibraryItem::ofSounds(QVector<KySoundConstPtr>{}),
                           KyListConstPtr::create(QStringLiteral("All"), KyList::All));
    QCoreApplication::processEvents();
    QCOMPARE(shown.size(), 1);
    QVERIFY(shown.first());
    QCOMPARE(shown.first()->getText(), QStringLiteral("Importing ze-vorods"));
    QCOMPARE(shown.first()->getDetails(), QStringLiteral("Finished"));
    QCOMPARE(shown.first()->getMaxProgressValue(), 0);

    // A sound that cannot be stored is reported in a notification of its own.
    KySoundPtr broken = makeSound(QStringLiteral("Broken"));
    broken->setHasSamplesDownloaded(false);
    m_worker->addNewSounds(
        KyLibraryItem::ofSounds(QVector<KySoundConstPtr>{broken, makeSound(QStringLiteral("Fine"))}),
        KyListConstPtr::create(QStringLiteral("Target"), KyList::Custom));
    QCoreApplication::processEvents();
    disconnect(watch);
    QCOMPARE(shown.size(), 3);
    QVERIFY(shown.at(1) && shown.at(2));
    QCOMPARE(shown.at(1)->getText(), QStringLiteral("Importing ze-vorods"));
    QCOMPARE(shown.at(1)->getProgress(), 2);
    QCOMPARE(shown.at(1)->getDetails(), QStringLiteral("Finished: 1 of 2 not imported"));
    QCOMPARE(shown.at(1)->type(), Notification::Error);
    QCOMPARE(shown.at(2)->getText(), QStringLiteral("Adding Broken to Target"));
    // Not a write failure: no cause is made up.
    QCOMPARE(shown.at(2)->getDetails(), QStringLiteral("Failed (can't insert to database)!"));
    QCOMPARE(shown.at(2)->type(), Notification::Error);
    QCOMPARE(names(), QStringList{"Fine"});
}

// The question is rich text: a name read from a file is shown as it is written, never as
// markup that would fetch a picture or restyle the question.
void TestLibraryImport::conflictQuestionShowsNamesAsText()
{
    const QString name = QStringLiteral("<img src=http://1.2.3.4/>");
    QVERIFY(store(name) > 0);
    m_answers = {{0, false}};
    m_worker->addNewSounds(KyLibraryItem::ofSounds(QVector<KySoundConstPtr>{makeSound(name)}),
                           KyListConstPtr::create(QStringLiteral("Target"), KyList::Custom));
    QCOMPARE(m_questions, QStringList{QStringLiteral(
                              "You already have a ze-vorod named &lt;img src=http://1.2.3.4/&gt;. What do "
                              "you want to do?")});
    QCOMPARE(names(), QStringList{name});
}

// A full disk (the file size limit lowered, as the disk would refuse more bytes) fails the import
// of either kind: the item's notification names the cause and the folder, the batch does not end
// on a bare "Finished", and the items already stored stay as they were.
void TestLibraryImport::fullDiskNamesTheCause_data()
{
    QTest::addColumn<bool>("musics");
    QTest::newRow("ze-vorods") << false;
    QTest::newRow("ky-musics") << true;
}

void TestLibraryImport::fullDiskNamesTheCause()
{
    QFETCH(bool, musics);
    const KyListConstPtr all = KyListConstPtr::create(QStringLiteral("All"), KyList::All);
    const int kept = musics ? m_worker->insertMusicToDB(KyMusicPtr::create()) : store(QStringLiteral("Kept"));
    QVERIFY(kept > 0);
    const QString table = musics ? QStringLiteral("KyMusics") : QStringLiteral("KySounds");
    const auto rows = [&] {
        QSqlQuery q(m_worker->database());
        q.exec(QStringLiteral("SELECT ID, FilePath FROM ") + table + QStringLiteral(" ORDER BY ID"));
        QStringList result;
        while (q.next())
            result << q.value(0).toString() + QLatin1Char(' ') + q.value(1).toString();
        return result;
    };
    const QStringList before = rows();
    QCOMPARE(before.size(), 1);
    QFile keptFile(before.first().section(QLatin1Char(' '), 1));
    QVERIFY(keptFile.open(QIODevice::ReadOnly));
    const QByteArray keptBytes = keptFile.readAll();
    keptFile.close();

    QList<QPointer<Notification>> shown;
    const QMetaObject::Connection watch =
        connect(NotificationHandler::getInstance(), &NotificationHandler::newNotificationRegistered, this,
                [&](Notification *n) { shown.append(n); });
    std::signal(SIGXFSZ, SIG_IGN);
    rlimit saved{};
    QCOMPARE(getrlimit(RLIMIT_FSIZE, &saved), 0);
    rlimit lowered = saved;
    lowered.rlim_cur = 512;
    QCOMPARE(setrlimit(RLIMIT_FSIZE, &lowered), 0);
    if (musics) {
        KyMusicPtr music = KyMusicPtr::create();
        music->setSongName(QStringLiteral("New"));
        m_worker->addNewMusics(KyLibraryItem::ofMusics(QVector<KyMusicConstPtr>{music}), all);
    } else {
        m_worker->addNewSounds(
            KyLibraryItem::ofSounds(QVector<KySoundConstPtr>{makeSound(QStringLiteral("New"))}), all);
    }
    setrlimit(RLIMIT_FSIZE, &saved);
    QCoreApplication::processEvents();
    disconnect(watch);

    const QString cause = QStringLiteral("No space left on disk for ") + m_support->dataFolder();
    QStringList details;
    for (const QPointer<Notification> &n : shown)
        details << (n ? n->getText() + QStringLiteral(": ") + n->getDetails() : QStringLiteral("<gone>"));
    QVERIFY2(details.contains(
                 (musics ? QStringLiteral("Importing ky-musics") : QStringLiteral("Importing ze-vorods")) +
                 QStringLiteral(": Finished: 1 of 1 not imported")),
             qPrintable(details.join(QLatin1Char('\n'))));
    QVERIFY2(
        details.contains(QStringLiteral("Adding New to All: Failed (can't insert to database)! ") + cause),
        qPrintable(details.join(QLatin1Char('\n'))));
    QCOMPARE(rows(), before);
    QVERIFY(keptFile.open(QIODevice::ReadOnly));
    QCOMPARE(keptFile.readAll(), keptBytes);
    // Nothing half-written is left in the store.
    const QString folder = QFileInfo(keptFile.fileName()).absolutePath();
    QCOMPARE(QDir(folder).entryList(QDir::Files | QDir::Hidden).size(), 1);
}

QTEST_GUILESS_MAIN(TestLibraryImport)
// A batch thread runs ahead of a window that keeps up, is held within its lead while the window is
// busy, and narrows its lead at once when the window reaches items late.
void TestLibraryImport::paceFollowsTheWindow()
{
    constexpr int kMin = 4;
    constexpr int kMax = 64;
    KyGuiCalls::GuiPace pace(kMin, kMax, 40);
    std::atomic<int> posted{0};
    std::atomic<int> lead{kMin};
    std::atomic<int> leastLeadAfterBlock{kMax};
    std::atomic<bool> blocked{false};
    std::atomic<bool> stop{false};
    const std::unique_ptr<QThread> batch(QThread::create([&] {
        while (!stop) {
            pace.itemPosted();
            ++posted;
            lead = pace.ahead();
            if (blocked)
                leastLeadAfterBlock = std::min(leastLeadAfterBlock.load(), pace.ahead());
        }
    }));
    batch->start();

    // A window that answers at once: the lead grows to its most.
    QVERIFY(QTest::qWaitFor([&] { return lead == kMax; }, 20000));

    // A window busy for 300 ms takes none of the items meanwhile: the thread stops within its lead.
    blocked = true;
    const int before = posted;
    QThread::msleep(300);
    const int duringBlock = posted - before;
    QVERIFY2(duringBlock <= kMax, qPrintable(QString::number(duringBlock)));

    // Reached 300 ms late, the items halve the lead down to its least.
    QVERIFY(QTest::qWaitFor([&] { return posted > before + 4 * kMax; }, 20000));
    stop = true;
    QVERIFY(QTest::qWaitFor([&] { return batch->isFinished(); }, 20000));
    QCOMPARE(leastLeadAfterBlock.load(), kMin);
}

#include "tst_libraryimport.moc"
