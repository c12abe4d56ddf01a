// Renders every page of the main window and every keyboard model into PNG files, over the
// stand-in managers filled with a small sample library. Run by tools/screenshots:
// `ui_screenshots <folder> [fr_FR]`; in French the window is started as a French-speaking
// user starts it (the program's and Qt's translations) and the files are named "fr_*.png".

#include "ModalWindow.h"
#include "ModalsHandler.h"
#include "TranslationHandler.h"
#include "UiDoubles.h"

#include <QApplication>
#include <QDir>
#include <QQmlComponent>
#include <QQmlContext>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTemporaryDir>
#include <QTimer>

#include <memory>

// Builds the main window from QML in one process, puts it into one state after another, lets it
// settle and saves a grab of each state. main() does this in a straight line: each step changes
// the doubles or invokes a menu button, calls wait(), then grabs. The doubles and the QML context
// are shared by all captures, so a state set for one lasts into the next unless it is set back.
// wait() runs a nested event loop instead of sleeping, because bindings, animations and rendering
// advance only while events are processed.
static void wait(int ms)
{
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

// Fills the doubles before any QML is created, so the window finds its data on first load. Names
// passed through tr are translated once, during this call, and stored as plain strings. The
// translations must therefore be in place beforehand; a later language change would not reach
// these rows.
static void fillSample(UiDoubles &d)
{
    d.loginManager->setLoggedInUser(QStringLiteral("Camille"));
    d.loginManager->setIsLoggedInToNetwork(true);
    d.profileManager->profile()->setRole(5);
    d.soundManager->setNbSoundUpdates(3);
    d.worldManager->setNbUpdatedGames(120);

    // The library's own lists under the names the program gives them, in the interface language.
    const auto tr = [](const char *context, const char *text) {
        return QCoreApplication::translate(context, text);
    };
    // Shared by sounds and musics: the caller's own rows come first, the instrument's row follows
    // them, and the two custom lists go into a separate model. With three own rows the sounds get
    // four default rows, the musics three.
    auto lists = [](FakeListModel *defaults, FakeListModel *custom, const QList<QPair<QString, int>> &own) {
        for (const auto &list : own)
            defaults->appendRow({{"displayString", list.first}, {"type", list.second}});
        defaults->appendRow({{"displayString", QStringLiteral("My ri-diror O")},
                             {"type", 4},
                             {"deviceType", 3},
                             {"deviceConnected", true}});
        custom->appendRow({{"displayString", QStringLiteral("Live set")}, {"type", 1}});
        custom->appendRow({{"displayString", QStringLiteral("Drums")}, {"type", 1}});
    };
    lists(d.soundDefaultLists, d.soundLists,
          {{tr("SoundManager", "My ze-vorods"), 2},
           {tr("SoundManager", "Official velto ze-vorods"), 3},
           {tr("SoundManager", "Community's ze-vorods"), 5}});
    lists(d.musicDefaultLists, d.musicLists,
          {{tr("MusicManager", "My ky-musics"), 2}, {tr("MusicManager", "Community's ky-musics"), 5}});

    const QStringList sounds{"Grand piano", "Warm pad",   "Analog bass",    "Glass bells",
                             "Brush kit",   "Choir",      "String section", "Marimba",
                             "Lead saw",    "Vibraphone", "Kalimba",        "Organ"};
    // Three rows differ so that each state shows up once: "Warm pad" (1) is new, "Glass bells" (3)
    // is updatable and "Marimba" (7) is the only incompatible one. Reordering the names moves
    // these marks to other sounds.
    for (int i = 0; i < sounds.size(); ++i)
        d.sounds->appendRow({{"displayString", sounds[i]},
                             {"indexInDevice", i},
                             {"hasData", true},
                             {"isNew", i == 1},
                             {"isUpdatable", i == 3},
                             {"isCompatible", i != 7}});
    d.sounds->select(2);
    const QStringList musics{"Morning loop", "Night drive", "Track 2", "Track 10", "Groove in 7", "Sketch"};
    for (int i = 0; i < musics.size(); ++i)
        d.musics->appendRow({{"displayString", musics[i]}, {"indexInDevice", i}, {"hasData", true}});
    d.musics->select(0);
    d.musics->addToSelection(3);
    d.devices->appendRow({{"displayString", QStringLiteral("My ri-diror O")}, {"type", 3}});
    d.devices->appendRow({{"displayString", QStringLiteral("Studio di-ridev I")}, {"type", 2}});
}

int main(int argc, char **argv)
{
    // Settings of its own: the language chosen here must not become the user's.
    QTemporaryDir home;
    // Set before QApplication and before any settings are opened, since Qt derives its
    // configuration paths from these variables. The temporary folder is declared first in main(),
    // so it is destroyed last and removes itself with its contents.
    qputenv("HOME", home.path().toLocal8Bit());
    qputenv("XDG_CONFIG_HOME", (home.path() + QStringLiteral("/config")).toLocal8Bit());
    QApplication app(argc, argv);
    // QSettings builds its default location from these two names, so they are set before the
    // objects below that may read settings.
    QCoreApplication::setApplicationName(QStringLiteral("di-zorurev"));
    QCoreApplication::setOrganizationName(QStringLiteral("velto"));
    const QString folder = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("screenshots");
    const QString language = argc > 2 ? QString::fromLocal8Bit(argv[2]) : QStringLiteral("en_US");
    // The window's size, "900x600" say; 1600x1000 unless given.
    const QStringList sizeGiven =
        argc > 3 ? QString::fromLocal8Bit(argv[3]).split(QLatin1Char('x')) : QStringList();
    // Both parts are needed: "900x600" gives 900 by 600, while "900" splits into a single part and
    // falls back to the default. The separator is a lowercase x.
    const QSize size =
        sizeGiven.size() == 2 ? QSize(sizeGiven.at(0).toInt(), sizeGiven.at(1).toInt()) : QSize(1600, 1000);
    // Saving an image does not create missing folders. mkpath makes the parents too and accepts a
    // folder that already exists.
    QDir().mkpath(folder);
    // The start of every file name: a language other than English names it ("fr_1_device.png").
    const QString prefix =
        folder + QLatin1Char('/') +
        (language.startsWith(QLatin1String("en")) ? QString() : language.left(2) + QLatin1Char('_'));
    // Created before fillSample, which translates its list names as it runs, and kept alive until
    // main() returns.
    TranslationHandler translations(nullptr, language);
    registerUiTestTypes();

    QQmlEngine engine;
    // Declared after the engine and before the windows' owners, so on return the windows are
    // destroyed first, then the doubles, then the engine with the context it owns as parent.
    UiDoubles doubles;
    doubles.translations->setLocale(translations.locale());
    fillSample(doubles);
    auto *context = new QQmlContext(engine.rootContext(), &engine);
    doubles.publish(context);
    // The real modal service, for the questions over the blurred page.
    context->setContextProperty(QStringLiteral("CppModalsHandler"), ModalsHandler::getInstance());

    QQmlComponent component(&engine, QUrl(QStringLiteral("qrc:/MainWindow.qml")));
    // create() returns null when the QML has errors, and the cast also gives null for a root that
    // is not a window. Either way the run ends with code 1.
    std::unique_ptr<QObject> root(component.create(context));
    auto *window = qobject_cast<QQuickWindow *>(root.get());
    if (!window) {
        qCritical() << component.errorString();
        return 1;
    }
    window->resize(size);
    window->show();
    ModalsHandler::getInstance()->setConnectedToGUI();
    wait(500);

    QObject *menu = root->property("navigationMenu").value<QObject *>();
    const QStringList buttons{"deviceButton",  "soundButton",     "musicButton", "settingsButton",
                              "profileButton", "communityButton", "worldButton"};
    int n = 1;
    for (const QString &name : buttons) {
        // Emits the button's own signal, so the page changes through the QML handlers without any
        // mouse position being involved.
        QMetaObject::invokeMethod(menu->property(name.toLatin1().constData()).value<QObject *>(), "clicked");
        wait(400);
        // chopped(6) drops the word "Button": the first name, "deviceButton", is saved as
        // "1_device.png" after the prefix. The order of the list thus sets the numbers.
        window->grabWindow().save(QStringLiteral("%1%2_%3.png").arg(prefix).arg(n++).arg(name.chopped(6)));
    }

    // The settings page's other sections, chosen in its left menu.
    QMetaObject::invokeMethod(menu->property("settingsButton").value<QObject *>(), "clicked");
    auto *settingsMenu = root->findChild<QQuickItem *>(QStringLiteral("settingsLeftMenu"));
    // Starts at 1, as the page in the state it opens in was already captured by the loop above as
    // "4_settings.png".
    for (int section = 1; section <= 4; ++section) {
        settingsMenu->property("defaultView").value<QObject *>()->setProperty("currentIndex", section);
        wait(200);
        window->grabWindow().save(QStringLiteral("%1settings_section%2.png").arg(prefix).arg(section));
    }

    // An instrument's lists show its slots on the keyboards beside the list.
    for (const char *page : {"sound", "music"}) {
        // One word yields three names: "sound" gives "soundButton", "soundLeftMenu" and
        // "sound_instrument_list.png". A new entry needs QML objects following the same pattern.
        QMetaObject::invokeMethod(menu->property(QByteArray(page) + "Button").value<QObject *>(), "clicked");
        auto *leftMenu = root->findChild<QQuickItem *>(QLatin1String(page) + QLatin1String("LeftMenu"));
        leftMenu->property("defaultView").value<QObject *>()->setProperty("currentIndex", 3);
        wait(400);
        window->grabWindow().save(
            QStringLiteral("%1%2_instrument_list.png").arg(prefix, QLatin1String(page)));
    }
    // Developer mode adds the status bar.
    doubles.mainManager->setDevMode(true);
    // Only developer mode is set back after the grab; the count of 1 stays for the later captures.
    doubles.mainManager->setNbDeviceConnected(1);
    QMetaObject::invokeMethod(menu->property("musicButton").value<QObject *>(), "clicked");
    wait(400);
    window->grabWindow().save(QStringLiteral("%1dev_mode.png").arg(prefix));
    doubles.mainManager->setDevMode(false);

    // A question over the page, seen blurred under it, then a busy message in its place.
    const auto tr = [](const char *context, const char *text) {
        return QCoreApplication::translate(context, text);
    };
    ModalWindow *question = ModalsHandler::getInstance()->registerNewModal(ModalWindow::Modal_Simple);
    question->setTitle(tr("MainManager", "Welcome to di-zorurev!"));
    question->setBodyData(
        {{QStringLiteral("text"), tr("MainManager", "This software is the link between your velto "
                                                    "devices and the ky-community.\n\nFirst, please "
                                                    "create your account.")},
         {QStringLiteral("textAlign"), QStringLiteral("left")}});
    question->setButtons(
        {tr("MainManager", "Create your account"), tr("MainManager", "I already have an account")});
    question->open();
    wait(800);
    window->grabWindow().save(QStringLiteral("%1modal_question.png").arg(prefix));
    // The same modal is changed while it stays open, so the busy state replaces the question
    // without a second modal being registered. The empty list takes away the question's buttons.
    question->setTitle(tr("MainManager", "Please wait while we get everything ready"));
    question->setBodyData({{QStringLiteral("text"), tr("MainManager", "Loading local database...")}});
    question->setButtons({});
    question->setBusy(true);
    wait(400);
    window->grabWindow().save(QStringLiteral("%1modal_busy.png").arg(prefix));
    question->close();
    // Gives the modal time to leave, so that it does not show in the next captures.
    wait(800);

    // The va-rezes' list covered while they are checked, and the va-reze page's own cover.
    doubles.musicDefaultLists->appendRow(
        {{"displayString", tr("MusicManager", "va-reze's ky-musics")}, {"type", 6}});
    QMetaObject::invokeMethod(menu->property("musicButton").value<QObject *>(), "clicked");
    auto *musicMenu = root->findChild<QQuickItem *>(QStringLiteral("musicLeftMenu"));
    musicMenu->property("defaultView").value<QObject *>()->setProperty("currentIndex", 4);
    // One state serves two captures, the music list and then the world page. It is cleared before
    // the failed-load state is set, so the two are not mixed in one picture.
    doubles.worldManager->setIsCheckingUpdates(true);
    doubles.worldManager->setUpdateProgressValue(-1);
    wait(800);
    window->grabWindow().save(QStringLiteral("%1music_busy.png").arg(prefix));
    QMetaObject::invokeMethod(menu->property("worldButton").value<QObject *>(), "clicked");
    wait(800);
    window->grabWindow().save(QStringLiteral("%1world_busy.png").arg(prefix));
    doubles.worldManager->setIsCheckingUpdates(false);
    // The map that could not be loaded after a login.
    doubles.worldManager->setWorldLoadFailed(true);
    wait(800);
    window->grabWindow().save(QStringLiteral("%1world_not_loaded.png").arg(prefix));
    doubles.worldManager->setWorldLoadFailed(false);
    // Destroys the main window and everything in it, so window, menu and the left menus found
    // above must not be used from here on. The context and the doubles remain, and the keyboards
    // window is created in that same context.
    root.reset();
    // The keyboards carry no words.
    if (!language.startsWith(QLatin1String("en")))
        return 0;

    // Every keyboard model in its slot view, and the loop and note keyboards.
    QQmlComponent keyboards(&engine);
    // The URL serves as the base for relative imports: "Keyboards" resolves to qrc:/Keyboards. The
    // root's deviceType, music and mode properties are the handles main() uses below; mode 0 shows
    // the slot view and mode 1 the row of three keyboards.
    keyboards.setData(
        "import QtQuick 2.15\n"
        "import QtQuick.Window 2.15\n"
        "import \"Keyboards\"\n"
        "Window {\n"
        "  id: mainWindow\n"
        "  width: 1600; height: 1000; color: 'white'\n"
        "  property string kyFontFamily: 'Lato'\n"
        "  property real kyFontLetterSpacing: 0.3\n"
        "  property real macPointSize: 13\n"
        "  property real fontPointSizeFactor: 0.75\n"
        "  property color generalTextColor: 'black'\n"
        "  property int deviceType: 1\n"
        "  property bool music: false\n"
        "  property int mode: 0\n"
        "  SlotKeyboards { anchors.fill: parent; visible: mode === 0; deviceType: mainWindow.deviceType;\n"
        "                  music: mainWindow.music; selectedKeys: [3, 70] }\n"
        "  Row { anchors.centerIn: parent; height: parent.height - 40; spacing: 60; visible: mode === 1\n"
        "    Keyboard { height: parent.height / 2; width: implicitWidth; layout: "
        "KeyboardLayouts.loopsLayout() }\n"
        "    Keyboard { height: parent.height / 2; width: implicitWidth; layout: "
        "KeyboardLayouts.loopsSLayout() }\n"
        "    Keyboard { height: parent.height; width: implicitWidth; layout: "
        "KeyboardLayouts.fullKeyboardLayout() }\n"
        "  }\n"
        "}\n",
        QUrl(QStringLiteral("qrc:/screenshots_keyboards.qml")));
    std::unique_ptr<QObject> kbRoot(keyboards.create(context));
    auto *kbWindow = qobject_cast<QQuickWindow *>(kbRoot.get());
    if (!kbWindow) {
        qCritical() << keyboards.errorString();
        return 1;
    }
    kbWindow->show();
    // Each entry pairs the two properties to set with the end of the file name: {2, true,
    // "S_musics"} is saved as "keyboard_S_musics.png".
    const struct
    {
        int type;
        bool music;
        const char *name;
    } views[] = {{1, false, "pro_sounds"},
                 {3, false, "L_sounds"},
                 {2, false, "S_sounds"},
                 {2, true, "S_musics"},
                 {3, true, "L_musics"}};
    for (const auto &view : views) {
        // A single window is reused for all views; its bindings rebuild the keyboards when these
        // properties change, and the wait lets that finish before the grab.
        kbRoot->setProperty("deviceType", view.type);
        kbRoot->setProperty("music", view.music);
        wait(400);
        kbWindow->grabWindow().save(
            QStringLiteral("%1keyboard_%2.png").arg(prefix, QLatin1String(view.name)));
    }
    // Hides the slot view and shows the row instead. It comes last, so mode need not be set back.
    kbRoot->setProperty("mode", 1);
    wait(400);
    kbWindow->grabWindow().save(QStringLiteral("%1keyboard_loops_and_notes.png").arg(prefix));
    return 0;
}
