#include "../support/FullDisk.h"
#include "KyFilesReader.h"
#include "KyGuiCalls.h"
#include "KyStoredFiles.h"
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
    void readerStaysWithinItsLead_data();
    void readerStaysWithinItsLead();
    void itemsWrittenAheadGoIntoPlace();
    void itemsWrittenAheadLeaveNothingUnstored();

private:
    QStringList names();
    int store(const QString &name, int userId = 500);
    // The files of the ze-vorods' folder under a temporary name: those written ahead of their rows.
    static QStringList writtenAhead();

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

QStringList TestLibraryImport::writtenAhead()
{
    return QDir(KyStoredFiles::folder(KyStoredFiles::Kind_Sound))
        .entryList({QStringLiteral("*.*")}, QDir::Files | QDir::Hidden);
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

// Files of several sizes read for a caller that takes each outcome slowly, every outcome holding its
// file's bytes until the caller is done with it (as the records of a bundle's ze-vorods do): the
// bytes read and not yet taken never pass the reader's lead, except for a file larger than the lead,
// read alone; what the process holds is at most that and the outcome in the caller's hands; the
// reader does go ahead of the caller; every outcome comes once, in order.
void TestLibraryImport::readerStaysWithinItsLead_data()
{
    QTest::addColumn<QVector<int>>("sizesMb");
    QTest::addColumn<int>("leadMb");
    QTest::newRow("big files") << QVector<int>(24, 6) << 32;
    QTest::newRow("many small files") << QVector<int>(300, 1) << 16;
    QTest::newRow("one file larger than the lead") << QVector<int>{4, 4, 40, 4, 4} << 32;
}

void TestLibraryImport::readerStaysWithinItsLead()
{
    QFETCH(QVector<int>, sizesMb);
    QFETCH(int, leadMb);
    constexpr qint64 Mb = 1 << 20;
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    QList<QUrl> urls;
    for (int i = 0; i < sizesMb.size(); ++i) {
        // Sparse: the sizes are what the reader weighs, no disk is spent on them.
        QFile file(folder.filePath(QStringLiteral("%1.kysound").arg(i)));
        QVERIFY(file.open(QIODevice::WriteOnly) && file.resize(sizesMb.at(i) * Mb));
        urls << QUrl::fromLocalFile(file.fileName());
    }
    std::atomic<qint64> held{0};
    std::atomic<qint64> mostHeld{0};
    KyFilesReader::Stream<QString> read(
        urls,
        [&](const QUrl &url, qint64 *weight) {
            *weight = QFileInfo(url.toLocalFile()).size();
            const qint64 now = held += *weight;
            qint64 most = mostHeld;
            while (now > most && !mostHeld.compare_exchange_weak(most, now)) {
            }
            return url.fileName();
        },
        leadMb * Mb);
    QCOMPARE(read.size(), urls.size());
    for (int i = 0; i < urls.size(); ++i) {
        // A slow store: the caller takes its time over each outcome, the reader meanwhile goes on.
        QTest::qWait(i < 3 ? 200 : 5);
        const QString outcome = read.next();
        QCOMPARE(outcome, urls.at(i).fileName());
        held -= sizesMb.at(i) * Mb;
    }
    QCOMPARE(read.next(), QString());
    const qint64 largest = *std::max_element(sizesMb.begin(), sizesMb.end()) * Mb;
    QVERIFY2(read.mostAhead() <= std::max<qint64>(leadMb * Mb, largest),
             qPrintable(QStringLiteral("%1 MB ahead").arg(read.mostAhead() / Mb)));
    QVERIFY2(mostHeld <= leadMb * Mb + largest,
             qPrintable(QStringLiteral("%1 MB held at once").arg(mostHeld / Mb)));
    // While the first outcomes waited, the reader had gone ahead to its lead.
    QVERIFY2(mostHeld >= std::min<qint64>(leadMb * Mb - 6 * Mb, 8 * Mb),
             qPrintable(QStringLiteral("%1 MB held at most").arg(mostHeld / Mb)));
}

// Items read for an import have their files written at once under names that no row has; the batch
// moves each into place for its row, a renamed item's first file goes, and nothing unnamed is left.
void TestLibraryImport::itemsWrittenAheadGoIntoPlace()
{
    QVERIFY(store(QStringLiteral("Taken")) > 0);
    QVERIFY(writtenAhead().isEmpty());
    QVector<KyLibraryItem> items;
    for (const QString &name : {QStringLiteral("Ahead"), QStringLiteral("Taken"), QStringLiteral("Other")})
        items << KyLibraryItem::ofSound(makeSound(name)).writtenAhead();
    for (const KyLibraryItem &item : qAsConst(items))
        QVERIFY(item.isWrittenAhead() && item.isWritable());
    QCOMPARE(writtenAhead().size(), 3);
    QCOMPARE(items.at(1).toSound()->getName(), QStringLiteral("Taken"));

    m_answers = {{2, false}};
    m_worker->addNewSounds(items, KyListConstPtr::create(QStringLiteral("Target"), KyList::Custom));
    items.clear();
    QCOMPARE(names(), (QStringList{"Taken", "Ahead", "Taken (1)", "Other"}));
    QSqlQuery q(m_worker->database());
    QVERIFY(q.exec(QStringLiteral("SELECT ID, Name, FilePath FROM KySounds ORDER BY ID")));
    QStringList files;
    while (q.next()) {
        files << QFileInfo(q.value(2).toString()).fileName();
        // Each row reads back as the ze-vorod it names, from the file moved into place.
        const KySoundPtr sound = m_worker->getSoundFromDBById(q.value(0).toInt());
        QVERIFY(sound);
        QCOMPARE(sound->getName(), q.value(1).toString());
    }
    QVERIFY(writtenAhead().isEmpty());
    QStringList left =
        QDir(KyStoredFiles::folder(KyStoredFiles::Kind_Sound)).entryList(QDir::Files | QDir::Hidden);
    std::sort(files.begin(), files.end());
    std::sort(left.begin(), left.end());
    QCOMPARE(left, files);
}

// Written ahead and never stored, a batch's files go: when the user cancels, when an item is left
// out, and when an item is dropped before it reaches any batch; one that cannot be written fails at
// its store with the cause.
void TestLibraryImport::itemsWrittenAheadLeaveNothingUnstored()
{
    QVERIFY(store(QStringLiteral("A")) > 0);
    const QStringList stored = writtenAhead();
    m_answers = {{0, false}};
    m_worker->addNewSounds(
        QVector<KyLibraryItem>{KyLibraryItem::ofSound(makeSound(QStringLiteral("B"))).writtenAhead(),
                               KyLibraryItem::ofSound(makeSound(QStringLiteral("A"))).writtenAhead()},
        KyListConstPtr::create(QStringLiteral("Target"), KyList::Custom));
    QCOMPARE(names(), QStringList{"A"});
    QCOMPARE(writtenAhead(), stored);

    m_worker->addNewSounds(
        QVector<KyLibraryItem>{
            KyLibraryItem::ofSound(makeSound(QStringLiteral("Official"), 1)).writtenAhead()},
        KyListConstPtr::create(QStringLiteral("All"), KyList::All));
    QCOMPARE(writtenAhead(), stored);

    {
        const KyLibraryItem dropped = KyLibraryItem::ofSound(makeSound(QStringLiteral("C"))).writtenAhead();
        QCOMPARE(writtenAhead().size(), stored.size() + 1);
    }
    QCOMPARE(writtenAhead(), stored);

    // A disk that takes no more bytes.
    KyLibraryItem refused;
    {
        const FullDisk full;
        QVERIFY(full.ok());
        refused = KyLibraryItem::ofSound(makeSound(QStringLiteral("D"))).writtenAhead();
    }
    QVERIFY(!refused.isWrittenAhead() && !refused.isWritable() && refused.writeAheadFailed());
    QList<QPointer<Notification>> shown;
    const QMetaObject::Connection watch =
        connect(NotificationHandler::getInstance(), &NotificationHandler::newNotificationRegistered, this,
                [&](Notification *n) { shown.append(n); });
    m_worker->addNewSounds(QVector<KyLibraryItem>{refused},
                           KyListConstPtr::create(QStringLiteral("All"), KyList::All));
    QCoreApplication::processEvents();
    disconnect(watch);
    QCOMPARE(names(), QStringList{"A"});
    QStringList details;
    for (const QPointer<Notification> &n : shown)
        details << (n ? n->getText() + QStringLiteral(": ") + n->getDetails() : QStringLiteral("<gone>"));
    QVERIFY2(details.contains(QStringLiteral("Importing ze-vorods: Finished: 1 of 1 not imported")),
             qPrintable(details.join(QLatin1Char('\n'))));
    QCOMPARE(writtenAhead(), stored);
}

QTEST_GUILESS_MAIN(TestLibraryImport)
#include "tst_libraryimport.moc"
