// The ze-vorod page as a user meets it: the real program (main manager, window, the three
// workers on their threads) on a fresh encrypted library, the local test web service and a
// simulated di-ridev I plugged on the simulated bus. Two ".kysound" files are imported from the
// window's "File" menu through Qt's own file dialog; one of them, dragged from a file window with
// real pointer events, lands on an occupied key and replaces it after a Yes (a ky-music file
// dropped there after it is refused with a message); the other, dragged from the library onto
// the instrument's list, is placed through the slot dialog; both are exported to a folder through
// the file dialog again and compared byte for byte. Last, many files selected in a file window
// are dropped at once on the library, and a folder of large files is imported from the "File" menu
// in bounded memory. Screenshots land in KY_SCREENSHOT_DIR.
#include "../network/LocalService.h"
#include "../support/KyLibraryFiles.h"
#include "../support/KyMemoryPeak.h"
#include "../support/KyWait.h"
#include "../support/ProgramSession.h"
#include "../support/SimInstruments.h"
#include "../support/WindowDriver.h"
#include "../support/WindowFixture.h"
#include "KyListObject.h"
#include "KySoundModel.h"
#include "KySoundObject.h"
#include "ListModel.h"
#include "MainManager.h"
#include "Notification.h"
#include "NotificationHandler.h"
#include "SoundLibraryFixture.h"
#include "SoundManager.h"
#include "SoundPageRows.h"

#include <QApplication>
#include <QDir>
#include <QLoggingCategory>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

#include <unistd.h>

using namespace WindowDriver;
using ProgramSession::titles;

namespace {

constexpr int WaitMs = 30000;
const char *const Password = "secret-pass";
const QByteArray Serial = "SIMSL0018";
// Key colours of the keyboards.
constexpr int Green = 2;
constexpr int Orange = 3;
// Files of one drop from a file window.
constexpr int ManyFiles = 120;
// A folder of large files, each holding a sample of LargeSampleMb, imported at once.
constexpr int LargeFiles = 64;
constexpr int LargeSampleMb = 2;

} // namespace

class TestSoundLibraryFlow : public QObject, WindowFixture
{
    Q_OBJECT

    SoundFixtures m_fixtures;
    QTemporaryDir m_dir;
    int m_aliceId = 0;
    Screenshots m_shots{QStringLiteral("soundlibrary")};
    std::shared_ptr<KySimInstrument> m_sim;
    QByteArray m_padBytes;
    QByteArray m_bassBytes;
    // Each notification as it opens: "Error|text" for an error, "|text" otherwise.
    QStringList m_opened;

    SoundManager *sounds() const { return m_manager->soundManager(); }
    QString importDir() const { return m_dir.filePath(QStringLiteral("import")); }
    QString exportDir() const { return m_dir.filePath(QStringLiteral("export")); }

    void saveImage(const QImage &image, const QString &name) { QVERIFY(m_shots.save(image, name)); }

    void shot(const QString &name) { QVERIFY(m_shots.take(m_window, name)); }

    KyListObject *deviceList() const { return SoundPageRows::instrumentList(sounds(), Serial); }

    KyListObject *libraryList() const { return ProgramSession::libraryList(sounds()->getDefaultListModel()); }

    KySoundObject *libraryRow(const QString &name) const { return SoundPageRows::libraryRow(sounds(), name); }

    QQuickItem *leftListItem(KyListObject *list) const
    {
        return ProgramSession::leftListItem(m_window, list);
    }

    QQuickItem *keyOf(int slot) const { return ProgramSession::slotKey(m_window, slot); }

    // The row of the page's list that shows `name`.
    QQuickItem *pageRow(const QString &name) const
    {
        return findLast(m_window, [&name](QQuickItem *i) {
            QObject *row = i->property("listItem").value<QObject *>();
            return !i->property("isList").toBool() && i->property("listModel").isValid() && row &&
                   row->property("displayString").toString() == name;
        });
    }

    void showList(KyListObject *list)
    {
        // Once it takes a click: a dialog of the step before may still be fading out over it.
        QQuickItem *item = waitSettled([&] { return leftListItem(list); }, WaitMs);
        QVERIFY(item);
        click(m_window, item);
        QQuickItem *page = m_window->findChild<QQuickItem *>("soundPage");
        QTRY_COMPARE(page->property("currentList").value<QObject *>(), static_cast<QObject *>(list));
    }

    // Opens the window's "File" menu and clicks `entry`. What the entry opens runs its own loop:
    // this returns once it is answered.
    void fileMenu(const QString &entry) { QVERIFY(chooseInFileMenu(m_window, entry, WaitMs)); }

    // Drags an item of the window onto another with mouse events on the window.
    void drag(QQuickItem *from, QQuickItem *to) { mouseDrag(m_window, from, to); }

private slots:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        QVERIFY(m_fixtures.generate());
        QVERIFY(QDir().mkpath(importDir()));
        QVERIFY(QDir().mkpath(exportDir()));
        // Reading the instrument slot by slot: the transfer traces would dominate the run.
        QLoggingCategory::setFilterRules(QStringLiteral("*.debug=false"));
        QVERIFY(m_service.isRunning());
        // User id 1 is velto's own account (official content): people's accounts come after it.
        m_aliceId = addAccount("alice", Password);
        QVERIFY(m_aliceId > 1);

        // The user's two files, as another di-zorurev wrote them.
        const KySoundPtr pad = makeSound(m_fixtures, "Sunset Pad", 9001, m_aliceId, 2);
        const KySoundPtr bass = makeSound(m_fixtures, "Night Bass", 9002, m_aliceId, 1);
        QVERIFY(pad && bass);
        m_padBytes = pad->toBinary(false);
        m_bassBytes = bass->toBinary(false);
        QVERIFY(writeFile(importDir() + "/Sunset Pad.kysound", m_padBytes));
        QVERIFY(writeFile(importDir() + "/Night Bass.kysound", m_bassBytes));
        // A file of the ky-music page beside them.
        QVERIFY(writeFile(importDir() + "/Night Song.kymusic", QByteArray("a ky-music, not a ze-vorod")));

        connect(NotificationHandler::getInstance(), &NotificationHandler::newNotificationRegistered, this,
                [this](Notification *note) {
                    QPointer<Notification> guarded(note);
                    connect(note, &Notification::openedChanged, this, [this, guarded] {
                        if (guarded && guarded->getOpened())
                            m_opened << (guarded->type() == Notification::Error ? QStringLiteral("Error|")
                                                                                : QStringLiteral("|")) +
                                            guarded->getText();
                    });
                });

        QVERIFY(startProgram(Options().logIn("alice", Password).at(QPoint(0, 0))));
        QVERIFY(ProgramSession::openPageShown(m_window, "soundButton"));
    }

    // "File" > "Import ze-vorod from file...", both files typed into Qt's file dialog.
    void importTwoFilesFromMenu()
    {
        KyListObject *library = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT((library = libraryList()), WaitMs);
        showList(library);
        FileDialogAnswerer answer(
            QStringLiteral("\"%1/Sunset Pad.kysound\" \"%1/Night Bass.kysound\"").arg(importDir()),
            [this](QFileDialog *dialog) { saveImage(dialog->grab().toImage(), "import-dialog"); });
        fileMenu(QStringLiteral("Import ze-vorod from file..."));
        QTRY_COMPARE_WITH_TIMEOUT(answer.titles, QStringList{"Import ze-vorod"}, WaitMs);
        QTRY_VERIFY_WITH_TIMEOUT(libraryRow("Sunset Pad") && libraryRow("Night Bass"), WaitMs);
        QTRY_VERIFY_WITH_TIMEOUT(pageRow("Sunset Pad") && pageRow("Night Bass"), WaitMs);
        shot("imported");
    }

    // An occupied key of the instrument (an official ze-vorod, green) takes the file "Sunset
    // Pad.kysound" dragged from a file window with real pointer events; Yes to the overwrite
    // question; the instrument is read again and the key turns orange.
    void dropFileOnOccupiedKey()
    {
        m_sim = simInstrument(KySimInstrument::Model_S, Serial, m_aliceId, "alice", "Stage");
        plugInstrument(m_sim);
        KyListObject *list = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT((list = deviceList()) && !list->deviceBusy() && list->deviceConnected(),
                                 WaitMs);
        KySoundModel *model = sounds()->getDeviceSoundModel(QString::fromLatin1(Serial));
        QTRY_VERIFY_WITH_TIMEOUT(model && model->objectAt(0) && model->objectAt(0)->isOnDevice(), WaitMs);

        // Slot 4 holds an official ze-vorod, put there earlier.
        const QString official = m_dir.filePath("official.kysound");
        QVERIFY(writeFile(official, makeSound(m_fixtures, "Velto Grand", 77, 1)->toBinary(false)));
        sounds()->addSoundsToListFromUrls({QUrl::fromLocalFile(official)}, list, 4);
        QTRY_COMPARE_WITH_TIMEOUT(model->objectAt(4)->displayString(), QStringLiteral("Velto Grand"), WaitMs);
        QTRY_VERIFY_WITH_TIMEOUT(!list->deviceBusy(), WaitMs);

        showList(list);
        QQuickItem *key = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT((key = keyOf(4)) && key->property("color").toInt() == Green, WaitMs);
        shot("instrument-page");

        // A file window beside the program's, as a file manager shows the folder.
        WindowDriver::FileWindow window(importDir(), QStringLiteral("import"));
        QVERIFY(window.exposed());
        const QPoint from = window.entry(importDir() + "/Sunset Pad.kysound", WaitMs);
        QVERIFY(!from.isNull());
        const QPoint to = m_window->mapToGlobal(centreOf(key));

        BoxAnswerer answer(QMessageBox::Yes, [this](QMessageBox *box) {
            saveImage(box->grab().toImage(), "overwrite-question");
        });
        QVERIFY(xdrag(from, to, WaitMs));
        QTRY_VERIFY_WITH_TIMEOUT(!answer.seen.isEmpty(), WaitMs);
        QCOMPARE(
            answer.seen.first(),
            QStringLiteral("Confirm overwrite|<p>Are you sure you want to overwrite the ze-vorod Velto Grand "
                           "with Sunset Pad?</p>"));
        window.close();
        QTRY_COMPARE_WITH_TIMEOUT(model->objectAt(4)->displayString(), QStringLiteral("Sunset Pad"), WaitMs);
        QTRY_VERIFY_WITH_TIMEOUT(!list->deviceBusy(), WaitMs);
        QTRY_VERIFY_WITH_TIMEOUT((key = keyOf(4)) && key->property("color").toInt() == Orange, WaitMs);
        QVERIFY(m_sim->hasSound(4));
        QCOMPARE(answer.seen.size(), 1);
        shot("key-replaced");
    }

    // Whatever files are dropped on a key go to the import, which takes only ze-vorod files: a
    // ky-music file dragged from a file window onto a key is refused with the message of every
    // other wrong drop, and the key keeps its ze-vorod.
    void dropMusicFileOnKey()
    {
        KyListObject *list = deviceList();
        QVERIFY(list);
        QTRY_VERIFY_WITH_TIMEOUT(!list->deviceBusy(), WaitMs);
        showList(list);
        KySoundModel *model = sounds()->getDeviceSoundModel(QString::fromLatin1(Serial));
        QCOMPARE(model->objectAt(4)->displayString(), QStringLiteral("Sunset Pad"));
        QQuickItem *key = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT((key = keyOf(4)), WaitMs);

        WindowDriver::FileWindow window(importDir(), QStringLiteral("import"));
        QVERIFY(window.exposed());
        const QPoint from = window.entry(importDir() + "/Night Song.kymusic", WaitMs);
        QVERIFY(!from.isNull());
        m_opened.clear();
        QVERIFY(xdrag(from, m_window->mapToGlobal(centreOf(key)), WaitMs));
        QTRY_VERIFY_WITH_TIMEOUT(m_opened.contains("Error|These files are not ze-vorod files."), WaitMs);
        shot("not-a-ze-vorod");
        window.close();
        QCOMPARE(m_opened, QStringList{"Error|These files are not ze-vorod files."});
        QCOMPARE(model->objectAt(4)->displayString(), QStringLiteral("Sunset Pad"));
        QVERIFY(!list->deviceBusy());
    }

    // "Night Bass" dragged from the library onto the instrument's list: the slot dialog asks
    // where, a click on an empty key and "Ok" place it there.
    void placeThroughSlotDialog()
    {
        KyListObject *list = deviceList();
        QVERIFY(list);
        KySoundModel *model = sounds()->getDeviceSoundModel(QString::fromLatin1(Serial));
        QVERIFY(model->objectAt(7) && model->objectAt(7)->isEmpty());
        showList(libraryList());
        QQuickItem *row = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT((row = pageRow("Night Bass")), WaitMs);
        QQuickItem *target = leftListItem(list);
        QVERIFY(target);

        bool placed = false;
        bool asked = false;
        QTimer answer;
        connect(&answer, &QTimer::timeout, this, [&] {
            ModalsHandler *modals = ModalsHandler::getInstance();
            const QList<ModalWindow *> opened = modals->openedModals();
            if (placed || opened.isEmpty() || modals->isClosing(opened.first()) ||
                opened.first()->type() != ModalWindow::Modal_SelectKeyboardSlot)
                return;
            // The dialogue's keys take clicks once it has faded in; on a busy machine a later tick
            // tries again.
            QQuickItem *key = waitSettled([&] { return keyOf(7); });
            if (!key || placed)
                return;
            placed = true;
            asked = find(m_window, QStringLiteral("Where do you want to put the ze-vorod Night Bass?")) !=
                    nullptr;
            click(m_window, key);
            shot("slot-dialog");
            clickText(m_window, "Ok");
        });
        answer.start(150);
        drag(row, target);
        QTRY_VERIFY_WITH_TIMEOUT(placed, WaitMs);
        QVERIFY(asked);
        QTRY_COMPARE_WITH_TIMEOUT(model->objectAt(7)->displayString(), QStringLiteral("Night Bass"), WaitMs);
        QTRY_VERIFY_WITH_TIMEOUT(!list->deviceBusy(), WaitMs);
        QVERIFY(m_sim->hasSound(7));
        QCOMPARE(model->objectAt(4)->displayString(), QStringLiteral("Sunset Pad"));
    }

    // Both library ze-vorods selected, "File" > "Export ze-vorod to file...", a folder typed into
    // Qt's file dialog: the files hold the bytes that were imported.
    void exportBoth()
    {
        showList(libraryList());
        QQuickItem *pad = nullptr;
        QQuickItem *bass = nullptr;
        QVERIFY((pad = waitSettled([&] { return pageRow("Sunset Pad"); }, WaitMs)));
        QVERIFY((bass = waitSettled([&] { return pageRow("Night Bass"); }, WaitMs)));
        QQuickItem *page = m_window->findChild<QQuickItem *>("soundPage");
        QObject *shownModel = page->property("currentModel").value<QObject *>();
        QVERIFY(shownModel);
        click(m_window, pad);
        // The second row joins a selection the first already holds.
        QTRY_COMPARE_WITH_TIMEOUT(shownModel->property("selection").value<QList<int>>().size(), 1, WaitMs);
        click(m_window, bass, Qt::ControlModifier);
        QTRY_COMPARE_WITH_TIMEOUT(shownModel->property("selection").value<QList<int>>().size(), 2, WaitMs);
        shot("library-selection");

        FileDialogAnswerer answer(exportDir(), [this](QFileDialog *dialog) {
            saveImage(dialog->grab().toImage(), "export-dialog");
        });
        fileMenu(QStringLiteral("Export ze-vorod to file..."));
        QTRY_COMPARE_WITH_TIMEOUT(answer.titles, QStringList{"Export ze-vorod"}, WaitMs);
        const QString padFile = exportDir() + "/Sunset Pad.kysound";
        const QString bassFile = exportDir() + "/Night Bass.kysound";
        QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(padFile) && QFile::exists(bassFile), WaitMs);
        QFile padOut(padFile);
        QFile bassOut(bassFile);
        QTRY_VERIFY_WITH_TIMEOUT(padOut.size() == m_padBytes.size() && bassOut.size() == m_bassBytes.size(),
                                 WaitMs);
        QVERIFY(padOut.open(QIODevice::ReadOnly));
        QVERIFY(bassOut.open(QIODevice::ReadOnly));
        COMPARE_BYTES(padOut.readAll(), m_padBytes);
        COMPARE_BYTES(bassOut.readAll(), m_bassBytes);
        shot("exported");
    }

    // The check-box dialog offering the ze-vorods a ky-music file carries: the one already in
    // the library starts unchecked, the new one checked; "Yes" adds only the new one.
    void integratedSoundsChooser()
    {
        const KySoundPtr known = makeSound(m_fixtures, "Sunset Pad", 9001, m_aliceId, 2);
        const KySoundPtr fresh = makeSound(m_fixtures, "Rain <Choir>", 9003, m_aliceId, 1);
        QVERIFY(known && fresh);
        bool answered = false;
        QVariantList boxes;
        QStringList labels;
        QTimer answer;
        connect(&answer, &QTimer::timeout, this, [&] {
            ModalsHandler *modals = ModalsHandler::getInstance();
            const QList<ModalWindow *> opened = modals->openedModals();
            if (answered || opened.isEmpty() || modals->isClosing(opened.first()) ||
                opened.first()->type() != ModalWindow::Modal_CheckBoxes)
                return;
            // The boxes are clicked once shown; on a busy machine a later tick tries again.
            if (!KyWait::until([&] { return find(m_window, "checkBox1") != nullptr; }, 10000) || answered)
                return;
            answered = true;
            labels = opened.first()->bodyData().value("model").toStringList();
            shot("checkbox-dialog");
            boxes = opened.first()->outData().value("result").toList();
            clickText(m_window, "Yes");
        });
        answer.start(150);
        sounds()->addSoundsIntegratedInMusic({known, fresh}, QStringLiteral("Evening.kymusic"));
        QVERIFY(answered);
        QCOMPARE(boxes, (QVariantList{false, true}));
        QCOMPARE(labels.value(1), QStringLiteral("Rain &lt;Choir&gt; (v1)"));
        QTRY_VERIFY_WITH_TIMEOUT(libraryRow("Rain <Choir>"), WaitMs);
        int pads = 0;
        for (const QPointer<KySoundObject> &row : sounds()->getAllSoundsInLibrary())
            pads += row && row->displayString() == "Sunset Pad" ? 1 : 0;
        QCOMPARE(pads, 1);
    }

    // A slot list ("n°" column) shows long names whole in its wide name column, also in rows
    // built with their name already read (the list shown again).
    void longNamesInTheSlotList()
    {
        const QString name = QStringLiteral("Sine Tone of a long evening");
        const QString path = m_dir.filePath("long.kysound");
        QVERIFY(writeFile(path, makeSound(m_fixtures, name, 78, 1)->toBinary(false)));
        KyListObject *list = deviceList();
        QVERIFY(list);
        QTRY_VERIFY_WITH_TIMEOUT(!list->deviceBusy(), WaitMs);
        sounds()->addSoundsToListFromUrls({QUrl::fromLocalFile(path)}, list, 6);
        KySoundModel *model = sounds()->getDeviceSoundModel(QString::fromLatin1(Serial));
        QTRY_COMPARE_WITH_TIMEOUT(model->objectAt(6)->displayString(), name, WaitMs);
        QTRY_VERIFY_WITH_TIMEOUT(!list->deviceBusy(), WaitMs);
        showList(libraryList());
        showList(list);
        QQuickItem *label = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT((label = findLast(m_window,
                                                   [&name](QQuickItem *i) {
                                                       return i->property("text").toString() == name &&
                                                              i->property("truncated").isValid();
                                                   })),
                                 WaitMs);
        QTRY_VERIFY(!label->property("truncated").toBool());
        shot("long-names");
    }

    // Many files selected in a file window and dragged at once onto "My ze-vorods": the import
    // shows its progress and stores every one.
    void dropManyFilesOnLibrary()
    {
        const QString folder = m_dir.filePath(QStringLiteral("many"));
        QVERIFY(QDir().mkpath(folder));
        QStringList names;
        for (int i = 0; i < ManyFiles; ++i) {
            names << QStringLiteral("Many %1").arg(i, 3, 10, QLatin1Char('0'));
            const KySoundPtr sound = makeSound(m_fixtures, names.last(), 20000 + i, m_aliceId);
            QVERIFY(sound);
            QVERIFY(writeFile(folder + QLatin1Char('/') + names.last() + QStringLiteral(".kysound"),
                              sound->toBinary(false)));
        }
        KyListObject *library = libraryList();
        showList(library);
        QQuickItem *target = leftListItem(library);
        QVERIFY(target);

        WindowDriver::FileWindow window(folder, QStringLiteral("many"));
        QVERIFY(window.exposed());
        const QPoint from = window.entry(folder + QStringLiteral("/Many 000.kysound"), WaitMs);
        QVERIFY(!from.isNull());
        window.selectAll();
        m_opened.clear();
        QVERIFY(xdrag(from, m_window->mapToGlobal(centreOf(target)), WaitMs));
        QTRY_VERIFY_WITH_TIMEOUT(m_opened.contains("|Analysing ze-vorods..."), WaitMs);
        window.close();
        auto stored = [&] {
            int found = 0;
            for (const QPointer<KySoundObject> &row : sounds()->getAllSoundsInLibrary())
                found += row && names.contains(row->displayString()) ? 1 : 0;
            return found;
        };
        QTRY_COMPARE_WITH_TIMEOUT(stored(), ManyFiles, 240000);
        shot("many-files");
    }

    // A folder of large ze-vorods chosen at once through "File" > "Import ze-vorod from file...":
    // every one is stored, and the program holds only a few of them at a time, whatever the folder
    // weighs (here 128 MB): the heap in use never gains as much as half of it, and (in the Release
    // build, where the resident size is the program's own) the resident size neither, and comes back
    // near where it was.
    void largeFilesInBoundedMemory()
    {
        const QString folder = m_dir.filePath(QStringLiteral("large"));
        const QStringList files = KyLibraryFiles::writeSounds(folder, QStringLiteral("Large"), LargeFiles,
                                                              m_aliceId, LargeSampleMb << 20);
        QCOMPARE(files.size(), LargeFiles);
        KyListObject *library = libraryList();
        showList(library);
        const auto stored = [&] {
            int found = 0;
            for (const QPointer<KySoundObject> &row : sounds()->getAllSoundsInLibrary())
                found += row && row->displayString().startsWith(QLatin1String("Large ")) ? 1 : 0;
            return found;
        };
        const int notes = ProgramSession::notifications();
        QVERIFY(ProgramSession::modalLayerSettled(false, WaitMs));
        QTest::qWait(500);

        KyMemoryPeak memory;
        WindowDriver::FolderSelectionAnswerer answer(folder, LargeFiles);
        fileMenu(QStringLiteral("Import ze-vorod from file..."));
        QTRY_COMPARE_WITH_TIMEOUT(stored(), LargeFiles, 300000);
        QTRY_VERIFY_WITH_TIMEOUT(ProgramSession::notifications() <= notes, WaitMs);
        memory.stop();
        QCOMPARE(answer.selected, LargeFiles);
        // What the import leaves once its heap is given back (a second after its end).
        QTest::qWait(2000);
        qInfo("%d ze-vorods of %d MB: resident %.1f MB before, peak %+.1f MB, after %+.1f MB; heap in use "
              "peak %+.1f MB, after %+.1f MB",
              LargeFiles, LargeSampleMb, memory.residentBefore(), memory.residentPeakAbove(),
              memory.residentNowAbove(), memory.heapPeakAbove(), memory.heapNowAbove());
        const double folderMb = LargeFiles * LargeSampleMb;
        QVERIFY2(memory.heapPeakAbove() < folderMb / 2, qPrintable(QString::number(memory.heapPeakAbove())));
        if (!KyMemory::underSanitizer()) {
            QVERIFY2(memory.residentPeakAbove() < folderMb / 2,
                     qPrintable(QString::number(memory.residentPeakAbove())));
            QVERIFY2(memory.residentNowAbove() < 25, qPrintable(QString::number(memory.residentNowAbove())));
        }
        shot("large-files");
    }

    void cleanupTestCase() { endProgram(); }
};

int main(int argc, char *argv[])
{
    // Qt's own dialogs, never the platform's: the test types into their fields.
    QCoreApplication::setAttribute(Qt::AA_DontUseNativeDialogs);
    // The web engine of the community page cannot start its sandbox as root.
    if (geteuid() == 0)
        qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
    QApplication app(argc, argv);
    ProgramSession::nameApplication();
    TestSoundLibraryFlow test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_soundlibrary_e2e.moc"
