// What a user meets in the window many times a day, tried with the mouse and the keyboard on what
// the window shows, in the language the program was started in (KY_TEST_LOCALE, "en_US" unless
// given): the About box and the page's and info window's buttons taking Enter; rows opened by a
// double click anywhere on them; the auto-connect switch keeping the password; a right click on
// an instrument's key opening its row's menu (and none for an empty slot); Escape and Enter
// answering the dialogues as their "Cancel"/"No" and default buttons do; "Add to list" without a
// list of one's own; the text fields' own Cut, Copy and Paste menu; one notification box for a
// failure met again; an instrument's list while its content is read. The real program (main
// manager, window, the three workers on their threads) runs against the local test service,
// which offers a newer release at the start, a simulated di-ridev I and re-raror Eda on the
// simulated bus, no sound server, and a fresh library in a private home. Screenshots, at
// 1600x1000 and at the window's smallest size, land in KY_SCREENSHOT_DIR.
#include "../network/LocalService.h"
#include "../sound/SoundLibraryFixture.h"
#include "../support/KyWait.h"
#include "../support/ProgramSession.h"
#include "../support/SimInstruments.h"
#include "../support/WindowDriver.h"
#include "../support/WindowFixture.h"
#include "KyListObject.h"
#include "KyMusicModel.h"
#include "KyMusicObject.h"
#include "KyProxyModel.h"
#include "KyQtKeychain.h"
#include "KySimBus.h"
#include "KySoundModel.h"
#include "KySoundObject.h"
#include "ListModel.h"
#include "LoginManager.h"
#include "MainManager.h"
#include "ModalWindow.h"
#include "ModalsHandler.h"
#include "MusicLibraryFixture.h"
#include "MusicManager.h"
#include "Notification.h"
#include "NotificationHandler.h"
#include "SoundManager.h"

#include <QClipboard>
#include <QLoggingCategory>
#include <QMutex>
#include <QScopeGuard>
#include <QScreen>
#include <QSettings>
#include <QTemporaryDir>
#include <QtTest>

#include <functional>
#include <memory>

using namespace WindowDriver;
using ProgramSession::titles;

namespace {

constexpr int WaitMs = 30000;
const char *const Password = "secret-pass";
const QByteArray SerialS = "SIMWS0001";
const QByteArray SerialPro = "SIMWP0001";
const QByteArray SerialNew = "SIMWN0001";
const QSize LargeSize(1600, 1000);

// A text as the program shows it, in the language it was started in.
QString shownText(const char *context, const char *source)
{
    return QCoreApplication::translate(context, source);
}

// What the QML engine reports while the flow runs: Quick Controls' own edit menu fails with a
// ReferenceError on a right click in a text field.
QMutex s_logMutex;
QStringList s_qmlErrors;
QtMessageHandler s_previousHandler = nullptr;

void recordQmlErrors(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    if (type != QtDebugMsg && message.contains(QLatin1String("ReferenceError"))) {
        QMutexLocker lock(&s_logMutex);
        s_qmlErrors << message;
    }
    s_previousHandler(type, context, message);
}

QStringList qmlErrors()
{
    QMutexLocker lock(&s_logMutex);
    return s_qmlErrors;
}

// Runs `answer` once, when the top dialogue is one `matches` accepts and it takes input. The
// dialogue may be opened by a step that only returns once it is answered.
class DialogWatch
{
public:
    DialogWatch(std::function<bool(ModalWindow *)> matches, std::function<void(ModalWindow *)> answer)
    {
        QObject::connect(&m_timer, &QTimer::timeout, [this, matches, answer] {
            ModalsHandler *modals = ModalsHandler::getInstance();
            const QList<ModalWindow *> opened = modals->openedModals();
            if (done || m_busy || opened.isEmpty() || modals->isClosing(opened.first()) ||
                !matches(opened.first()) || !ProgramSession::modalLayerSettled(true, 0))
                return;
            m_busy = true;
            done = true;
            answer(opened.first());
            m_busy = false;
        });
        m_timer.start(100);
    }
    bool done = false;

private:
    QTimer m_timer;
    bool m_busy = false;
};

} // namespace

class TestAppWindowFlow : public QObject, WindowFixture
{
    Q_OBJECT

    enum Page { SoundPage, MusicPage };
    enum Dialog { ListChoiceWithoutLists, NewList, Creation, SlotChoice, Association };
    enum Field { SearchField, DialogField, MusicTitleField };

    SoundFixtures m_fixtures;
    QTemporaryDir m_dir;
    int m_aliceId = 0;
    const QString m_locale = qEnvironmentVariable("KY_TEST_LOCALE", "en_US");
    Screenshots m_shots{QStringLiteral("window-") + m_locale};
    std::shared_ptr<KySimInstrument> m_simS;
    std::shared_ptr<KySimInstrument> m_simPro;
    bool m_contentReady = false;

    SoundManager *sounds() const { return m_manager->soundManager(); }
    MusicManager *musics() const { return m_manager->musicManager(); }
    QString importDir() const { return m_dir.filePath(QStringLiteral("import")); }

    QQuickItem *page(Page which) const
    {
        return m_window->findChild<QQuickItem *>(which == SoundPage ? "soundPage" : "musicPage");
    }
    ListModel *defaultLists(Page which) const
    {
        return which == SoundPage ? sounds()->getDefaultListModel() : musics()->getDefaultListModel();
    }
    KyListObject *libraryList(Page which) const { return ProgramSession::libraryList(defaultLists(which)); }
    KyListObject *deviceList(Page which, const QByteArray &serial) const
    {
        return defaultLists(which)->getListFromSerialNumber(QString::fromLatin1(serial));
    }
    KyProxyModel *shownModel(Page which) const
    {
        return qobject_cast<KyProxyModel *>(page(which)->property("currentModel").value<QObject *>());
    }

    // The page's row that shows `name`.
    QQuickItem *pageRow(const QString &name) const
    {
        return findLast(m_window, [&name](QQuickItem *i) {
            QObject *row = i->property("listItem").value<QObject *>();
            return !i->property("isList").toBool() && i->property("listModel").isValid() && row &&
                   row->property("displayString").toString() == name;
        });
    }
    // The page's row of the instrument's slot `slot`.
    QQuickItem *slotLine(int slot) const
    {
        return findLast(m_window, [slot](QQuickItem *i) {
            QObject *row = i->property("listItem").value<QObject *>();
            return !i->property("isList").toBool() && i->property("listModel").isValid() && row &&
                   row->property("isOnDevice").toBool() && row->property("indexInDevice").toInt() == slot;
        });
    }

    // Both sizes of every state pictured: the screen's and the window's smallest.
    void shot(const QString &name)
    {
        QVERIFY(m_shots.take(m_window, name));
        const QSize smallest = m_window->minimumSize();
        QVERIFY(resizeTo(m_window, smallest));
        QVERIFY(m_shots.take(m_window, name + QStringLiteral("-smallest")));
        QVERIFY(resizeTo(m_window, LargeSize));
    }

    // Opens the page's row `name` from its menu's "More informations".
    void openFromMenu(const QString &name)
    {
        QQuickItem *row = waitSettled([&] { return pageRow(name); }, WaitMs);
        QVERIFY(row);
        QQuickWindow *menu = nullptr;
        QQuickItem *more =
            rightClickMenuEntry(m_window, row, shownText("ListMenuLineDelegate", "More informations"), &menu);
        QVERIFY(more);
        click(menu, more);
    }

    // Keys go to the active window: a menu closed just before may have left none active.
    void activate(QQuickWindow *window)
    {
        window->requestActivate();
        QVERIFY(QTest::qWaitForWindowActive(window));
    }

    // The screen as seen, a menu over its window included.
    void screenShot(const QString &name)
    {
        QTest::qWait(200);
        QVERIFY(m_shots.save(QGuiApplication::primaryScreen()->grabWindow(0).toImage(), name));
    }

    bool openPage(Page which)
    {
        // The page takes clicks once no dialogue covers it.
        if (!ProgramSession::modalLayerSettled(false, WaitMs))
            return false;
        if (!ProgramSession::openPage(m_window, which == SoundPage ? "soundButton" : "musicButton"))
            return false;
        return KyWait::until([&] { return page(which) && page(which)->isVisible(); }, WaitMs);
    }

    void showList(Page which, KyListObject *list)
    {
        QVERIFY(list);
        QVERIFY(openPage(which));
        QQuickItem *entry = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT(
            (entry = waitSettled([&] { return ProgramSession::leftListItem(m_window, list); })), WaitMs);
        click(m_window, entry);
        QTRY_COMPARE(page(which)->property("currentList").value<QObject *>(), static_cast<QObject *>(list));
        QTRY_VERIFY_WITH_TIMEOUT(page(which)->property("listEnabled").toBool(), WaitMs);
    }

    // The info window of the page, once shown.
    QQuickWindow *infoWindow() const
    {
        for (QWindow *window : QGuiApplication::topLevelWindows()) {
            auto *quick = qobject_cast<QQuickWindow *>(window);
            if (!quick || quick == m_window || !quick->isVisible() || isPopup(quick))
                continue;
            if (findFirst(quick->contentItem(), [](QQuickItem *i) {
                    const QByteArray name = i->metaObject()->className();
                    return name.startsWith("SoundEditMenu") || name.startsWith("MusicEditMenu");
                }))
                return quick;
        }
        return nullptr;
    }

    // Closes the info window with its "Cancel", or its "Ok" where it offers no "Cancel".
    void closeInfoWindow()
    {
        QQuickWindow *info = infoWindow();
        if (!info)
            return;
        QQuickItem *button = waitSettledIn(info, shownText("ListEditMenu", "Cancel"), 2000);
        if (!button)
            button = waitSettledIn(info, shownText("ListEditMenu", "Ok"));
        QVERIFY(button);
        click(info, button);
        QTRY_VERIFY_WITH_TIMEOUT(!infoWindow(), WaitMs);
        m_window->requestActivate();
        QVERIFY(QTest::qWaitForWindowActive(m_window));
    }

    // A right click on `item` of `window` shows a menu; its entry `entry` once it is at rest.
    QQuickItem *rightClickMenuEntry(QQuickWindow *window, QQuickItem *item, const QString &entry,
                                    QQuickWindow **menu)
    {
        QTest::mouseClick(window, Qt::RightButton, Qt::NoModifier, centreOf(item));
        *menu = nullptr;
        if (!KyWait::until(
                [&] {
                    for (QQuickWindow *shown : shownMenus())
                        if (find(shown, entry))
                            *menu = shown;
                    return *menu != nullptr;
                },
                5000))
            return nullptr;
        return waitSettledIn(*menu, entry);
    }

    // The menu of the lower part of the ze-vorod page's left column, which holds the user's
    // lists: "Add list" asks for a new list's name.
    void askNewList()
    {
        showList(SoundPage, libraryList(SoundPage));
        QQuickItem *column = m_window->findChild<QQuickItem *>("soundLeftMenu");
        QVERIFY(column);
        const QPoint low = column->mapToScene(QPointF(column->width() / 2, column->height() - 80)).toPoint();
        const QString add = shownText("ListLeftMenu", "Add list");
        QQuickWindow *menu = nullptr;
        for (int attempt = 0; attempt < 3 && !menu; ++attempt) {
            QTest::mouseClick(m_window, Qt::RightButton, Qt::NoModifier, low);
            (void)KyWait::until(
                [&] {
                    for (QQuickWindow *shown : shownMenus())
                        if (find(shown, add))
                            menu = shown;
                    return menu != nullptr;
                },
                5000);
        }
        QVERIFY(menu);
        QVERIFY(clickOn(menu, waitSettledIn(menu, add)));
    }

    // The library's and the instruments' content, put there through the managers before the
    // flow's steps: a ze-vorod and a ky-music in the library, a ze-vorod on each instrument and
    // a ky-music on the di-ridev I.
    void prepareContent()
    {
        if (m_contentReady)
            return;
        const QString padFile = importDir() + QStringLiteral("/Sunset Pad.kysound");
        const QString bassFile = importDir() + QStringLiteral("/Night Bass.kysound");
        const QString dawnFile = importDir() + QStringLiteral("/Dawn.kymusic");
        QVERIFY(writeFile(padFile, makeSound(m_fixtures, "Sunset Pad", 9001, m_aliceId)->toBinary(false)));
        QVERIFY(writeFile(bassFile, makeSound(m_fixtures, "Night Bass", 9002, m_aliceId)->toBinary(false)));
        QVERIFY(writeBytes(dawnFile, makeMusic(QStringLiteral("Dawn"))->toKyMusicBinary()));
        KyListObject *soundLibrary = nullptr;
        KyListObject *musicLibrary = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT(
            (soundLibrary = libraryList(SoundPage)) && (musicLibrary = libraryList(MusicPage)), WaitMs);
        sounds()->addSoundsToListFromUrls({QUrl::fromLocalFile(padFile), QUrl::fromLocalFile(bassFile)},
                                          soundLibrary);
        musics()->importMusicsFromFiles({QUrl::fromLocalFile(dawnFile)}, musicLibrary);

        m_simS = simInstrument(KySimInstrument::Model_S, SerialS, m_aliceId, "alice", "Stage");
        m_simS->setMusic(2, makeMusic(QStringLiteral("Night Drive"))->toKyMusicBinary());
        m_simPro = simInstrument(KySimInstrument::Model_Pro, SerialPro, m_aliceId, "alice", "Studio");
        plugInstrument(m_simS);
        plugInstrument(m_simPro);
        QVERIFY(ProgramSession::instrumentsAtRest(
            {QString::fromLatin1(SerialS), QString::fromLatin1(SerialPro)}, 3 * WaitMs));
        for (const QByteArray &serial : {SerialS, SerialPro}) {
            KyListObject *list = nullptr;
            QTRY_VERIFY_WITH_TIMEOUT((list = deviceList(SoundPage, serial)) && list->deviceConnected() &&
                                         !list->deviceBusy(),
                                     WaitMs);
            const int slot = serial == SerialS ? 3 : 5;
            sounds()->addSoundsToListFromUrls({QUrl::fromLocalFile(padFile)}, list, slot);
            KySoundModel *slotRows = sounds()->getDeviceSoundModel(QString::fromLatin1(serial));
            QTRY_VERIFY_WITH_TIMEOUT(slotRows && slotRows->objectAt(slot) &&
                                         slotRows->objectAt(slot)->displayString() ==
                                             QLatin1String("Sunset Pad"),
                                     2 * WaitMs);
            QTRY_VERIFY_WITH_TIMEOUT(!list->deviceBusy(), WaitMs);
        }
        auto *musicSlots =
            qobject_cast<KyMusicModel *>(musics()->getKyZidurMusicModel(QString::fromLatin1(SerialS)));
        QTRY_VERIFY_WITH_TIMEOUT(musicSlots && musicSlots->objectAt(2) && musicSlots->objectAt(2)->isValid(),
                                 WaitMs);
        QTRY_VERIFY_WITH_TIMEOUT(sounds()->getLibraryModel()->rowCount() == 2 &&
                                     musics()->getLibraryModel()->rowCount() == 1,
                                 WaitMs);
        QTRY_VERIFY_WITH_TIMEOUT(titles().isEmpty(), WaitMs);
        m_contentReady = true;
    }

private slots:
    void initTestCase()
    {
        s_previousHandler = qInstallMessageHandler(recordQmlErrors);
        QVERIFY(m_dir.isValid());
        QVERIFY(m_fixtures.generate());
        QVERIFY(QDir().mkpath(importDir()));
        QLoggingCategory::setFilterRules(QStringLiteral("*.debug=false"));
        QVERIFY(m_service.isRunning());
        // User id 1 is velto's own account (official content): people's accounts come after it.
        m_aliceId = addAccount("alice", Password);
        QVERIFY(m_aliceId > 1);
        // A newer release: the start offers it.
        const QString installer = m_dir.filePath(QStringLiteral("installer.deb"));
        QVERIFY(writeFile(installer, QByteArray(4096, 'k')));
        m_service.control(QStringLiteral("release"),
                          QJsonObject{{"project", "di-zorurev"},
                                      {"version", "2.9.0"},
                                      {"changelog", "Faster transfers to the di-radud."},
                                      {"files", QJsonArray{QJsonObject{{"path", installer},
                                                                       {"type", "SoftwareUpdater"}}}}});
        QSettings().setValue(QStringLiteral("linuxUpdateFileFormat"), QStringLiteral(".deb"));
        QVERIFY(startProgram(Options().language(m_locale).size(LargeSize).at(QPoint(0, 0))));
    }

    // The dialogues of a start. The update offer: its read-only change log offers Copy; Escape
    // answers "No". The welcome and the login dialogue have no "Cancel": Escape leaves them.
    // The account form's Escape is its "Cancel", back to the login, where Enter logs in. A key
    // that does not answer as it should is noted and the button clicked instead: the user is
    // logged in at the end whatever happened, for the steps that follow.
    void startDialoguesAnswerKeys()
    {
        QStringList faults;
        // The first answer `spy` records, once it came; -1 when none came in time.
        const auto firstAnswer = [](QSignalSpy &spy) {
            return KyWait::until([&] { return !spy.isEmpty(); }, 5000) ? spy.first().first().toInt() : -1;
        };
        ModalWindow *offer = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT((offer = ProgramSession::openModal(ModalWindow::Modal_Update)), WaitMs);
        QVERIFY(ProgramSession::modalLayerSettled(true));
        shot(QStringLiteral("update-offer"));

        // The change log, selected with the keyboard and copied from its menu.
        QQuickItem *logs = waitSettled([&] { return find(m_window, QStringLiteral("updateLogs")); });
        QVERIFY(logs);
        click(m_window, logs);
        QTest::keyClick(m_window, Qt::Key_A, Qt::ControlModifier);
        QGuiApplication::clipboard()->clear();
        QQuickWindow *menu = nullptr;
        QQuickItem *copy = rightClickMenuEntry(m_window, logs, shownText("TextEditMenu", "Copy"), &menu);
        if (!copy) {
            faults << QStringLiteral("no menu on the change log");
        } else {
            if (!copy->isEnabled() || find(menu, shownText("TextEditMenu", "Cut"))->isEnabled() ||
                find(menu, shownText("TextEditMenu", "Paste"))->isEnabled())
                faults << QStringLiteral("the change log's menu offers what a read-only text cannot do");
            screenShot(QStringLiteral("update-offer-log-menu"));
            click(menu, copy);
            QTRY_VERIFY(QGuiApplication::clipboard()->text().contains(QLatin1String("Faster transfers")));
        }
        QTRY_VERIFY(shownMenus().isEmpty());

        QSignalSpy offerAnswers(offer, &ModalWindow::buttonClicked);
        activate(m_window);
        QTest::keyClick(m_window, Qt::Key_Escape);
        if (firstAnswer(offerAnswers) != 1) {
            faults << QStringLiteral("Escape did not answer the update offer's \"No\"");
            QVERIFY(clickText(m_window, shownText("AbstractUpdateDialog", "No")));
        }

        // The welcome: Escape does nothing; its second button is then the first answer.
        const QString welcomeTitle = shownText("MainManager", "Welcome to di-zorurev!");
        QVERIFY(ProgramSession::waitTitle(welcomeTitle));
        QPointer<ModalWindow> welcome = ModalsHandler::getInstance()->openedModals().first();
        QSignalSpy welcomeAnswers(welcome.data(), &ModalWindow::buttonClicked);
        QTest::keyClick(m_window, Qt::Key_Escape);
        QVERIFY(clickText(m_window, shownText("MainManager", "I already have an account")));
        QCOMPARE(firstAnswer(welcomeAnswers), 1);

        // The login: Escape does nothing; "Create new account" is its first answer.
        const QString loginTitle = shownText("LoginMenu", "Login to di-zorurev");
        QVERIFY(ProgramSession::waitTitle(loginTitle));
        ModalWindow *login = ProgramSession::openModal(ModalWindow::Modal_Login);
        QVERIFY(login);
        QSignalSpy loginAnswers(login, &ModalWindow::buttonClicked);
        QTest::keyClick(m_window, Qt::Key_Escape);
        QVERIFY(clickText(m_window, shownText("LoginMenu", "Create new account")));
        QCOMPARE(firstAnswer(loginAnswers), 1);

        // The account form: Escape is its "Cancel", which leads back to the login.
        QVERIFY(ProgramSession::waitTitle(shownText("ProfileForm", "Create your account")));
        ModalWindow *form = ProgramSession::openModal(ModalWindow::Modal_Register);
        QVERIFY(form);
        shot(QStringLiteral("account-form"));
        QSignalSpy formAnswers(form, &ModalWindow::buttonClicked);
        QTest::keyClick(m_window, Qt::Key_Escape);
        if (firstAnswer(formAnswers) != 0) {
            faults << QStringLiteral("Escape did not answer the account form's \"Cancel\"");
            QVERIFY(clickText(m_window, shownText("ProfileForm", "Cancel")));
        }

        // Back at the login: the name and password typed, Enter.
        QVERIFY(ProgramSession::typeLogin(m_window, "alice", Password));
        shot(QStringLiteral("login"));
        QTest::keyClick(m_window, Qt::Key_Return);
        QTRY_COMPARE(loginAnswers.size(), 2);
        QCOMPARE(loginAnswers.last().first().toInt(), 0);
        LoginManager *account = m_manager->loginManager();
        QTRY_VERIFY_WITH_TIMEOUT(account->isUserLoggedIn() && account->isLoggedInToNetwork(), WaitMs);
        QTRY_VERIFY_WITH_TIMEOUT(titles().isEmpty(), WaitMs);
        QVERIFY2(faults.isEmpty(), qPrintable(faults.join(QStringLiteral("; "))));
    }

    // The About box, chosen in the File menu with the keyboard while a page's field has the
    // keys, and again with the mouse, takes Enter as it opens: its "OK" has the focus.
    void aboutBoxTakesEnter_data()
    {
        QTest::addColumn<bool>("byKeys");
        QTest::newRow("F10, arrows and Enter") << true;
        QTest::newRow("clicks") << false;
    }
    void aboutBoxTakesEnter()
    {
        QFETCH(bool, byKeys);
        QVERIFY(ProgramSession::modalLayerSettled(false, WaitMs));
        QVERIFY(openPage(MusicPage));
        activate(m_window);
        QQuickItem *search = waitSettled([&] {
            return findLast(m_window, [](QQuickItem *i) {
                return i->property("placeholderText").toString() == shownText("ListHeader", "Search...");
            });
        });
        QVERIFY(search);
        click(m_window, search);
        QTRY_VERIFY(search->hasActiveFocus());
        if (byKeys) {
            QTest::keyClick(m_window, Qt::Key_F10);
            QTRY_COMPARE_WITH_TIMEOUT(shownMenus().size(), 1, WaitMs);
            QQuickWindow *menu = shownMenus().first();
            QVERIFY(waitSettledIn(menu, shownText("MainWindow", "About")));
            // The keys go to the window that has the focus; the menu closes on the press of
            // Enter and goes away before its release.
            const auto keyOnFocus = [](Qt::Key key) {
                QPointer<QWindow> target;
                QTRY_VERIFY((target = QGuiApplication::focusWindow()) != nullptr);
                QTest::keyPress(target.data(), key);
                if (target)
                    QTest::keyRelease(target.data(), key);
            };
            // Down from none: the import, then over the disabled export to "About".
            keyOnFocus(Qt::Key_Down);
            keyOnFocus(Qt::Key_Down);
            keyOnFocus(Qt::Key_Return);
        } else {
            QVERIFY(chooseInFileMenu(m_window, shownText("MainWindow", "About")));
        }
        QVERIFY(ProgramSession::waitTitle(shownText("MainManager", "About di-zorurev")));
        QPointer<ModalWindow> about = ModalsHandler::getInstance()->openedModals().value(0);
        QVERIFY(about);
        QSignalSpy answered(about.data(), &ModalWindow::buttonClicked);
        // Its "OK" shows the focus.
        const QString okText = shownText("MainManager", "OK");
        QQuickItem *ok = waitSettled(
            [&] { return findLast(m_window, [&](QQuickItem *i) { return isDialogButton(i, okText); }); });
        QVERIFY(ok);
        QTRY_VERIFY2(ok->hasActiveFocus(), "the About box opens without the focus on \"OK\"");
        if (byKeys)
            shot(QStringLiteral("about"));
        QTRY_VERIFY(QGuiApplication::focusWindow() == m_window);
        QTest::keyClick(m_window, Qt::Key_Return);
        QTRY_COMPARE_WITH_TIMEOUT(answered.size(), 1, 5000);
        QCOMPARE(answered.first().first().toInt(), 0);
        QTRY_VERIFY_WITH_TIMEOUT(titles().isEmpty(), WaitMs);
    }

    // Enter on a page's button presses it as Space does ("Create a ze-vorod" opens the creation
    // dialogue); in an info window, Enter on its focused "Cancel" cancels (the name typed is
    // dropped), not "Ok".
    void buttonsTakeEnter()
    {
        prepareContent();
        showList(SoundPage, libraryList(SoundPage));
        // From the search field, Shift+Tab goes back to the button beside it.
        QQuickItem *search = waitSettled([&] {
            return findLast(m_window, [](QQuickItem *i) {
                return i->property("placeholderText").toString() == shownText("ListHeader", "Search...");
            });
        });
        QVERIFY(search);
        activate(m_window);
        click(m_window, search);
        QQuickItem *create = find(m_window, QStringLiteral("createButton"));
        QVERIFY(create);
        QTest::keyClick(m_window, Qt::Key_Backtab);
        QTRY_VERIFY(create->hasActiveFocus());
        QTest::keyClick(m_window, Qt::Key_Return);
        QVERIFY(ProgramSession::waitTitle(shownText("CreateNewKySoundModal", "Create new ze-vorod")));
        QTest::keyClick(m_window, Qt::Key_Escape);
        QTRY_VERIFY_WITH_TIMEOUT(titles().isEmpty(), WaitMs);
        QVERIFY(ProgramSession::modalLayerSettled(false, WaitMs));

        openFromMenu(QStringLiteral("Sunset Pad"));
        QQuickWindow *info = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT((info = infoWindow()), WaitMs);
        QVERIFY(QTest::qWaitForWindowExposed(info));
        activate(info);
        QVERIFY(typeInto(info, QStringLiteral("infoName"), QStringLiteral("Renamed Pad")));
        const QString cancelText = shownText("ListEditMenu", "Cancel");
        QQuickItem *cancel = waitSettled([&] {
            return findLast(info, [&](QQuickItem *i) {
                return i->property("isDefault").isValid() && i->property("text").toString() == cancelText;
            });
        });
        QVERIFY(cancel);
        for (int press = 0; press < 200 && !cancel->hasActiveFocus(); ++press)
            QTest::keyClick(info, Qt::Key_Tab);
        QVERIFY(cancel->hasActiveFocus());
        QTest::keyClick(info, Qt::Key_Return);
        QTRY_VERIFY_WITH_TIMEOUT(!infoWindow(), WaitMs);
        activate(m_window);
        QTest::qWait(500);
        QStringList names;
        for (int row = 0; row < sounds()->getLibraryModel()->rowCount(); ++row)
            names << sounds()->getLibraryModel()->objectAt(row)->displayString();
        QVERIFY2(names.contains(QStringLiteral("Sunset Pad")) &&
                     !names.contains(QStringLiteral("Renamed Pad")),
                 qPrintable(names.join('|')));
    }

    // A double click anywhere on a row opens it, in the library's lists and in the instruments'
    // lists of both pages: on the far right of the row, or on its icon.
    void rowOpensOnDoubleClick_data()
    {
        QTest::addColumn<int>("pageShown");
        QTest::addColumn<QByteArray>("serial");
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("onIcon");
        QTest::newRow("ze-vorod library, right end")
            << int(SoundPage) << QByteArray() << "Sunset Pad" << false;
        QTest::newRow("ze-vorod library, icon") << int(SoundPage) << QByteArray() << "Sunset Pad" << true;
        QTest::newRow("di-ridev I ze-vorods, right end")
            << int(SoundPage) << SerialS << "Sunset Pad" << false;
        QTest::newRow("re-raror Eda ze-vorods, icon") << int(SoundPage) << SerialPro << "Sunset Pad" << true;
        QTest::newRow("ky-music library, right end") << int(MusicPage) << QByteArray() << "Dawn" << false;
        QTest::newRow("di-ridev I ky-musics, right end")
            << int(MusicPage) << SerialS << "Night Drive" << false;
    }
    void rowOpensOnDoubleClick()
    {
        QFETCH(int, pageShown);
        QFETCH(QByteArray, serial);
        QFETCH(QString, name);
        QFETCH(bool, onIcon);
        prepareContent();
        const Page which = Page(pageShown);
        showList(which, serial.isEmpty() ? libraryList(which) : deviceList(which, serial));
        QVERIFY(waitSettled([&] { return pageRow(name); }, WaitMs));
        shot(QStringLiteral("list-%1").arg(QTest::currentDataTag()));
        QQuickItem *row = nullptr;
        QVERIFY((row = waitSettled([&] { return pageRow(name); }, WaitMs)));
        const QPoint at =
            row->mapToScene(QPointF(onIcon ? 15 : row->width() - 30, row->height() / 2)).toPoint();
        QTest::mouseDClick(m_window, Qt::LeftButton, Qt::NoModifier, at);
        QQuickWindow *info = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT((info = infoWindow()), WaitMs);
        QVERIFY(QTest::qWaitForWindowExposed(info));
        if (which == SoundPage)
            QTRY_COMPARE_WITH_TIMEOUT(sounds()->editionSoundObject()->name(), name, WaitMs);
        else
            QTRY_COMPARE_WITH_TIMEOUT(musics()->editionMusicObject()->property("title").toString(), name,
                                      WaitMs);
        QVERIFY(m_shots.take(info, QStringLiteral("opened-%1").arg(QTest::currentDataTag())));
        closeInfoWindow();
    }

    // "Connect me at startup automatically", switched on by a user who logged in without "Log me
    // in", keeps the password of that login: the next start finds it.
    void autoConnectSwitchKeepsPassword()
    {
        QVERIFY(ProgramSession::modalLayerSettled(false, WaitMs));
        QVERIFY(!KyQtKeychain().readPassword(QStringLiteral("alice")).ok);
        QVERIFY(ProgramSession::openPageShown(m_window, "settingsButton"));
        QQuickItem *settings = m_window->findChild<QQuickItem *>(QStringLiteral("settingsPage"));
        QVERIFY(settings);
        QQuickItem *autoSwitch = settings->property("autoLoginSwitch").value<QQuickItem *>();
        QVERIFY(autoSwitch);
        QVERIFY(waitSettled([&] { return autoSwitch; }));
        QVERIFY(!autoSwitch->property("checked").toBool());
        click(m_window, autoSwitch);
        QTRY_VERIFY_WITH_TIMEOUT(m_manager->autoLogin(), WaitMs);
        QTRY_VERIFY(autoSwitch->property("checked").toBool());
        const KyKeychain::Result saved = KyQtKeychain().readPassword(QStringLiteral("alice"));
        QVERIFY2(saved.ok, qPrintable(saved.error));
        QCOMPARE(saved.password, QString::fromLatin1(Password));
        shot(QStringLiteral("auto-connect-on"));
        // Off again: the next start asks.
        click(m_window, autoSwitch);
        QTRY_VERIFY(!m_manager->autoLogin());
    }

    // A right click on an instrument's key selects its slot's row and opens that row's menu, on
    // the ze-vorod keys of both models and on the ky-music keys. An empty slot, on its key or on
    // its row, offers no menu.
    void keyOpensRowMenu_data()
    {
        QTest::addColumn<int>("pageShown");
        QTest::addColumn<QByteArray>("serial");
        QTest::addColumn<int>("slot");
        QTest::addColumn<bool>("onRow");
        QTest::addColumn<bool>("menuShown");
        QTest::newRow("di-ridev I ze-vorod key") << int(SoundPage) << SerialS << 3 << false << true;
        QTest::newRow("re-raror Eda ze-vorod key") << int(SoundPage) << SerialPro << 5 << false << true;
        QTest::newRow("di-ridev I ky-music key") << int(MusicPage) << SerialS << 2 << false << true;
        QTest::newRow("empty ze-vorod key") << int(SoundPage) << SerialS << 10 << false << false;
        QTest::newRow("empty ze-vorod row") << int(SoundPage) << SerialS << 10 << true << false;
        QTest::newRow("empty ky-music key") << int(MusicPage) << SerialS << 5 << false << false;
    }
    void keyOpensRowMenu()
    {
        QFETCH(int, pageShown);
        QFETCH(QByteArray, serial);
        QFETCH(int, slot);
        QFETCH(bool, onRow);
        QFETCH(bool, menuShown);
        prepareContent();
        const Page which = Page(pageShown);
        showList(which, deviceList(which, serial));
        KyProxyModel *model = shownModel(which);
        QVERIFY(model);
        // Another row is selected first: the click must select the slot's row.
        QQuickItem *other = waitSettled([&] { return slotLine(0); }, WaitMs);
        QVERIFY(other);
        click(m_window, other);
        QTRY_COMPARE(model->selection(), QList<int>{model->mapRowFromSource(0)});

        QQuickItem *target = waitSettled(
            [&] { return onRow ? slotLine(slot) : ProgramSession::slotKey(m_window, slot); }, WaitMs);
        QVERIFY(target);
        QTest::mouseClick(m_window, Qt::RightButton, Qt::NoModifier, centreOf(target));
        QTRY_COMPARE(model->selection(), QList<int>{model->mapRowFromSource(slot)});
        if (!menuShown) {
            // The menu would be shown within the click.
            QCoreApplication::processEvents();
            QVERIFY2(shownMenus().isEmpty(), "an empty menu was shown");
            return;
        }
        const QString more = shownText("ListMenuLineDelegate", "More informations");
        QQuickWindow *menu = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT(
            [&] {
                for (QQuickWindow *shown : shownMenus())
                    if (find(shown, more))
                        menu = shown;
                return menu != nullptr;
            }(),
            5000);
        QVERIFY(waitSettled([&] { return find(menu, more); }));
        screenShot(QStringLiteral("key-menu-%1").arg(QTest::currentDataTag()));
        // "More informations" opens the slot's row.
        click(menu, find(menu, more));
        QQuickWindow *info = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT((info = infoWindow()), WaitMs);
        QVERIFY(QTest::qWaitForWindowExposed(info));
        closeInfoWindow();
    }

    // Escape answers a dialogue as its "Cancel" or "No" does, and Enter as its default button; a
    // dialogue without "Cancel" or "No" stays open on Escape (Enter then answers it).
    void dialogueKeys_data()
    {
        QTest::addColumn<int>("dialog");
        QTest::addColumn<int>("key");
        // The first answer the dialogue gets.
        QTest::addColumn<int>("answer");
        // Without a list of the user's, "Add to list" offers to create one, or "Cancel".
        QTest::newRow("list choice without lists, Escape")
            << int(ListChoiceWithoutLists) << int(Qt::Key_Escape) << 1;
        QTest::newRow("new list, Escape") << int(NewList) << int(Qt::Key_Escape) << 1;
        QTest::newRow("new list, Enter") << int(NewList) << int(Qt::Key_Return) << 0;
        QTest::newRow("creation, Escape") << int(Creation) << int(Qt::Key_Escape) << 1;
        QTest::newRow("creation, Enter") << int(Creation) << int(Qt::Key_Return) << 0;
        QTest::newRow("slot choice, Escape") << int(SlotChoice) << int(Qt::Key_Escape) << 1;
        QTest::newRow("slot choice, Enter") << int(SlotChoice) << int(Qt::Key_Return) << 0;
        QTest::newRow("association, Escape") << int(Association) << int(Qt::Key_Escape) << 1;
    }
    void dialogueKeys()
    {
        QFETCH(int, dialog);
        QFETCH(int, key);
        QFETCH(int, answer);
        prepareContent();
        const QString tag = QString::fromLatin1(QTest::currentDataTag());
        const QString newListName = QStringLiteral("Keys %1").arg(sounds()->getListModel()->rowCount());
        QList<int> answers;
        bool answeredByKey = false;
        // The answers are heard while this step runs.
        QObject listening;
        const auto press = [&](ModalWindow *modal) {
            QPointer<ModalWindow> guarded(modal);
            QObject::connect(modal, &ModalWindow::buttonClicked, &listening,
                             [&answers](int id) { answers << id; });
            activate(m_window);
            if (dialog == NewList && key == Qt::Key_Return)
                typeText(m_window, newListName);
            if (dialog == Creation && key == Qt::Key_Return)
                QVERIFY(typeInto(m_window, QStringLiteral("newSoundName"), QStringLiteral("Key Pad")));
            if (dialog == SlotChoice && key == Qt::Key_Return)
                QVERIFY(
                    clickOn(m_window, waitSettled([&] { return ProgramSession::slotRow(m_window, 20); })));
            shot(QStringLiteral("dialogue-%1").arg(tag));
            QTest::keyClick(m_window, Qt::Key(key));
            // A key that answered nothing is noted, and the dialogue's last button ("Cancel")
            // clicked instead: what opened it may wait for its answer.
            answeredByKey = KyWait::until([&] { return !answers.isEmpty(); }, 5000);
            if (!answeredByKey && guarded) {
                const QList<QQuickItem *> buttons = findAll(m_window, [](QQuickItem *i) {
                    return i->property("isDefaultButton").isValid() && i->isEnabled();
                });
                if (!buttons.isEmpty())
                    click(m_window, buttons.last());
            }
        };
        const QMap<int, ModalWindow::ModalType> types{{ListChoiceWithoutLists, ModalWindow::Modal_Simple},
                                                      {NewList, ModalWindow::Modal_TextInput},
                                                      {Creation, ModalWindow::Modal_CreateNewSound},
                                                      {SlotChoice, ModalWindow::Modal_SelectKeyboardSlot},
                                                      {Association, ModalWindow::Modal_Simple}};
        const QString associationTitle =
            shownText("RegisterDeviceHandler",
                      "A new di-radud has been detected.\nDo you want to associate it with your account?");
        DialogWatch watch(
            [&](ModalWindow *modal) {
                return modal->type() == types.value(dialog) &&
                       (dialog != Association || modal->title() == associationTitle) &&
                       (dialog != ListChoiceWithoutLists ||
                        modal->title() == shownText("SoundManager", "Add selected ze-vorods to a list"));
            },
            press);

        KyListObject *library = libraryList(SoundPage);
        switch (dialog) {
        case ListChoiceWithoutLists: {
            showList(SoundPage, library);
            QQuickWindow *menu = nullptr;
            QQuickItem *entry =
                rightClickMenuEntry(m_window, waitSettled([&] { return pageRow("Sunset Pad"); }),
                                    shownText("ListMenuLineDelegate", "Add to list"), &menu);
            QVERIFY(entry);
            click(menu, entry);
            break;
        }
        case NewList:
            askNewList();
            break;
        case Creation:
            showList(SoundPage, library);
            QVERIFY(clickText(m_window, QStringLiteral("createButton")));
            break;
        case SlotChoice: {
            showList(SoundPage, library);
            QQuickItem *row = waitSettled([&] { return pageRow("Night Bass"); }, WaitMs);
            QQuickItem *target = ProgramSession::leftListItem(m_window, deviceList(SoundPage, SerialS));
            QVERIFY(row && target);
            WindowDriver::mouseDrag(m_window, row, target);
            break;
        }
        case Association: {
            auto stranger = simInstrument(KySimInstrument::Model_S, SerialNew);
            KySimBus::instance().plug(stranger);
            QTRY_VERIFY_WITH_TIMEOUT(watch.done, 3 * WaitMs);
            QTRY_VERIFY_WITH_TIMEOUT(!answers.isEmpty(), WaitMs);
            KySimBus::instance().unplug(stranger);
            QTRY_VERIFY_WITH_TIMEOUT(!deviceList(SoundPage, SerialNew), WaitMs);
            break;
        }
        }
        QTRY_VERIFY_WITH_TIMEOUT(watch.done, WaitMs);
        QTRY_VERIFY_WITH_TIMEOUT(!answers.isEmpty(), WaitMs);
        QVERIFY2(answeredByKey, "the key answered nothing");
        QCOMPARE(answers.first(), answer);
        if (dialog == NewList) {
            const auto created = [&] {
                ListModel *lists = sounds()->getListModel();
                for (int i = 0; i < lists->rowCount(); ++i)
                    if (lists->objectAt(i) && lists->objectAt(i)->displayString() == newListName)
                        return true;
                return false;
            };
            if (key == Qt::Key_Return)
                QTRY_VERIFY_WITH_TIMEOUT(created(), WaitMs);
            else
                QVERIFY(!created());
        }
        if (dialog == Creation && key == Qt::Key_Return) {
            // The new ze-vorod opens in the info window, whose Escape is its "Cancel".
            QQuickWindow *info = nullptr;
            QTRY_VERIFY_WITH_TIMEOUT((info = infoWindow()), WaitMs);
            QVERIFY(QTest::qWaitForWindowExposed(info));
            QTRY_COMPARE_WITH_TIMEOUT(sounds()->editionSoundObject()->name(), QStringLiteral("Key Pad"),
                                      WaitMs);
            info->requestActivate();
            QVERIFY(QTest::qWaitForWindowActive(info));
            QTest::keyClick(info, Qt::Key_Escape);
            QTRY_VERIFY_WITH_TIMEOUT(!infoWindow(), WaitMs);
            m_window->requestActivate();
            QVERIFY(QTest::qWaitForWindowActive(m_window));
        }
        if (dialog == SlotChoice && key == Qt::Key_Return) {
            KySoundModel *slotRows = sounds()->getDeviceSoundModel(QString::fromLatin1(SerialS));
            QTRY_COMPARE_WITH_TIMEOUT(slotRows->objectAt(20)->displayString(), QStringLiteral("Night Bass"),
                                      2 * WaitMs);
            QTRY_VERIFY_WITH_TIMEOUT(!deviceList(SoundPage, SerialS)->deviceBusy(), WaitMs);
        }
        QTRY_VERIFY_WITH_TIMEOUT(titles().isEmpty(), WaitMs);
        QVERIFY(ProgramSession::modalLayerSettled(false, WaitMs));
    }

    // "Add to list" with no list of the user's yet says so and offers to create one: "Create a
    // list" asks for its name, and the ky-music goes into the new list.
    void addToListOffersNewList()
    {
        prepareContent();
        showList(MusicPage, libraryList(MusicPage));
        QCOMPARE(musics()->getListModel()->rowCount(), 0);
        QQuickWindow *menu = nullptr;
        QQuickItem *entry = rightClickMenuEntry(m_window, waitSettled([&] { return pageRow("Dawn"); }),
                                                shownText("ListMenuLineDelegate", "Add to list"), &menu);
        QVERIFY(entry);
        click(menu, entry);
        QVERIFY(ProgramSession::waitTitle(shownText("MusicManager", "Add selected ky-musics to a list")));
        const QString noList = shownText("KyListChooser", "You have no list of your own yet.");
        QVERIFY(waitSettled(
            [&] { return findLast(m_window, [&](QQuickItem *i) { return readText(i).contains(noList); }); }));
        shot(QStringLiteral("add-to-list-without-lists"));
        QVERIFY(hoverClickText(m_window, shownText("KyListChooser", "Create a list")));
        QVERIFY(ProgramSession::waitTitle(shownText("KyNewListModal", "New list")));
        activate(m_window);
        typeText(m_window, QStringLiteral("Road trip"));
        QTest::keyClick(m_window, Qt::Key_Return);
        KyListObject *created = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT(
            [&] {
                ListModel *lists = musics()->getListModel();
                for (int i = 0; i < lists->rowCount(); ++i)
                    if (lists->objectAt(i) &&
                        lists->objectAt(i)->displayString() == QLatin1String("Road trip"))
                        created = lists->objectAt(i);
                return created != nullptr;
            }(),
            WaitMs);
        KyMusicObject *dawn = qobject_cast<KyMusicObject *>(musics()->getLibraryModel()->objectAt(0));
        QVERIFY(dawn);
        QTRY_VERIFY_WITH_TIMEOUT(dawn->isInList(created), WaitMs);
        // The confirmation, answered with Enter.
        const QString added = shownText("MusicManager", "Your ky-musics have been successfully added to %2")
                                  .arg(QStringLiteral("Road trip"));
        QVERIFY(waitSettled(
            [&] { return findLast(m_window, [&](QQuickItem *i) { return readText(i) == added; }); }, WaitMs));
        QVERIFY(ProgramSession::modalLayerSettled(true));
        QTest::keyClick(m_window, Qt::Key_Return);
        QTRY_VERIFY_WITH_TIMEOUT(titles().isEmpty(), WaitMs);
    }

    // A right click in a text field offers Cut, Copy and Paste, each usable when it can act;
    // nothing fails in the engine meanwhile.
    void textFieldsOfferEditMenu_data()
    {
        QTest::addColumn<int>("field");
        QTest::newRow("page search") << int(SearchField);
        QTest::newRow("new list name") << int(DialogField);
        QTest::newRow("ky-music title") << int(MusicTitleField);
    }
    void textFieldsOfferEditMenu()
    {
        QFETCH(int, field);
        prepareContent();
        QQuickWindow *window = m_window;
        QQuickItem *input = nullptr;
        switch (field) {
        case SearchField:
            showList(SoundPage, libraryList(SoundPage));
            input = waitSettled([&] {
                return findLast(m_window, [](QQuickItem *i) {
                    return i->property("placeholderText").toString() == shownText("ListHeader", "Search...");
                });
            });
            break;
        case DialogField:
            askNewList();
            QTRY_VERIFY_WITH_TIMEOUT(ProgramSession::openModal(ModalWindow::Modal_TextInput), WaitMs);
            QVERIFY(ProgramSession::modalLayerSettled(true));
            input = waitSettled([&] {
                return findLast(m_window, [](QQuickItem *i) {
                    const QByteArray type = i->metaObject()->className();
                    return type.startsWith("KyTextField") || type.startsWith("TextField");
                });
            });
            break;
        case MusicTitleField: {
            showList(MusicPage, libraryList(MusicPage));
            openFromMenu(QStringLiteral("Dawn"));
            QTRY_VERIFY_WITH_TIMEOUT((window = infoWindow()), WaitMs);
            QVERIFY(QTest::qWaitForWindowExposed(window));
            window->requestActivate();
            QVERIFY(QTest::qWaitForWindowActive(window));
            input = waitSettled([&] { return find(window, QStringLiteral("titleField")); }, WaitMs);
            break;
        }
        }
        QVERIFY(input);
        // The list is shown whole again after the step, whatever happened in it.
        const auto clearSearch = qScopeGuard([&] {
            if (field != SearchField)
                return;
            for (QQuickWindow *menu : shownMenus())
                QTest::keyClick(menu, Qt::Key_Escape);
            click(window, input);
            QTest::keyClick(window, Qt::Key_A, Qt::ControlModifier);
            QTest::keyClick(window, Qt::Key_Backspace);
        });
        const QString cut = shownText("TextEditMenu", "Cut");
        const QString copy = shownText("TextEditMenu", "Copy");
        const QString paste = shownText("TextEditMenu", "Paste");
        const QString word = QStringLiteral("Velvet");
        activate(window);
        click(window, input);
        QTest::keyClick(window, Qt::Key_A, Qt::ControlModifier);
        typeText(window, word);
        QTRY_COMPARE(input->property("text").toString(), word);
        QTest::keyClick(window, Qt::Key_A, Qt::ControlModifier);
        QGuiApplication::clipboard()->clear();

        // Copy: the selection is copied; nothing to paste yet.
        QQuickWindow *menu = nullptr;
        QQuickItem *entry = rightClickMenuEntry(window, input, copy, &menu);
        QVERIFY2(entry, "no menu on a right click");
        QVERIFY(find(menu, cut)->isEnabled());
        QVERIFY(!find(menu, paste)->isEnabled());
        screenShot(QStringLiteral("text-menu-%1").arg(QTest::currentDataTag()));
        click(menu, entry);
        QTRY_COMPARE(QGuiApplication::clipboard()->text(), word);
        QTRY_VERIFY(shownMenus().isEmpty());

        // Cut: the field is emptied; with nothing selected, Cut and Copy wait for a selection.
        activate(window);
        QTest::keyClick(window, Qt::Key_A, Qt::ControlModifier);
        QVERIFY((entry = rightClickMenuEntry(window, input, cut, &menu)));
        click(menu, entry);
        QTRY_COMPARE(input->property("text").toString(), QString());
        QTRY_VERIFY(shownMenus().isEmpty());

        // Paste: the word comes back.
        QVERIFY((entry = rightClickMenuEntry(window, input, paste, &menu)));
        QVERIFY(!find(menu, cut)->isEnabled());
        QVERIFY(!find(menu, copy)->isEnabled());
        QVERIFY(entry->isEnabled());
        click(menu, entry);
        QTRY_COMPARE(input->property("text").toString(), word);
        QTRY_VERIFY(shownMenus().isEmpty());
        QVERIFY2(qmlErrors().isEmpty(), qPrintable(qmlErrors().join('\n')));

        if (field == DialogField) {
            activate(m_window);
            QTest::keyClick(m_window, Qt::Key_Escape);
            QTRY_VERIFY_WITH_TIMEOUT(titles().isEmpty(), WaitMs);
        } else if (field == MusicTitleField) {
            closeInfoWindow();
        }
    }

    // Three presses on play without a sound server: one error box, shown again each time, not
    // three.
    void sameFailureShownOnce()
    {
        prepareContent();
        showList(SoundPage, libraryList(SoundPage));
        openFromMenu(QStringLiteral("Sunset Pad"));
        QQuickWindow *info = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT((info = infoWindow()), WaitMs);
        QVERIFY(QTest::qWaitForWindowExposed(info));
        QVERIFY(clickText(info, shownText("SoundEditMenu", "Samples editor")));
        QQuickItem *play = waitSettled([&] { return find(info, QStringLiteral("playIcon")); }, WaitMs);
        QVERIFY(play);

        const QString failure = shownText("KySampleObject", "Can't play the sample");
        int registered = 0;
        QObject listening;
        connect(NotificationHandler::getInstance(), &NotificationHandler::newNotificationRegistered,
                &listening, [&](Notification *note) {
                    if (note && note->getText() == failure)
                        ++registered;
                });
        const auto boxesShown = [&] {
            return findAll(
                       m_window,
                       [&](QQuickItem *i) {
                           QObject *note = i->property("cppObj").value<QObject *>();
                           return QByteArray(i->metaObject()->className()).startsWith("NotificationBox") &&
                                  note && note->property("text").toString() == failure && i->opacity() > 0;
                       })
                .size();
        };
        for (int press = 1; press <= 3; ++press) {
            QVERIFY(hoverClick(info, play));
            QTRY_COMPARE_WITH_TIMEOUT(registered, press, WaitMs);
        }
        // The boxes fade: one stays in sight.
        QTRY_COMPARE_WITH_TIMEOUT(boxesShown(), 1, WaitMs);
        closeInfoWindow();
        shot(QStringLiteral("one-failure-box"));
        QCOMPARE(boxesShown(), 1);
    }

    // While a plugged instrument's content has not been read yet, its ze-vorod list says it is
    // being read: no row shows as unreadable. The read waits here for the soundbank check, held
    // as a slow update server would.
    void instrumentListWhileRead()
    {
        prepareContent();
        ProgramSession::ContentReadHold hold;
        auto late = simInstrument(KySimInstrument::Model_S, SerialNew, m_aliceId, "alice", "Late");
        late->setSound(0, slotSoundImage());
        KySimBus::instance().plug(late);
        const auto unplug = qScopeGuard([&] {
            hold.release();
            KySimBus::instance().unplug(late);
            QTRY_VERIFY_WITH_TIMEOUT(!deviceList(SoundPage, SerialNew), WaitMs);
        });
        QTRY_VERIFY_WITH_TIMEOUT(hold.held().contains(QString::fromLatin1(SerialNew)), 3 * WaitMs);
        QVERIFY(openPage(SoundPage));
        KyListObject *list = deviceList(SoundPage, SerialNew);
        QVERIFY(list);
        QQuickItem *entry = waitSettled([&] { return ProgramSession::leftListItem(m_window, list); }, WaitMs);
        QVERIFY2(entry, qPrintable(QStringLiteral("dialogues shown: ") + titles().join('|')));
        click(m_window, entry);
        QTRY_COMPARE(page(SoundPage)->property("currentList").value<QObject *>(),
                     static_cast<QObject *>(list));
        const QString reading = shownText("SoundMenu", "Reading the ze-vorods of your di-radud...");
        const QString unreadable = shownText("ListMenuLineDelegate", "%1 (error)").arg(QString());
        const auto unreadableRows = [&] {
            return findAll(m_window,
                           [&](QQuickItem *i) {
                               return i->property("listItem").isValid() &&
                                      i->property("title").toString().endsWith(unreadable);
                           })
                .size();
        };
        QTest::qWait(500);
        shot(QStringLiteral("instrument-being-read"));
        QVERIFY2(unreadableRows() == 0,
                 qPrintable(QStringLiteral("%1 rows shown as unreadable").arg(unreadableRows())));
        QTRY_VERIFY_WITH_TIMEOUT(
            findLast(m_window, [&](QQuickItem *i) { return readText(i).contains(reading); }), WaitMs);
        hold.release();
        QTRY_VERIFY_WITH_TIMEOUT(
            slotLine(0) && slotLine(0)->property("title").toString() == QLatin1String("Piano"), 3 * WaitMs);
        QTRY_VERIFY_WITH_TIMEOUT(
            !findLast(m_window, [&](QQuickItem *i) { return readText(i).contains(reading); }), WaitMs);
    }

    // What a failed step left open (a menu, the info window, a dialogue) is closed as a user
    // would, so that the next step starts from the page.
    void cleanup()
    {
        for (QQuickWindow *menu : shownMenus())
            QTest::keyClick(menu, Qt::Key_Escape);
        QTRY_VERIFY(shownMenus().isEmpty());
        closeInfoWindow();
        for (int attempt = 0; attempt < 5 && !titles().isEmpty(); ++attempt) {
            // The last button of a dialogue is its "Cancel" or "No", or its only one.
            QQuickItem *last = nullptr;
            const QList<QQuickItem *> buttons = findAll(m_window, [](QQuickItem *i) {
                return i->property("isDefaultButton").isValid() && i->isEnabled();
            });
            if (!buttons.isEmpty())
                last = buttons.last();
            const QPointer<ModalWindow> shown = ModalsHandler::getInstance()->openedModals().value(0);
            if (last && ProgramSession::modalLayerSettled(true, 2000))
                click(m_window, last);
            (void)KyWait::until(
                [&] { return !shown || ModalsHandler::getInstance()->openedModals().value(0) != shown; },
                5000);
        }
    }

    void cleanupTestCase()
    {
        for (const auto &sim : {m_simS, m_simPro})
            if (sim)
                KySimBus::instance().unplug(sim);
        if (m_manager)
            QTRY_VERIFY_WITH_TIMEOUT(!deviceList(SoundPage, SerialS) && !deviceList(SoundPage, SerialPro),
                                     WaitMs);
        endProgram();
        qInstallMessageHandler(s_previousHandler);
    }
};

int main(int argc, char *argv[])
{
    // A sound server that is not there: a sample's preview cannot play.
    QTemporaryDir audio;
    qputenv("PULSE_SERVER", ("unix:" + audio.filePath(QStringLiteral("gone"))).toLocal8Bit());
    return ProgramSession::runFlow<TestAppWindowFlow>(argc, argv, ProgramSession::QuietExchanges);
}

#include "tst_app_window_e2e.moc"
