// A long session as a user who tidies a library has it: ten times over, a folder of 2,000 ky-musics
// imported at once from the "File" menu, then every one of them deleted from "My ky-musics". What a
// cycle leaves is given back: after the tenth, the program is no bigger than after the first. The
// real program (main manager, window, the three workers on their threads) runs against the local
// test service in a private home. The sizes are those of a Release build: under the sanitizers the
// allocator is theirs and the cycles take too long, so the test says so and stops there.
#include "../network/LocalService.h"
#include "../support/KyLibraryFiles.h"
#include "../support/KyMemory.h"
#include "../support/KyWait.h"
#include "../support/ProgramSession.h"
#include "../support/WindowDriver.h"
#include "../support/WindowFixture.h"
#include "KyHeap.h"
#include "KyListObject.h"
#include "KyMusicModel.h"
#include "KyMusicProxyModel.h"
#include "ListModel.h"
#include "MainManager.h"
#include "MusicManager.h"

#include <QApplication>
#include <QDir>
#include <QLoggingCategory>
#include <QTemporaryDir>
#include <QtTest>

#include <unistd.h>

using namespace WindowDriver;

namespace {

constexpr int WaitMs = 60000;
const char *const Password = "secret-pass";
constexpr int Cycles = 10;
constexpr int Files = 2000;
// How much the program may differ after the last cycle from after the first.
constexpr double LevelMb = 5;

} // namespace

class TestMusicSessionFlow : public QObject, WindowFixture
{
    Q_OBJECT

    QTemporaryDir m_dir;
    QString m_folder;

    MusicManager *musics() const { return m_manager->musicManager(); }
    KyListObject *libraryList() const { return ProgramSession::libraryList(musics()->getDefaultListModel()); }

    // Once an import or a deletion has ended: its notifications gone, what the window deletes later
    // deleted, the heap given back after the batch (a second after its end).
    bool settled(int notes)
    {
        if (!KyWait::until([notes] { return ProgramSession::notifications() <= notes; }, WaitMs))
            return false;
        QTest::qWait(2500);
        return true;
    }

    // "File" > "Import ky-music from file...", the folder, every file selected, "Open".
    bool importAll()
    {
        const int notes = ProgramSession::notifications();
        FolderSelectionAnswerer answer(m_folder, Files);
        if (!chooseInFileMenu(
                m_window, QCoreApplication::translate("MainWindow", "Import ky-music from file..."), WaitMs))
            return false;
        KyMusicModel *rows = musics()->getLibraryModel();
        return KyWait::until([&] { return answer.selected == Files && rows->rowCount() == Files; },
                             10 * WaitMs) &&
               settled(notes);
    }

    // Every row of "My ky-musics" deleted, the question answered "Yes".
    bool deleteAll()
    {
        const int notes = ProgramSession::notifications();
        KyMusicProxyModel *shown = musics()->getLocalMusicModel();
        QList<int> all;
        for (int row = 0; row < shown->rowCount(); ++row)
            all << row;
        BoxAnswerer yes(QMessageBox::Yes);
        musics()->deleteMusics(all);
        KyMusicModel *rows = musics()->getLibraryModel();
        return yes.seen.size() == 1 && KyWait::until([&] { return rows->rowCount() == 0; }, 10 * WaitMs) &&
               settled(notes);
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        QLoggingCategory::setFilterRules(QStringLiteral("*.debug=false"));
        m_folder = m_dir.filePath(QStringLiteral("songs"));
        QCOMPARE(KyLibraryFiles::writeMusics(m_folder, QStringLiteral("Cycle"), Files).size(), Files);
        QVERIFY(m_service.isRunning());
        QVERIFY(addAccount("alice", Password) > 1);
        QVERIFY(startProgram(Options().logIn("alice", Password).at(QPoint(0, 0))));
        // As the program's main() does once its window is built.
        KyHeap::handBackFreed();
        QVERIFY(ProgramSession::openPageShown(m_window, "musicButton"));
        KyListObject *library = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT((library = libraryList()), WaitMs);
        QVERIFY(clickOn(
            m_window, waitSettled([&] { return ProgramSession::leftListItem(m_window, library); }, WaitMs)));
    }

    void cyclesLevelOff()
    {
        if (KyMemory::underSanitizer())
            QSKIP("the sizes are the sanitizers' allocator's, and ten cycles take too long under it");
        QList<double> resident;
        QList<double> heap;
        for (int cycle = 1; cycle <= Cycles; ++cycle) {
            QVERIFY2(importAll(), qPrintable(QStringLiteral("import of cycle %1").arg(cycle)));
            QVERIFY2(deleteAll(), qPrintable(QStringLiteral("deletion of cycle %1").arg(cycle)));
            resident << KyMemory::residentMb();
            heap << KyMemory::heapInUseMb();
            qInfo("cycle %d: resident %.1f MB, heap in use %.1f MB", cycle, resident.last(), heap.last());
        }
        QVERIFY2(resident.last() - resident.first() < LevelMb,
                 qPrintable(QStringLiteral("%1 MB after the first cycle, %2 MB after the last")
                                .arg(resident.first(), 0, 'f', 1)
                                .arg(resident.last(), 0, 'f', 1)));
    }

    void cleanupTestCase() { endProgram(); }
};

int main(int argc, char *argv[])
{
    // The heap as the program's main() sets it up, before any other thread.
    KyHeap::takeLargePagesForStart();
    // Qt's own dialogs, never the platform's: the test types into their fields.
    QCoreApplication::setAttribute(Qt::AA_DontUseNativeDialogs);
    if (geteuid() == 0)
        qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
    QApplication app(argc, argv);
    ProgramSession::nameApplication();
    TestMusicSessionFlow test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_music_session_e2e.moc"
