/*
 * Drives the edit, rename and delete calls of ThreadLocal and compares the signals sent with the
 * database rows and stored files left behind. init() builds a LibraryTestSupport and a worker for
 * the test that follows, and cleanup() destroys them in reverse order. Test items come from
 * makeSound() and makeMusic(), whose size arguments decide how large the stored file gets.
 * Notifications are collected in m_shown through a connection made once in initTestCase(), and
 * tests run processEvents() before they read it. The failure tests break the file system around
 * the edits alone and repair it before checking.
 */
#include "KyLayer.h"
#include "KySample.h"
#include "KyStoredFiles.h"
#include "LibraryTestSupport.h"
#include "Notification.h"
#include "NotificationHandler.h"
#include "ThreadLocal.h"

#include <QDir>
#include <QPointer>
#include <QSignalSpy>
#include <QSqlQuery>
#include <QtTest>

#include <csignal>
#include <sys/resource.h>
#include <thread>
#include <unistd.h>

namespace {

// Builds a sound in memory without a database row. With sampleBytes at 0 it has no layer;
// otherwise it gets one layer with one sample of that many equal bytes, so the argument sets the
// size of the stored content.
KySoundPtr makeSound(const QString &name, int sampleBytes = 0)
{
    KySoundPtr sound = KySoundPtr::create();
    sound->setName(name);
    sound->setCategory(QStringLiteral("strings"));
    sound->setUserID(500);
    sound->setID(9);
    sound->setInstrVersion(4);
    sound->setHasSamplesDownloaded(true);
    if (sampleBytes > 0) {
        auto sample = QSharedPointer<KySample>::create();
        sample->setStartNote(0);
        sample->setUnityNote(40);
        sample->setEndNote(60);
        sample->setData(QByteArray(sampleBytes, '\x11'));
        auto layer = QSharedPointer<KyLayer>::create();
        layer->getSampleArray()->append(sample);
        sound->getLayerArray()->append(layer);
    }
    return sound;
}

// Builds music in memory without a database row. With events at 0 the new tree stays as created
// apart from its name; otherwise the first loop of the first track is filled, which relies on a
// new tree already having both.
KyMusicPtr makeMusic(const QString &name, int events = 0)
{
    KyMusicPtr music = KyMusicPtr::create();
    music->setSongName(name);
    if (events > 0) {
        auto loop = music->getTracks()->at(0)->getLoops()->at(0);
        loop->setState(1);
        loop->setDurationModifier(1);
        loop->getInstrument()->getInstrumentInfo()->setCategory(QStringLiteral("bass"));
        // Times count up by one and the control value alternates: four events get times 0, 1, 2, 3
        // and controls 0, 1, 0, 1.
        for (int i = 0; i < events; ++i) {
            auto event = QSharedPointer<KyEvent>::create();
            event->setTime(i);
            event->setControl(i % 2);
            event->setNote(60);
            event->setValue(100);
            loop->appendEvent(event);
        }
    }
    return music;
}

// Gives an empty array when the file cannot be opened, so a comparison with non-empty expected
// bytes also shows that the file exists.
QByteArray fileBytes(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The lowest free descriptor number: with the limit there, no file can be opened.
int lowestFreeDescriptor()
{
    // dup() takes the lowest free number. With 0 to 9 in use it returns 10, and a limit of 10 then
    // admits only 0 to 9, which are taken.
    const int fd = ::dup(0);
    ::close(fd);
    return fd;
}

// Lowers one resource limit of this process for the lifetime of the object.
class LoweredLimit
{
public:
    // Changes the soft limit alone. The hard limit stays as it was, so the destructor may raise
    // the soft one again without extra rights. A value above the hard limit makes setrlimit()
    // fail, which shows in ok().
    LoweredLimit(int resource, rlim_t soft)
        : m_resource(resource)
    {
        getrlimit(m_resource, &m_saved);
        rlimit lowered = m_saved;
        lowered.rlim_cur = soft;
        m_ok = setrlimit(m_resource, &lowered) == 0;
    }
    // Restoring here covers early returns too: a failing QVERIFY leaves the test function, and a
    // limit left behind would break the tests after it.
    ~LoweredLimit() { setrlimit(m_resource, &m_saved); }
    bool ok() const { return m_ok; }

private:
    int m_resource;
    rlimit m_saved{};
    bool m_ok = false;
};

// The ways in which failedRewriteKeepsTheItem() makes writing fail. The values travel as test
// data, one for a row.
enum Fault { Fault_ReadOnlyFolder, Fault_FileSizeLimit, Fault_NoDescriptors };

} // namespace

// addColumn<Fault>() and QFETCH pass the value through Qt's meta type system, which needs this
// declaration. The macro has to stand outside the unnamed namespace.
Q_DECLARE_METATYPE(Fault)

// Edits of stored items: what is announced is what the files and rows hold, and a
// failed rewrite leaves the item as it was.
class TestLibraryEdits : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test runs initTestCase() once, and init() and cleanup() around each test function, for
    // data-driven tests around each row. Rows therefore don't see what an earlier row stored.
    void initTestCase();
    void init();
    void cleanup();
    void soundEditsStoreWhatTheyAnnounce();
    // Qt Test finds the rows by name: the _data suffix ties this function to the test declared
    // below it, so both must be renamed together.
    void renamesKeepNamesExactly_data();
    void renamesKeepNamesExactly();
    void musicEditsStoreWhatTheyAnnounce();
    void editsOfItemsNotStored();
    void failedRewriteKeepsTheItem_data();
    void failedRewriteKeepsTheItem();
    void officialSoundInfos();
    void deletingBySelection();
    void deletingItemsWhoseFileIsGone();
    void storedFilesNeverShareAName();

private:
    QString column(const QString &table, const QString &name, int id);

    // Declared before the worker so that, with members destroyed in reverse order, the support
    // object outlives the worker even without cleanup().
    std::unique_ptr<LibraryTestSupport> m_support;
    std::unique_ptr<ThreadLocal> m_worker;
    // Guarded pointers, because the test does not own the notifications. An entry turns null once
    // its notification is destroyed, so tests check it before use.
    QList<QPointer<Notification>> m_shown;
};

void TestLibraryEdits::initTestCase()
{
    // A write past the file size limit must fail, not end the process.
    std::signal(SIGXFSZ, SIG_IGN);
    // The handler is not rebuilt between tests, so one connection is enough; a second one in
    // init() would record each notification twice. Passing this as context makes the lambda run in
    // the thread of the test object.
    connect(NotificationHandler::getInstance(), &NotificationHandler::newNotificationRegistered, this,
            [this](Notification *n) { m_shown.append(n); });
}

void TestLibraryEdits::init()
{
    // Tests compare m_shown.size() with exact counts, so entries of the previous test have to go
    // first.
    m_shown.clear();
    m_support.reset(new LibraryTestSupport);
    m_worker.reset(new ThreadLocal);
    // Logs in as the account whose rows carry User_ID 5; the tests use 6 for somebody else. When
    // this check fails in init(), Qt Test does not run the test function.
    QVERIFY(m_support->startAsMe(m_worker.get()));
}

void TestLibraryEdits::cleanup()
{
    // The worker goes first, as it was started through the support object.
    m_worker.reset();
    m_support.reset();
    // Delivers what is still queued now, so that it can't land in m_shown after the next init()
    // has cleared it.
    QCoreApplication::processEvents();
}

QString TestLibraryEdits::column(const QString &table, const QString &name, int id)
{
    // Table and column names are put into the text because SQL placeholders can't stand for
    // identifiers; callers pass literals.
    QSqlQuery q(m_worker->database());
    if (!q.exec(QStringLiteral("SELECT %1 FROM %2 WHERE ID = %3").arg(name, table).arg(id)) || !q.next())
        return QStringLiteral("<none>");
    return q.value(0).toString();
}

void TestLibraryEdits::soundEditsStoreWhatTheyAnnounce()
{
    const int id = m_worker->insertSoundToDB(makeSound(QStringLiteral("Before")));
    QVERIFY(id > 0);
    // Has to be asked before the edit: afterwards the row names another file and the old path
    // can't be looked up any more.
    const QString path = m_worker->getSoundDataFilePath(id);
    QSignalSpy edited(m_worker.get(), &ThreadLocal::soundDataHasBeenEdited);

    // Reading the sound back gives an object that belongs to the row; the one passed to the insert
    // is a temporary and is gone.
    KySoundPtr sound = m_worker->getSoundFromDBById(id);
    sound->setCategory(QStringLiteral("bass"));
    sound->setDefaultSlotS(7);
    sound->setIsInSFactorySndbk(true);
    // The nameless sound is just a donor of its layer, whose 300 sample bytes make the content
    // grow, so a Size column left at the old value would be noticed.
    sound->getLayerArray()->append(makeSound(QString(), 300)->getLayerArray()->at(0));
    m_worker->editSoundData(sound);
    QCOMPARE(edited.size(), 1);
    QCOMPARE(edited.first().first().value<KySoundPtr>(), sound); // the very pointer
    // The content went to a new file, which the row names now; the old file is gone.
    const QString stored = m_worker->getSoundDataFilePath(id);
    QVERIFY(stored != path && !QFile::exists(path));
    QCOMPARE(fileBytes(stored), sound->toBinary(false));
    QCOMPARE(column(QStringLiteral("KySounds"), QStringLiteral("Category"), id), QStringLiteral("bass"));
    QCOMPARE(column(QStringLiteral("KySounds"), QStringLiteral("Size"), id).toInt(), sound->size());
    QCOMPARE(column(QStringLiteral("KySounds"), QStringLiteral("DefaultSlotS"), id).toInt(), 7);
    QCOMPARE(column(QStringLiteral("KySounds"), QStringLiteral("IsInSFactorySndbk"), id).toInt(), 1);
    // Nothing but the file itself is left in the folder (no temporary files).
    QCOMPARE(QDir(KyStoredFiles::folder(KyStoredFiles::Kind_Sound)).entryList(QDir::Files).size(), 1);
}

void TestLibraryEdits::renamesKeepNamesExactly_data()
{
    QTest::addColumn<QString>("newName");
    // The single quote would end an SQL string literal if the name were pasted into a statement.
    QTest::newRow("quotes") << QStringLiteral("It's \"ours\"");
    // These would be replaced if the name went through arg(), or taken for a bound value if it
    // were part of the SQL text.
    QTest::newRow("placeholder") << QStringLiteral("%1 %2 ?");
    QTest::newRow("commas") << QStringLiteral("a, b, c");
    // Ten letters repeated four times give 40 characters, 8 more than the data tree keeps.
    QTest::newRow("40 characters") << QStringLiteral("abcdefghij").repeated(4);
    // None of these letters exists in Latin-1, so toLatin1() has to substitute them and the
    // original can't be recovered from the result.
    QTest::newRow("non-latin-1") << QStringLiteral("音楽 Ωδή");
}

void TestLibraryEdits::renamesKeepNamesExactly()
{
    QFETCH(QString, newName);
    const int soundId = m_worker->insertSoundToDB(makeSound(QStringLiteral("Old")));
    const int musicId = m_worker->insertMusicToDB(makeMusic(QStringLiteral("Old")));
    QSignalSpy soundEdited(m_worker.get(), &ThreadLocal::soundDataHasBeenEdited);
    QSignalSpy musicEdited(m_worker.get(), &ThreadLocal::musicDataHasBeenEdited);

    // The name as the data tree takes it (cut to 32 characters), and as the file keeps it.
    const KySoundPtr expected = m_worker->getSoundFromDBById(soundId);
    // This copy is changed in memory alone. It shows what setName() makes of the name, so the
    // cutting rule isn't repeated in the test.
    expected->setName(newName);
    const QString stored = QString::fromLatin1(expected->getName().toLatin1());
    m_worker->editSoundName(soundId, newName);
    QCOMPARE(soundEdited.size(), 1);
    const KySoundPtr sound = soundEdited.first().first().value<KySoundPtr>();
    // The signal carries the name as the data tree holds it, while the row checked below holds the
    // Latin-1 form; for names outside Latin-1 the two may differ.
    QCOMPARE(sound->getName(), expected->getName());
    QVERIFY(sound->getName().size() <= 32);
    QCOMPARE(column(QStringLiteral("KySounds"), QStringLiteral("Name"), soundId), stored);
    QCOMPARE(fileBytes(m_worker->getSoundDataFilePath(soundId)), sound->toBinary(false));
    QCOMPARE(m_worker->getSoundFromDBById(soundId)->getName(), stored);
    QCOMPARE(m_worker->getSoundDisplayDataFromDBById(soundId).displayString(), stored);
    QCoreApplication::processEvents();
    // isEmpty() has to come first, since last() must not be called on an empty list; the second
    // half checks that the notification still exists.
    QVERIFY(!m_shown.isEmpty() && m_shown.last());
    QCOMPARE(m_shown.last()->getText(), QStringLiteral("Renaming ze-vorod"));
    QCOMPARE(m_shown.last()->getDetails(), QStringLiteral("Done!"));

    const KyMusicPtr expectedMusic = m_worker->getMusicFromDBById(musicId);
    expectedMusic->setSongName(newName);
    m_worker->editMusicName(musicId, newName);
    QCOMPARE(musicEdited.size(), 1);
    const KyMusicPtr music = musicEdited.first().first().value<KyMusicPtr>();
    QCOMPARE(music->getSongName(), expectedMusic->getSongName());
    QCOMPARE(column(QStringLiteral("KyMusics"), QStringLiteral("Name"), musicId),
             QString::fromLatin1(expectedMusic->getSongName().toLatin1()));
    QCOMPARE(fileBytes(m_worker->getMusicDataFilePath(musicId)), music->toKyMusicBinary());
}

void TestLibraryEdits::musicEditsStoreWhatTheyAnnounce()
{
    const int id = m_worker->insertMusicToDB(makeMusic(QStringLiteral("Song")));
    const QString path = m_worker->getMusicDataFilePath(id);
    QSignalSpy edited(m_worker.get(), &ThreadLocal::musicDataHasBeenEdited);
    const KyMusicPtr music = makeMusic(QStringLiteral("Longer song"), 50);
    // Ties the newly built music to the stored row; the edit has no other argument that could tell
    // it which row to rewrite.
    music->setDatabaseId(id);
    music->setIsFromCommunity(true);
    m_worker->editMusicData(music);
    QCOMPARE(edited.size(), 1);
    QCOMPARE(edited.first().first().value<KyMusicPtr>(), music);
    const QString stored = m_worker->getMusicDataFilePath(id);
    QVERIFY(stored != path && !QFile::exists(path));
    QCOMPARE(fileBytes(stored), music->toKyMusicBinary());
    QCOMPARE(column(QStringLiteral("KyMusics"), QStringLiteral("Size"), id).toInt(), music->size());
    QCOMPARE(column(QStringLiteral("KyMusics"), QStringLiteral("IsFromCommunity"), id).toInt(), 1);

    // Another user's music is not touched, and is not announced as edited.
    const int theirs = m_worker->insertMusicToDB(makeMusic(QStringLiteral("Theirs")));
    QSqlQuery q(m_worker->database());
    // Hands the row to account 6 directly in the table, while the worker stays logged in as 5.
    QVERIFY(q.exec(QStringLiteral("UPDATE KyMusics SET User_ID = 6 WHERE ID = %1").arg(theirs)));
    m_worker->editMusicName(theirs, QStringLiteral("Taken"));
    // Still the one signal from editMusicData() above; the refused rename added none.
    QCOMPARE(edited.size(), 1);
    QCOMPARE(column(QStringLiteral("KyMusics"), QStringLiteral("Name"), theirs), QStringLiteral("Theirs"));
}

void TestLibraryEdits::editsOfItemsNotStored()
{
    QSignalSpy soundEdited(m_worker.get(), &ThreadLocal::soundDataHasBeenEdited);
    QSignalSpy musicEdited(m_worker.get(), &ThreadLocal::musicDataHasBeenEdited);
    const KySoundPtr sound = makeSound(QStringLiteral("Never stored"));
    // The sound was never inserted, so no row belongs to it. The 9 that makeSound() gives to
    // setID() is not a database id.
    m_worker->editSoundData(sound);
    // The row's loading state ends, but the failure is reported, not shown as saved.
    QCOMPARE(soundEdited.size(), 1);
    QCOMPARE(soundEdited.first().first().value<KySoundPtr>(), sound);
    const KyMusicPtr music = makeMusic(QStringLiteral("Never stored"));
    m_worker->editMusicData(music);
    QCOMPARE(musicEdited.size(), 1);
    QCoreApplication::processEvents();
    // One notification for the sound and one for the music.
    QCOMPARE(m_shown.size(), 2);
    for (const QPointer<Notification> &n : qAsConst(m_shown)) {
        QVERIFY(n);
        QCOMPARE(n->type(), Notification::Error);
    }
    QCOMPARE(QDir(KyStoredFiles::folder(KyStoredFiles::Kind_Sound)).entryList(QDir::Files).size(), 0);

    // A name the data tree cannot write is not reported as done.
    const int id = m_worker->insertSoundToDB(makeSound(QStringLiteral("Named")));
    // A null name is refused by the data tree. The signal is sent even so, with the stored name,
    // which lets a view drop what the user typed.
    m_worker->editSoundName(id, QString());
    QCoreApplication::processEvents();
    QVERIFY(m_shown.last());
    QCOMPARE(m_shown.last()->getDetails(), QStringLiteral("Failed: can't save ze-vorod."));
    QCOMPARE(m_shown.last()->type(), Notification::Error);
    // The first signal came from the failed editSoundData() at the top, the second from this
    // refused rename.
    QCOMPARE(soundEdited.size(), 2);
    QCOMPARE(soundEdited.last().first().value<KySoundPtr>()->getName(), QStringLiteral("Named"));
    QCOMPARE(column(QStringLiteral("KySounds"), QStringLiteral("Name"), id), QStringLiteral("Named"));

    // No row has this id. Unlike editSoundData(), which has an object to hand back, a rename by
    // unknown id sends no signal, so the count stays at 2.
    m_worker->editSoundName(4242, QStringLiteral("Nobody"));
    QCoreApplication::processEvents();
    QVERIFY(m_shown.last());
    QCOMPARE(m_shown.last()->getDetails(), QStringLiteral("Failed: can't find ze-vorod."));
    QCOMPARE(m_shown.last()->type(), Notification::Error);
    QCOMPARE(soundEdited.size(), 2);
}

void TestLibraryEdits::failedRewriteKeepsTheItem_data()
{
    QTest::addColumn<Fault>("fault");
    QTest::newRow("read-only folder") << Fault_ReadOnlyFolder;
    QTest::newRow("file size limit") << Fault_FileSizeLimit;
    QTest::newRow("no file descriptors") << Fault_NoDescriptors;
}

void TestLibraryEdits::failedRewriteKeepsTheItem()
{
    QFETCH(Fault, fault);
    const int soundId = m_worker->insertSoundToDB(makeSound(QStringLiteral("Kept")));
    const int musicId = m_worker->insertMusicToDB(makeMusic(QStringLiteral("Kept")));
    // Paths and bytes are taken before the fault is set up, as the state that both items must
    // still have afterwards.
    const QString soundPath = m_worker->getSoundDataFilePath(soundId);
    const QString musicPath = m_worker->getMusicDataFilePath(musicId);
    const QByteArray soundBefore = fileBytes(soundPath);
    const QByteArray musicBefore = fileBytes(musicPath);

    // Both new contents are far larger than the old ones.
    KySoundPtr sound = makeSound(QStringLiteral("Grown"), 64 * 1024);
    sound->setDatabaseId(soundId);
    // For the file size case this must exceed 24 * 1024 = 24576 bytes, so 4000 events have to take
    // more than about 6.1 bytes each. Keep that in mind when lowering the count.
    KyMusicPtr music = makeMusic(QStringLiteral("Grown"), 4000);
    music->setDatabaseId(musicId);
    QSignalSpy soundEdited(m_worker.get(), &ThreadLocal::soundDataHasBeenEdited);
    QSignalSpy musicEdited(m_worker.get(), &ThreadLocal::musicDataHasBeenEdited);

    const QStringList folders{KyStoredFiles::folder(KyStoredFiles::Kind_Sound),
                              KyStoredFiles::folder(KyStoredFiles::Kind_Music)};
    {
        // The object lives just for this block, so the limit is lifted before the checks below
        // open files again. A QVERIFY that returns from inside the block lifts it as well.
        std::unique_ptr<LoweredLimit> limit;
        switch (fault) {
        case Fault_ReadOnlyFolder:
            for (const QString &folder : folders)
                QVERIFY(QFile::setPermissions(folder, QFile::ReadOwner | QFile::ExeOwner));
            // A privileged user such as root can write in spite of the permission bits, and then
            // the fault would not occur. Opening a probe file finds this out.
            if (QFile(folders.first() + QStringLiteral("/probe")).open(QIODevice::WriteOnly)) {
                QFile::remove(folders.first() + QStringLiteral("/probe"));
                // QSKIP leaves the function at once and the loop after the block is not reached,
                // so the permissions are put back here.
                for (const QString &folder : folders)
                    QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
                QSKIP("permissions do not bind this user");
            }
            break;
        case Fault_FileSizeLimit:
            // Past the old files, short of the new ones and of the database file.
            limit.reset(new LoweredLimit(RLIMIT_FSIZE, 24 * 1024));
            break;
        case Fault_NoDescriptors:
            // Taken as the last step before the edits, because a descriptor closed in between
            // would leave room for one file. Descriptors that are already open keep working.
            limit.reset(new LoweredLimit(RLIMIT_NOFILE, rlim_t(lowestFreeDescriptor())));
            break;
        }
        // The folder case sets no limit, so a null pointer is fine here.
        QVERIFY(!limit || limit->ok());
        m_worker->editSoundData(sound);
        m_worker->editMusicData(music);
    }
    // Runs for the other faults too, where it does no harm. The final edit needs writable folders,
    // because it creates a new file.
    for (const QString &folder : folders)
        QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);

    QCOMPARE(fileBytes(soundPath), soundBefore);
    QCOMPARE(fileBytes(musicPath), musicBefore);
    // The rows must name the old files as well; intact files alone would not help if a row pointed
    // elsewhere.
    QCOMPARE(m_worker->getSoundDataFilePath(soundId), soundPath);
    QCOMPARE(m_worker->getMusicDataFilePath(musicId), musicPath);
    QCOMPARE(column(QStringLiteral("KySounds"), QStringLiteral("Name"), soundId), QStringLiteral("Kept"));
    QCOMPARE(column(QStringLiteral("KyMusics"), QStringLiteral("Name"), musicId), QStringLiteral("Kept"));
    // The rows end their loading state, with what is stored when it can be read, and the
    // user is told.
    QCOMPARE(soundEdited.size(), 1);
    QCOMPARE(musicEdited.size(), 1);
    // Without descriptors the stored file can't be read back, so only the arrival of the signals
    // is checked, not their content.
    if (fault != Fault_NoDescriptors) {
        QCOMPARE(soundEdited.first().first().value<KySoundPtr>()->getName(), QStringLiteral("Kept"));
        QCOMPARE(musicEdited.first().first().value<KyMusicPtr>()->getSongName(), QStringLiteral("Kept"));
    }
    QCoreApplication::processEvents();
    QCOMPARE(m_shown.size(), 2);
    QVERIFY(m_shown.at(0) && m_shown.at(1));
    QCOMPARE(m_shown.at(0)->type(), Notification::Error);
    QCOMPARE(m_shown.at(1)->type(), Notification::Error);
    // One file in each folder means that neither a partly written new file nor a temporary one
    // stayed behind.
    for (const QString &folder : folders)
        QCOMPARE(QDir(folder).entryList(QDir::Files).size(), 1);

    // The same rename once the fault is gone goes through.
    m_worker->editSoundData(sound);
    QCOMPARE(fileBytes(m_worker->getSoundDataFilePath(soundId)), sound->toBinary(false));
}

void TestLibraryEdits::officialSoundInfos()
{
    const int id = m_worker->insertSoundToDB(makeSound(QStringLiteral("Official")));
    const QByteArray before = fileBytes(m_worker->getSoundDataFilePath(id));
    QSignalSpy edited(m_worker.get(), &ThreadLocal::soundDataHasBeenEdited);
    // Slot L gets 12, slot S gets 34, and the two flags follow in the same order. The four values
    // differ within their pairs, so swapped arguments would be caught.
    m_worker->editOfficialSoundInfos(id, 12, 34, true, false);
    QCOMPARE(edited.size(), 1);
    const KySoundPtr sound = edited.first().first().value<KySoundPtr>();
    QCOMPARE(sound->getDefaultSlotL(), 12);
    QCOMPARE(sound->getDefaultSlotS(), 34);
    QVERIFY(sound->getIsInLFactorySndbk());
    QVERIFY(!sound->getIsInSFactorySndbk());
    QCOMPARE(fileBytes(m_worker->getSoundDataFilePath(id)), before); // the row alone holds these

    QSqlQuery q(m_worker->database());
    QVERIFY(q.exec(QStringLiteral("UPDATE KySounds SET User_ID = 6 WHERE ID = %1").arg(id)));
    // The row now belongs to account 6, so this call must change nothing: no second signal, and
    // slot L stays 12 instead of becoming 1.
    m_worker->editOfficialSoundInfos(id, 1, 1, false, false);
    QCOMPARE(edited.size(), 1);
    QCOMPARE(column(QStringLiteral("KySounds"), QStringLiteral("DefaultSlotL"), id).toInt(), 12);

    // Official sounds of the same name are stored side by side.
    QSignalSpy added(m_worker.get(), &ThreadLocal::soundHasBeenAdded);
    m_worker->addNewVeltoSound(makeSound(QStringLiteral("Twin")));
    m_worker->addNewVeltoSound(makeSound(QStringLiteral("Twin")));
    QCOMPARE(added.size(), 2);
}

void TestLibraryEdits::deletingBySelection()
{
    QVector<int> ids;
    QStringList paths;
    // The names are equal on purpose, leaving the category to decide: the first and third sound
    // match the selection, the second must survive.
    for (const char *category : {"bass", "strings", "bass"}) {
        KySoundPtr sound = makeSound(QStringLiteral("S"));
        sound->setCategory(QString::fromLatin1(category));
        ids.append(m_worker->insertSoundToDB(sound));
        paths.append(m_worker->getSoundDataFilePath(ids.last()));
    }
    QSqlQuery q(m_worker->database());
    QVERIFY(q.exec(QStringLiteral("INSERT INTO KySoundsLists (Position, Name, User_ID) VALUES (0, 'L', 5)")));
    // Gives the first sound a list entry, to see that deleting the sound removes the entry too.
    QVERIFY(m_worker->addSoundToList(ids.at(0), QStringLiteral("L")));
    QSignalSpy deleted(m_worker.get(), &ThreadLocal::soundHasBeenDeleted);
    // The values are bound to the question marks in order, so "bass" goes to Category and 5 to
    // User_ID.
    QVERIFY(m_worker->deleteSoundsWhere(
        KySqlSelection(QStringLiteral("Category = ? AND User_ID = ?"), {QStringLiteral("bass"), 5})));
    QCOMPARE(deleted.size(), 2);
    QCOMPARE(deleted.at(0).first().toInt(), ids.at(0));
    QCOMPARE(deleted.at(1).first().toInt(), ids.at(2));
    QVERIFY(!QFile::exists(paths.at(0)) && !QFile::exists(paths.at(2)));
    QVERIFY(QFile::exists(paths.at(1)));
    // Two counts in one row: one sound is left, and no list entry.
    QVERIFY(q.exec(QStringLiteral(
                "SELECT (SELECT COUNT(*) FROM KySounds), (SELECT COUNT(*) FROM KySoundsToLists)")) &&
            q.next());
    QCOMPARE(q.value(0).toInt(), 1);
    QCOMPARE(q.value(1).toInt(), 0);
    // An unknown column makes the statement fail, and the call must report that as false instead
    // of as a selection without matches.
    QVERIFY(!m_worker->deleteSoundsWhere(KySqlSelection(QStringLiteral("NoSuchColumn = ?"), {1})));
}

void TestLibraryEdits::deletingItemsWhoseFileIsGone()
{
    const int musicId = m_worker->insertMusicToDB(makeMusic(QStringLiteral("Lost")));
    // Removes the file behind the worker's back; the row still names it. Deleting must go through
    // all the same, or the entry could not be got rid of.
    QVERIFY(QFile::remove(m_worker->getMusicDataFilePath(musicId)));
    QSignalSpy deleted(m_worker.get(), &ThreadLocal::musicHasBeenDeleted);
    m_worker->deleteMusic(musicId);
    QCOMPARE(deleted.size(), 1);
    QVERIFY(m_worker->getMusicDataFilePath(musicId).isEmpty());
}

void TestLibraryEdits::storedFilesNeverShareAName()
{
    // Identical content stored from two threads at once: every store gets a file of its
    // own, whole, and no temporary file is left behind.
    const QByteArray bytes(4096, '\x5a');
    // Each thread appends to a list of its own, so no lock is needed around the lists.
    QStringList paths[2];
    std::thread other([&] {
        for (int i = 0; i < 200; ++i)
            paths[1].append(KyStoredFiles::store(KyStoredFiles::Kind_Sound, bytes));
    });
    for (int i = 0; i < 200; ++i)
        paths[0].append(KyStoredFiles::store(KyStoredFiles::Kind_Sound, bytes));
    // Must come before paths[1] is read and before the first check that can return: destroying a
    // std::thread that was not joined ends the process.
    other.join();
    const QStringList all = paths[0] + paths[1];
    // Twice 200 stores give 400 paths; the set drops duplicates, so a name used twice would make
    // it smaller.
    QCOMPARE(QSet<QString>(all.begin(), all.end()).size(), 400);
    QVERIFY(!all.contains(QString()));
    // Hidden files are listed too, so a leftover temporary file with a leading dot would raise the
    // count above 400.
    const QStringList files =
        QDir(KyStoredFiles::folder(KyStoredFiles::Kind_Sound)).entryList(QDir::Files | QDir::Hidden);
    QCOMPARE(files.size(), 400);
    for (const QString &path : all)
        QCOMPARE(fileBytes(path), bytes);
}

// Runs with a QCoreApplication, so no display is needed. The moc file is included below because
// the class with Q_OBJECT is defined in this source file.
QTEST_GUILESS_MAIN(TestLibraryEdits)
#include "tst_libraryedits.moc"
