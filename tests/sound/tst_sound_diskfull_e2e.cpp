// A full disk as a user meets it on the ze-vorod page: the real program (main manager, window,
// the three workers on their threads) and the local test web service, the disk made full by
// lowering the file size limit of the process as the library tests do. An import through the
// window's "File" menu and Qt's file dialog says why it failed, with the folder, and does not end
// on a bare "Finished"; an edited ze-vorod whose save fails stays open in its editor with the
// edit and the reason, and is saved by "Ok" once there is room again. What the library held
// before is untouched throughout.
#include "../network/LocalService.h"
#include "../support/FullDisk.h"
#include "../support/KyWait.h"
#include "../support/ProgramSession.h"
#include "../support/WindowDriver.h"
#include "../support/WindowFixture.h"
#include "KyListObject.h"
#include "KySoundObject.h"
#include "KyStoredFiles.h"
#include "ListModel.h"
#include "MainManager.h"
#include "SoundLibraryFixture.h"
#include "SoundManager.h"
#include "SoundPageRows.h"

#include <QDir>
#include <QLoggingCategory>
#include <QTemporaryDir>
#include <QtTest>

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
        const int alice = addAccount("alice", Password);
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
