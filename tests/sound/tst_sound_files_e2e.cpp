// The file dialogs of the ze-vorod page as a new user meets them, in the language the program was
// started in (KY_TEST_LOCALE, "en_US" unless given): a fresh home as a new account has it, without
// a documents folder. The import dialogs of the "File" menu and of the editor open in the home
// folder with an empty name field; the WAV export of a sample and the export of a preset open
// there with the proposed file name alone in the name field and write where the user says; a
// remembered export folder removed since falls back to the home folder; an export into a folder
// that does not exist says so, with the folder. The real program (main manager, window, the three
// workers on their threads) runs against the local test web service with Qt's own file dialogs,
// answered through their fields. Screenshots land in KY_SCREENSHOT_DIR.
#include "../network/LocalService.h"
#include "../support/KyWait.h"
#include "../support/ProgramSession.h"
#include "../support/WindowDriver.h"
#include "KyListObject.h"
#include "KyPreset.h"
#include "KyPresetObject.h"
#include "KySoundObject.h"
#include "ListModel.h"
#include "MainManager.h"
#include "Notification.h"
#include "NotificationHandler.h"
#include "SoundLibraryFixture.h"
#include "SoundManager.h"
#include "SoundPageRows.h"

#include <QDir>
#include <QLoggingCategory>
#include <QRegularExpression>
#include <QSettings>
#include <QStandardPaths>
#include <QtTest>

using namespace WindowDriver;

namespace {

constexpr int WaitMs = 60000;
const char *const Password = "secret-pass";

// A text as the program shows it, in the language it was started in.
QString shownText(const char *context, const char *source)
{
    return QCoreApplication::translate(context, source);
}

// The details an export's notification ends with, as the program words them.
QString failed(const QString &cause)
{
    return shownText("KyExportBatch", "Fail! (%1)").arg(cause);
}

QString missingFolder(const QString &folder)
{
    return shownText("KyWriteFailure", "The folder %1 does not exist").arg(folder);
}

} // namespace

class TestSoundFilesFlow : public QObject
{
    Q_OBJECT

    SoundFixtures m_fixtures;
    LocalService m_service;
    MainManager *m_manager = nullptr;
    QQuickWindow *m_window = nullptr;
    QQuickWindow *m_info = nullptr;
    Screenshots m_shots{QStringLiteral("sound-files-") + qEnvironmentVariable("KY_TEST_LOCALE", "en_US")};
    // Every notification of the run, as it is registered.
    QList<QPointer<Notification>> m_notes;

    SoundManager *sounds() const { return m_manager->soundManager(); }
    static QString home() { return QDir::homePath(); }
    QString kits() const { return home() + QStringLiteral("/kits"); }
    void shot(QQuickWindow *window, const QString &name) { QVERIFY(m_shots.take(window, name)); }
    // The window at its smallest size, where a notification has the least room.
    void smallestShot(const QString &name)
    {
        const QSize size = m_window->size();
        m_window->resize(m_window->minimumSize());
        shot(m_window, name);
        m_window->resize(size);
    }
    QQuickWindow *infoWindow() const { return otherWindowWith(m_window, QStringLiteral("soundEditMenu")); }

    KySoundObject *libraryRow(const QString &name) const { return SoundPageRows::libraryRow(sounds(), name); }

    // The notifications opened since `from` whose text reads as `text` (a translated text, its %1
    // any name): their details, once each has ended when `ended`.
    QStringList notesSince(int from, const QString &text, bool ended = true) const
    {
        QStringList parts = text.split(QStringLiteral("%1"));
        for (QString &part : parts)
            part = QRegularExpression::escape(part);
        const QRegularExpression pattern(
            QRegularExpression::anchoredPattern(parts.join(QStringLiteral(".*"))));
        QStringList details;
        for (int i = from; i < m_notes.size(); ++i) {
            const QPointer<Notification> &note = m_notes.at(i);
            if (note && pattern.match(note->getText()).hasMatch() &&
                (!ended || !note->getDetails().isEmpty()))
                details << note->getDetails();
        }
        return details;
    }

    // Brings an item of a scroll view into sight, as the user's wheel does, and clicks it until
    // `taken` holds.
    bool clickScrolled(QQuickWindow *window, const QString &name, const std::function<bool()> &taken)
    {
        QQuickItem *item = nullptr;
        if (!KyWait::until(
                [&] {
                    return (item = findLast(window, [&](QQuickItem *i) {
                                return i->objectName() == name && i->isVisible();
                            })) != nullptr;
                },
                WaitMs))
            return false;
        for (QQuickItem *up = item->parentItem(); up; up = up->parentItem()) {
            auto *flickable = up->property("flickableItem").value<QQuickItem *>();
            if (!flickable)
                continue;
            auto *content = flickable->property("contentItem").value<QQuickItem *>();
            const QPointF inContent = item->mapToItem(content, QPointF(0, 0));
            flickable->setProperty("contentY", qMax(0.0, inContent.y() - 40));
            break;
        }
        return clickUntil(
            window, [&] { return item; }, taken, WaitMs);
    }

    // Clicks the editor's button `name` until the dialog it opens shows, answered by `answer`.
    void clickAnswered(const QString &name, FileDialogAnswerer &answer, int dialogs)
    {
        QVERIFY2(clickScrolled(m_info, name, [&] { return answer.titles.size() >= dialogs; }),
                 qPrintable(name));
        QCOMPARE(answer.titles.size(), dialogs);
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_fixtures.generate());
        QLoggingCategory::setFilterRules(QStringLiteral("*.debug=false"));
        // A new account's home: no documents folder.
        QVERIFY(!QFileInfo::exists(QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation)));
        QVERIFY(QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation).startsWith(home()));
        // The language is read once, when the program starts.
        QSettings().setValue(QStringLiteral("lang/lastLocale"),
                             qEnvironmentVariable("KY_TEST_LOCALE", "en_US"));
        QVERIFY(m_service.isRunning());
        ProgramSession::useService(m_service.baseUrl());
        const int alice = m_service.addUser("alice", Password, "alice@example.org");
        QVERIFY(alice > 1);
        QVERIFY(QDir().mkpath(kits()));
        QVERIFY(writeFile(kits() + "/Sunset Pad.kysound",
                          makeSound(m_fixtures, "Sunset Pad", 9001, alice, 2)->toBinary(false)));
        connect(NotificationHandler::getInstance(), &NotificationHandler::newNotificationRegistered, this,
                [this](Notification *note) { m_notes << note; });

        m_manager = MainManager::getInstance();
        QVERIFY(
            (m_window = ProgramSession::startLoggedIn(m_manager, m_service.baseUrl(), "alice", Password)));
        QVERIFY(ProgramSession::openPageShown(m_window, "soundButton"));
        KyListObject *library = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT((library = ProgramSession::libraryList(sounds()->getDefaultListModel())),
                                 WaitMs);
        QVERIFY(clickOn(
            m_window, waitSettled([&] { return ProgramSession::leftListItem(m_window, library); }, WaitMs)));
        QTRY_COMPARE(
            m_window->findChild<QQuickItem *>("soundPage")->property("currentList").value<QObject *>(),
            static_cast<QObject *>(library));
    }

    // "File" > "Import ze-vorod from file...": the dialog opens in the home folder with nothing
    // typed in its name field; the file chosen there is imported.
    void importFromTheFileMenu()
    {
        FileDialogAnswerer answer(kits() + QStringLiteral("/Sunset Pad.kysound"),
                                  [this](QFileDialog *dialog) {
                                      QVERIFY(m_shots.save(dialog->grab().toImage(), "import-dialog"));
                                  });
        QVERIFY(chooseInFileMenu(m_window, shownText("MainWindow", "Import ze-vorod from file..."), WaitMs));
        QTRY_COMPARE_WITH_TIMEOUT(answer.titles, QStringList{shownText("SoundManager", "Import ze-vorod")},
                                  WaitMs);
        QCOMPARE(answer.folders, QStringList{home()});
        QCOMPARE(answer.names, QStringList{QString()});
        QTRY_VERIFY_WITH_TIMEOUT(libraryRow("Sunset Pad"), WaitMs);
        QTRY_VERIFY_WITH_TIMEOUT(find(m_window, QStringLiteral("Sunset Pad")), WaitMs);
    }

    // The ze-vorod opened in its editor: "Add samples" of the samples editor and "Import from
    // file..." of the presets open in the home folder with an empty name field; cancelled, they
    // change nothing.
    void editorImportsOpenAtHome()
    {
        QVERIFY((m_info = ProgramSession::openInfoWindow(m_window, QStringLiteral("Sunset Pad"),
                                                         QStringLiteral("soundEditMenu"), WaitMs)));
        KySoundObject *edition = sounds()->editionSoundObject();
        QTRY_VERIFY_WITH_TIMEOUT(edition->hasData(), WaitMs);
        const QByteArray before = edition->data()->toBinary(false);

        FileDialogAnswerer cancel{QString()};
        QVERIFY(clickText(m_info, shownText("SoundEditMenu", "Samples editor")));
        QQuickItem *addSamples =
            waitSettled([&] { return find(m_info, shownText("SampleListView", "Add samples")); }, WaitMs);
        // The button, not its label.
        while (addSamples && !addSamples->property("hovered").isValid())
            addSamples = addSamples->parentItem();
        // The pointer resting on it shows what it does.
        QTest::mouseMove(m_info, centreOf(addSamples));
        const QString tip = shownText("SampleListView", "Add samples from .wav files to this layer");
        QTRY_VERIFY_WITH_TIMEOUT(shownTip() && shownTip()->text() == tip, WaitMs);
        QVERIFY(hoverClick(m_info, addSamples));
        QTRY_COMPARE_WITH_TIMEOUT(cancel.titles.size(), 1, WaitMs);
        // The pointer gone from the button after the dialog: its highlight goes with it.
        QTest::mouseMove(m_info, QPoint(5, 5));
        QTRY_VERIFY_WITH_TIMEOUT(!addSamples->property("hovered").toBool(), WaitMs);
        QVERIFY(clickText(m_info, shownText("SoundEditMenu", "Presets")));
        clickAnswered(QStringLiteral("importPresetButton"), cancel, 2);
        QCOMPARE(cancel.titles, (QStringList{shownText("SoundManager", "Add sample"),
                                             shownText("SoundManager", "Import ze-vorod preset")}));
        QCOMPARE(cancel.folders, (QStringList{home(), home()}));
        QCOMPARE(cancel.names, (QStringList{QString(), QString()}));
        QCOMPARE(edition->data()->toBinary(false), before);
    }

    // "Copy on hard drive..." of a preset: the dialog opens in the home folder with the preset's
    // file name alone in its name field. Written into a folder of its own, the next export opens
    // there; that folder removed, the next one opens in the home folder again, and an export into
    // a folder that does not exist says so, with the folder.
    void presetExport()
    {
        QVERIFY(clickText(m_info, shownText("SoundEditMenu", "Presets")));
        KySoundObject *edition = sounds()->editionSoundObject();
        KyPresetObject *preset = edition->presetAt(0);
        QVERIFY(preset && preset->hasData());
        QString name = preset->data()->getName().replace(QLatin1Char('/'), QLatin1Char('_'));
        QVERIFY(!name.isEmpty());
        name += QStringLiteral(".kypreset");
        const int from = m_notes.size();
        const QString exporting = shownText("SoundManager", "Exporting preset");
        const QString done = shownText("SoundManager", "Done!");

        const QString exports = home() + QStringLiteral("/exports");
        QVERIFY(QDir().mkpath(exports));
        {
            FileDialogAnswerer answer(exports + QLatin1Char('/') + name, [this](QFileDialog *dialog) {
                QVERIFY(m_shots.save(dialog->grab().toImage(), "preset-export-dialog"));
            });
            clickAnswered(QStringLiteral("exportPresetButton"), answer, 1);
            QCOMPARE(answer.titles, QStringList{shownText("SoundManager", "Export ze-vorod preset")});
            QCOMPARE(answer.folders, QStringList{home()});
            QCOMPARE(answer.names, QStringList{name});
        }
        QTRY_COMPARE_WITH_TIMEOUT(notesSince(from, exporting), QStringList{done}, WaitMs);
        QVERIFY(QFileInfo(exports + QLatin1Char('/') + name).size() > 0);
        {
            FileDialogAnswerer answer{QString()};
            clickAnswered(QStringLiteral("exportPresetButton"), answer, 1);
            QCOMPARE(answer.folders, QStringList{exports});
            QCOMPARE(answer.names, QStringList{name});
        }

        QVERIFY(QDir(exports).removeRecursively());
        const QString missing = home() + QStringLiteral("/missing");
        {
            FileDialogAnswerer answer(missing + QLatin1Char('/') + name);
            clickAnswered(QStringLiteral("exportPresetButton"), answer, 1);
            QCOMPARE(answer.folders, QStringList{home()});
            QCOMPARE(answer.names, QStringList{name});
        }
        const QString told = failed(missingFolder(missing));
        QTRY_COMPARE_WITH_TIMEOUT(notesSince(from, exporting), (QStringList{done, told}), WaitMs);
        QTRY_VERIFY_WITH_TIMEOUT(find(m_window, told), WaitMs);
        smallestShot(QStringLiteral("preset-export-failed"));
        QVERIFY(!QFileInfo::exists(missing));
    }

    // "Export as WAV file" of a sample: the dialog opens in the home folder with the sample's file
    // name alone in its name field. Escape writes nothing; "Save" writes the WAV there; an export
    // into a folder that does not exist says so, with the folder.
    void sampleExportAsWav()
    {
        QVERIFY(clickText(m_info, shownText("SoundEditMenu", "Samples editor")));
        const QString exporting = shownText("KySampleObject", "Exporting sample %1");
        const QString done = shownText("KySampleObject", "Done!");
        const int from = m_notes.size();

        QString name;
        {
            FileDialogAnswerer answer{QString()};
            clickAnswered(QStringLiteral("exportWavButton"), answer, 1);
            QCOMPARE(answer.titles, QStringList{shownText("KySampleObject", "Export sample as WAV")});
            QCOMPARE(answer.folders, QStringList{home()});
            name = answer.names.value(0);
        }
        QVERIFY2(name.endsWith(QStringLiteral(".wav")) && name.size() > 4 && !name.contains(QLatin1Char('/')),
                 qPrintable(name));
        QCoreApplication::processEvents();
        QVERIFY(notesSince(from, exporting, false).isEmpty());
        QVERIFY(!QFileInfo::exists(home() + QLatin1Char('/') + name));

        {
            FileDialogAnswerer answer(name, [this](QFileDialog *dialog) {
                QVERIFY(m_shots.save(dialog->grab().toImage(), "wav-export-dialog"));
            });
            clickAnswered(QStringLiteral("exportWavButton"), answer, 1);
            QCOMPARE(answer.folders, QStringList{home()});
            QCOMPARE(answer.names, QStringList{name});
        }
        QTRY_COMPARE_WITH_TIMEOUT(notesSince(from, exporting), QStringList{done}, WaitMs);
        QFile wav(home() + QLatin1Char('/') + name);
        QVERIFY(wav.open(QIODevice::ReadOnly));
        QCOMPARE(wav.read(4), QByteArray("RIFF"));
        wav.close();

        const QString missing = home() + QStringLiteral("/missing");
        {
            FileDialogAnswerer answer(missing + QLatin1Char('/') + name);
            clickAnswered(QStringLiteral("exportWavButton"), answer, 1);
            QCOMPARE(answer.folders, QStringList{home()});
            QCOMPARE(answer.names, QStringList{name});
        }
        const QString told = shownText("KySampleObject", "Fail! (%1)").arg(missingFolder(missing));
        QTRY_COMPARE_WITH_TIMEOUT(notesSince(from, exporting), (QStringList{done, told}), WaitMs);
        QTRY_VERIFY_WITH_TIMEOUT(find(m_window, told), WaitMs);
        smallestShot(QStringLiteral("wav-export-failed"));
        QVERIFY(!QFileInfo::exists(missing));
    }

    void cleanupTestCase()
    {
        if (m_info && infoWindow())
            (void)clickText(m_info, shownText("ListEditMenu", "Cancel"));
        ProgramSession::endOnSimulatedBus(m_manager);
    }
};

int main(int argc, char *argv[])
{
    return ProgramSession::runFlow<TestSoundFilesFlow>(argc, argv, ProgramSession::QtDialogs);
}

#include "tst_sound_files_e2e.moc"
