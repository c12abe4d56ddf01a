// A full disk as a user meets it on the ze-vorod page: the real program (main manager, window,
// the three workers on their threads) and the local test web service, the disk made full by
// lowering the file size limit of the process as the library tests do. An import through the
// window's "File" menu and Qt's file dialog says why it failed, with the folder, and does not end
// on a bare "Finished"; an edited ze-vorod whose save fails stays open in its editor with the
// edit and the reason, and is saved by "Ok" once there is room again. A folder whose import
// meets a full disk between its reading and its storing leaves nothing behind, and comes in whole
// once there is room. What the library held before is untouched throughout.
#include "../network/LocalService.h"
#include "../support/FullDisk.h"
#include "../support/KyLibraryFiles.h"
#include "../support/KyWait.h"
#include "../support/ProgramSession.h"
#include "../support/WindowDriver.h"
#include "../support/WindowFixture.h"
#include "KyListObject.h"
#include "KySoundObject.h"
#include "KyStoredFiles.h"
#include "ListModel.h"
#include "MainManager.h"
#include "ModalWindow.h"
#include "ModalsHandler.h"
#include "SoundLibraryFixture.h"
#include "SoundManager.h"
#include "SoundPageRows.h"

#include <QDir>
#include <QLoggingCategory>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

#include <memory>

using namespace WindowDriver;

namespace {

constexpr int WaitMs = 60000;
const char *const Password = "secret-pass";

} // namespace

class TestSoundDiskFullFlow : public QObject, WindowFixture
{
    Q_OBJECT

    SoundFixtures m_fixtures;
    QTemporaryDir m_dir;
    int m_alice = 0;
    Screenshots m_shots{QStringLiteral("sound-diskfull")};

    SoundManager *sounds() const { return m_manager->soundManager(); }
    QString importDir() const { return m_dir.filePath(QStringLiteral("import")); }
    void shot(QQuickWindow *window, const QString &name) { QVERIFY(m_shots.take(window, name)); }
    QQuickWindow *infoWindow() const { return otherWindowWith(m_window, QStringLiteral("soundEditMenu")); }
    // The cause as the program names it.
    static QString noSpace()
    {
        return QStringLiteral("No space left on disk for ") + KyStoredFiles::dataFolder();
    }

    KySoundObject *libraryRow(const QString &name) const { return SoundPageRows::libraryRow(sounds(), name); }

    // The shown texts of the window that start with `start`.
    static QStringList textsStarting(QQuickWindow *window, const QString &start)
    {
        QStringList texts;
        for (QQuickItem *item : findAll(window, [&](QQuickItem *i) { return readText(i).startsWith(start); }))
            texts << readText(item);
        return texts;
    }

    void import(const QString &file)
    {
        FileDialogAnswerer answer(importDir() + QLatin1Char('/') + file);
        QVERIFY(chooseInFileMenu(m_window, QStringLiteral("Import ze-vorod from file..."), WaitMs));
        QTRY_COMPARE_WITH_TIMEOUT(answer.titles, QStringList{"Import ze-vorod"}, WaitMs);
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        QVERIFY(m_fixtures.generate());
        QVERIFY(QDir().mkpath(importDir()));
        QLoggingCategory::setFilterRules(QStringLiteral("*.debug=false"));
        QVERIFY(m_service.isRunning());
        const int alice = m_alice = addAccount("alice", Password);
        QVERIFY(alice > 1);
        QVERIFY(writeFile(importDir() + "/Sunset Pad.kysound",
                          makeSound(m_fixtures, "Sunset Pad", 9001, alice, 2)->toBinary(false)));
        QVERIFY(writeFile(importDir() + "/Night Bass.kysound",
                          makeSound(m_fixtures, "Night Bass", 9002, alice, 1)->toBinary(false)));

        QVERIFY(startProgram(Options().logIn("alice", Password).machineBus()));
        QVERIFY(ProgramSession::openPageShown(m_window, "soundButton"));
        QQuickItem *page = m_window->findChild<QQuickItem *>("soundPage");
        // "My ze-vorods" shown: the import goes there.
        KyListObject *library = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT((library = ProgramSession::libraryList(sounds()->getDefaultListModel())),
                                 WaitMs);
        QVERIFY(clickOn(
            m_window, waitSettled([&] { return ProgramSession::leftListItem(m_window, library); }, WaitMs)));
        QTRY_COMPARE(page->property("currentList").value<QObject *>(), static_cast<QObject *>(library));
        // One ze-vorod in the library while the disk has room.
        import(QStringLiteral("Sunset Pad.kysound"));
        QTRY_VERIFY_WITH_TIMEOUT(libraryRow("Sunset Pad"), WaitMs);
        QTRY_VERIFY_WITH_TIMEOUT(find(m_window, QStringLiteral("Sunset Pad")), WaitMs);
    }

    // "File" > "Import ze-vorod from file..." on a full disk: the item's notification names the
    // cause and the folder; the batch ends on how many were not imported.
    void importOnFullDisk()
    {
        const QMap<QString, QByteArray> before = storedFiles(KyStoredFiles::Kind_Sound);
        QCOMPARE(before.size(), 1);
        {
            FullDisk full;
            QVERIFY(full.ok());
            import(QStringLiteral("Night Bass.kysound"));
            const QString failed = QStringLiteral("Failed (can't insert to database)! ") + noSpace();
            QTRY_VERIFY_WITH_TIMEOUT(textsStarting(m_window, failed).size() == 1, WaitMs);
            QTRY_VERIFY_WITH_TIMEOUT(!textsStarting(m_window, "Finished: 1 of 1 not imported").isEmpty(),
                                     WaitMs);
            QVERIFY(textsStarting(m_window, "Adding Night Bass to ").size() == 1);
        }
        // The screenshot once there is room for it.
        shot(m_window, "import-failed");
        QVERIFY(!libraryRow("Night Bass"));
        QVERIFY(libraryRow("Sunset Pad"));
        QCOMPARE(storedFiles(KyStoredFiles::Kind_Sound), before);
    }

    // A folder chosen at once, its files written into the library's folder as they are read, then
    // the disk full while the batch asks about a name already taken: "Keep both" stores nothing,
    // every file is told as not imported, and the library's folder holds what it held, none of the
    // files written ahead. With room again, the same folder comes in whole.
    void folderImportOnFullDisk()
    {
        constexpr int Files = 8;
        const QString folder = m_dir.filePath(QStringLiteral("folder"));
        QCOMPARE(
            KyLibraryFiles::writeSounds(folder, QStringLiteral("Deep"), Files, m_alice, 256 << 10).size(),
            Files);
        const QPointer<KySoundObject> taken = sounds()->getAllSoundsInLibrary().value(0);
        QVERIFY(taken);
        const QString takenName = taken->displayString();
        QVERIFY(writeFile(folder + QStringLiteral("/Taken.kysound"),
                          makeSound(m_fixtures, takenName, 9003, m_alice, 1)->toBinary(false)));
        const auto deepRows = [this] {
            int rows = 0;
            for (const QPointer<KySoundObject> &row : sounds()->getAllSoundsInLibrary())
                rows += row && row->displayString().startsWith(QLatin1String("Deep ")) ? 1 : 0;
            return rows;
        };
        const int rowsBefore = sounds()->getAllSoundsInLibrary().size();
        const QMap<QString, QByteArray> before = storedFiles(KyStoredFiles::Kind_Sound);

        // The question runs its own loop: it is answered from a timer, "Keep both" given again on a
        // later tick while the question has not taken it (a fade took the click). `fill` makes the
        // disk full first.
        std::unique_ptr<FullDisk> full;
        int filesAtQuestion = -1;
        const auto importFolder = [&](bool fill) {
            QTimer answer;
            bool answering = false;
            connect(&answer, &QTimer::timeout, this, [&] {
                ModalsHandler *modals = ModalsHandler::getInstance();
                const QList<ModalWindow *> opened = modals->openedModals();
                // Only from within the question's own loop: waiting for the fade before it runs
                // would run the loop inside this tick, which then never comes again.
                if (answering || opened.isEmpty() || modals->isClosing(opened.first()) ||
                    !opened.first()->isExecuting() || opened.first()->title() != QStringLiteral("Conflict") ||
                    !ProgramSession::modalLayerSettled(true, 0))
                    return;
                if (filesAtQuestion < 0) {
                    filesAtQuestion = storedFiles(KyStoredFiles::Kind_Sound).size();
                    if (fill)
                        full = std::make_unique<FullDisk>();
                }
                answering = true;
                clickText(m_window, QStringLiteral("Keep both"));
                answering = false;
            });
            answer.start(300);
            filesAtQuestion = -1;
            WindowDriver::FolderSelectionAnswerer files(folder, Files + 1);
            if (!chooseInFileMenu(m_window, QStringLiteral("Import ze-vorod from file..."), WaitMs)) {
                shot(m_window, "file-menu-not-shown");
                QFAIL("the File menu's entry did not show");
            }
            QTRY_VERIFY_WITH_TIMEOUT(filesAtQuestion >= 0 && !ProgramSession::titles().contains("Conflict"),
                                     WaitMs);
            QCOMPARE(files.selected, Files + 1);
        };

        importFolder(true);
        QVERIFY(!QTest::currentTestFailed());
        QVERIFY(full && full->ok());
        QTRY_VERIFY_WITH_TIMEOUT(
            !textsStarting(m_window, QStringLiteral("Finished: %1 of %1 not imported").arg(Files + 1))
                 .isEmpty(),
            WaitMs);
        full.reset();
        // At the question every file read was already in the library's folder, under a name no
        // row has; now none of them is.
        QCOMPARE(filesAtQuestion, before.size() + Files + 1);
        shot(m_window, "folder-import-failed");
        QCOMPARE(deepRows(), 0);
        QCOMPARE(sounds()->getAllSoundsInLibrary().size(), rowsBefore);
        QCOMPARE(storedFiles(KyStoredFiles::Kind_Sound), before);

        // Room again: the same folder, the same answer.
        importFolder(false);
        QVERIFY(!QTest::currentTestFailed());
        QTRY_COMPARE_WITH_TIMEOUT(deepRows(), Files, WaitMs);
        QTRY_COMPARE_WITH_TIMEOUT(sounds()->getAllSoundsInLibrary().size(), rowsBefore + Files + 1, WaitMs);
        // Each under its row's own name once the batch has ended: the renamed one's first file, written
        // ahead, goes with the batch.
        const auto storedNames = [] { return storedFiles(KyStoredFiles::Kind_Sound).keys(); };
        QTRY_COMPARE_WITH_TIMEOUT(storedNames().size(), before.size() + Files + 1, WaitMs);
        for (const QString &name : storedNames())
            QVERIFY2(!name.contains(QLatin1Char('.')), qPrintable(name));
        QVERIFY(libraryRow(takenName));
    }

    // The ze-vorod renamed in its editor, "Ok" on a full disk: the editor stays open with the new
    // name and says why; once there is room, "Ok" saves it and closes.
    void editorSaveOnFullDisk()
    {
        const QMap<QString, QByteArray> before = storedFiles(KyStoredFiles::Kind_Sound);
        QQuickWindow *info = ProgramSession::openInfoWindow(m_window, QStringLiteral("Sunset Pad"),
                                                            QStringLiteral("soundEditMenu"), WaitMs);
        QVERIFY(info);
        KySoundObject *edition = sounds()->editionSoundObject();
        QTRY_VERIFY_WITH_TIMEOUT(edition->hasData(), WaitMs);
        QVERIFY(typeInto(info, QStringLiteral("infoName"), QStringLiteral("Sunset Lead")));
        // The field hands its text over when the focus leaves it, as a user's Tab does.
        QTest::keyClick(info, Qt::Key_Tab);
        QTRY_COMPARE(edition->name(), QStringLiteral("Sunset Lead"));

        {
            FullDisk full;
            QVERIFY(full.ok());
            QVERIFY(clickText(info, QStringLiteral("Ok")));
            const QString told = QStringLiteral("The ze-vorod could not be saved: ") + noSpace() +
                                 QStringLiteral(". Your changes are still open in the editor.");
            QTRY_VERIFY_WITH_TIMEOUT(!textsStarting(info, told).isEmpty(), WaitMs);
        }
        shot(info, "save-failed");
        QCOMPARE(infoWindow(), info);
        QQuickItem *field = find(info, QStringLiteral("infoName"));
        QVERIFY(field);
        QCOMPARE(field->property("text").toString(), QStringLiteral("Sunset Lead"));
        QCOMPARE(edition->name(), QStringLiteral("Sunset Lead"));
        QCOMPARE(storedFiles(KyStoredFiles::Kind_Sound), before);
        QVERIFY(libraryRow("Sunset Pad"));

        // Room again: the same "Ok" saves the edit and closes the editor.
        QVERIFY(clickText(info, QStringLiteral("Ok")));
        QTRY_VERIFY_WITH_TIMEOUT(!infoWindow(), WaitMs);
        QTRY_VERIFY_WITH_TIMEOUT(libraryRow("Sunset Lead"), WaitMs);
        QTRY_VERIFY_WITH_TIMEOUT(find(m_window, QStringLiteral("Sunset Lead")), WaitMs);
    }

    void cleanupTestCase() { endProgram(); }
};

int main(int argc, char *argv[])
{
    return ProgramSession::runFlow<TestSoundDiskFullFlow>(
        argc, argv, ProgramSession::WebEngineAsRoot | ProgramSession::QtDialogs);
}

#include "tst_sound_diskfull_e2e.moc"
