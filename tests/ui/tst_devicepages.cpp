// The real instrument pages (the left list and the page of the selected instrument) inside the
// real main window, over the real instrument list and the shell's doubles: one table of
// ownership, connection state, network, role and model, and which controls show and answer.
#include "DeviceListModel.h"
#include "KyDeviceObject.h"
#include "KyZidur.h"
#include "UiDoubles.h"

#include <QQmlComponent>
#include <QQmlContext>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QtTest>

#include <memory>

namespace {

// Both the list's user id provider and the profile's guid, the text "42", are built from this
// constant, so they name the same account.
constexpr int Me = 42;

// "-" hidden, "V" shown but disabled, "VE" shown and enabled (texts are always enabled).
QString stateOf(QObject *control)
{
    if (!control)
        return QStringLiteral("missing");
    // For a Quick item both properties are the effective ones: a control inside a hidden or
    // disabled parent reads as hidden or disabled too.
    if (!control->property("visible").toBool())
        return QStringLiteral("-");
    return control->property("enabled").toBool() ? QStringLiteral("VE") : QStringLiteral("V");
}

} // namespace

// The window, list and doubles are built once and shared by the tests, which Qt Test runs in
// declaration order. Each test therefore empties the list first. The context holds plain pointers
// to the doubles and the list, so these must outlive the window.
class TestDevicePages : public QObject
{
    Q_OBJECT

    std::unique_ptr<QQmlEngine> m_engine;
    std::unique_ptr<UiDoubles> m_doubles;
    std::unique_ptr<DeviceListModel> m_list;
    std::unique_ptr<QObject> m_window;

    QObject *page() const { return m_window->findChild<QObject *>(QStringLiteral("devicePage")); }
    QObject *leftMenu() const { return m_window->findChild<QObject *>(QStringLiteral("deviceLeftMenu")); }

private slots:
    void initTestCase()
    {
        registerUiTestTypes();
        m_engine = std::make_unique<QQmlEngine>();
        m_doubles = std::make_unique<UiDoubles>();
        m_list = std::make_unique<DeviceListModel>();
        m_list->setCurrentUserIdProvider([] { return Me; });
        auto *context = new QQmlContext(m_engine->rootContext(), m_engine.get());
        m_doubles->publish(context);
        // Must follow publish(), which has just set the same name to an empty double: the later
        // call wins, so the pages show the real list.
        context->setContextProperty(QStringLiteral("DeviceListModel"), m_list.get());
        context->setContextProperty(QStringLiteral("KYZIDUR_NAME_SIZE"), 16);
        QQmlComponent component(m_engine.get(), QUrl(QStringLiteral("qrc:/MainWindow.qml")));
        // create() hands the object to the caller and returns null when the QML fails to load, so
        // the check below prints the component's errors.
        m_window.reset(component.create(context));
        QVERIFY2(m_window, qPrintable(component.errorString()));
        auto *window = qobject_cast<QQuickWindow *>(m_window.get());
        QVERIFY(window);
        window->resize(1400, 900);
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window));
        m_doubles->profileManager->profile()->setGuid(QString::number(Me));
        QObject *menu = m_window->property("navigationMenu").value<QObject *>();
        QVERIFY(menu);
        // The page and the left list are looked up after the device entry becomes current. The two
        // checks guard page() and leftMenu(), which later tests use without testing for null.
        menu->setProperty("currentMenu", menu->property("deviceButton"));
        QVERIFY(page());
        QVERIFY(leftMenu());
    }

    void cleanupTestCase()
    {
        // The window goes before the engine that its objects and bindings depend on.
        m_window.reset();
        m_engine.reset();
    }

    void noDevice()
    {
        m_list->removeRows(0, m_list->rowCount());
        QTRY_VERIFY(page()->property("noDevice").toBool());
        QCOMPARE(stateOf(page()->findChild<QObject *>("noDeviceText")), QString("VE"));
    }

    // A table row lists just the controls its case is about, so a control not named is not
    // checked. Page entries use the codes of stateOf(), and menu entries in the last column use V
    // or - for visibility alone.
    void rules_data()
    {
        QTest::addColumn<int>("owner");     // Me, another account (77) or nobody (0)
        QTest::addColumn<QString>("state"); // plugged, released, unplugged, flashme
        QTest::addColumn<bool>("online");
        QTest::addColumn<int>("role");
        QTest::addColumn<bool>("devMode");
        QTest::addColumn<int>("type");
        QTest::addColumn<QString>("pageRules"); // objectName=state pairs
        QTest::addColumn<QString>("listRules"); // the row's flags and its menu's entries

        const int S = KyDevice::Type_KyZidurS, Pro = KyDevice::Type_KyZidurPro, L = KyDevice::Type_KyZidurL;
        const int dflt = 1, dev = 6;
        QTest::newRow("own S plugged online")
            << Me << "plugged" << true << dflt << false << S
            << "nameField=VE dissociateButton=VE associateButton=- eraseSoundsButton=VE "
               "resetOfficialButton=VE "
               "generalSettingsButton=VE eraseMemoryButton=VE flashAudioButton=VE cleanAudioButton=VE "
               "diagnosticButton=VE checkUpdateButton=VE notPluggedNote=- notOwnNote=-"
            << "editable italic=0 ejectable renameItem=V associateItem=- dissociateItem=V";
        // Against the online case, the audio flash and update buttons drop from VE to V, while
        // cleaning audio stays enabled.
        QTest::newRow("own S plugged offline")
            << Me << "plugged" << false << dflt << false << S
            << "nameField=VE dissociateButton=VE flashAudioButton=V checkUpdateButton=V cleanAudioButton=VE"
            << "editable italic=0 ejectable";
        // Released means still plugged in but not connected, so the row stays ejectable while the
        // page controls are disabled.
        QTest::newRow("own S released")
            << Me << "released" << true << dflt << false << S
            << "nameField=V dissociateButton=V eraseSoundsButton=V generalSettingsButton=V "
               "eraseMemoryButton=V "
               "flashAudioButton=V cleanAudioButton=V diagnosticButton=V checkUpdateButton=V "
               "notPluggedNote=VE"
            << "editable=0 italic=0 ejectable renameItem=- dissociateItem=V";
        // Dissociating needs the network and not the cable: VE here, V in the offline case that
        // follows.
        QTest::newRow("own S unplugged online")
            << Me << "unplugged" << true << dflt << false << S
            << "nameField=V dissociateButton=VE eraseMemoryButton=V checkUpdateButton=V notPluggedNote=VE"
            << "editable=0 italic ejectable=0 dissociateItem=V connectItem=-";
        QTest::newRow("own S unplugged offline")
            << Me << "unplugged" << false << dflt << false << S << "dissociateButton=V"
            << "italic";
        QTest::newRow("own S flash-me online")
            << Me << "flashme" << true << dflt << false << S
            << "nameField=V eraseMemoryButton=VE flashAudioButton=VE checkUpdateButton=VE cleanAudioButton=V "
               "diagnosticButton=V flashMeNote=VE"
            << "italic=0";
        QTest::newRow("foreign S plugged")
            << 77 << "plugged" << true << dflt << false << S
            << "nameField=V dissociateButton=- associateButton=- eraseSoundsButton=V resetOfficialButton=V "
               "generalSettingsButton=V eraseMemoryButton=V cleanAudioButton=VE notOwnNote=VE"
            << "editable=0 renameItem=- dissociateItem=- associateItem=-";
        // This case and the two after it separate role from developer mode: the mode alone enables
        // neither listed button, role 6 enables dissociating and resetting, and erasing sounds
        // needs both.
        QTest::newRow("foreign S plugged, developer mode alone")
            << 77 << "plugged" << true << dflt << true << S << "dissociateButton=- eraseSoundsButton=V"
            << "dissociateItem=-";
        QTest::newRow("foreign S plugged, Dev account")
            << 77 << "plugged" << true << dev << false << S
            << "nameField=V dissociateButton=VE eraseSoundsButton=V resetOfficialButton=VE "
               "generalSettingsButton=VE eraseMemoryButton=VE"
            << "editable=0 dissociateItem=V";
        QTest::newRow("foreign S plugged, Dev account in developer mode")
            << 77 << "plugged" << true << dev << true << S << "eraseSoundsButton=VE"
            << "";
        // Associating takes the place of dissociating, and the memory can be erased although the
        // instrument is not the user's own.
        QTest::newRow("unowned S plugged")
            << 0 << "plugged" << true << dflt << false << S
            << "nameField=V associateButton=VE dissociateButton=- resetOfficialButton=V eraseMemoryButton=VE "
               "notOwnNote=VE"
            << "editable=0 associateItem=V dissociateItem=-";
        // The last two cases check controls by model: the S shows both general settings and audio
        // cleaning, the Pro hides both, and the L hides audio cleaning and sound erasing.
        QTest::newRow("own Pro plugged") << Me << "plugged" << true << dflt << false << Pro
                                         << "eraseSoundsButton=VE generalSettingsButton=- cleanAudioButton=-"
                                         << "";
        QTest::newRow("own L plugged") << Me << "plugged" << true << dflt << false << L
                                       << "eraseSoundsButton=- generalSettingsButton=VE cleanAudioButton=-"
                                       << "";
    }
    void rules()
    {
        QFETCH(int, owner);
        QFETCH(QString, state);
        QFETCH(bool, online);
        QFETCH(int, role);
        QFETCH(bool, devMode);
        QFETCH(int, type);
        QFETCH(QString, pageRules);
        QFETCH(QString, listRules);

        // Each case sets all three of these values, so none carries over from the case before.
        m_doubles->loginManager->setIsLoggedInToNetwork(online);
        m_doubles->profileManager->profile()->setRole(role);
        m_doubles->mainManager->setDevMode(devMode);
        m_list->removeRows(0, m_list->rowCount());

        auto record = KyZidurPtr::create(KyDevice::Type(type));
        record->setSerialNumber(QStringLiteral("SN1"));
        record->setName(QStringLiteral("Kiki"));
        record->setOwnerId(owner);
        record->setOwner(owner ? QStringLiteral("someone") : QString());
        // The state word becomes three flags, plugged, connected and flash-me: "plugged" is 1 1 0,
        // "released" 1 0 0, "unplugged" 0 0 0 and "flashme" 1 1 1.
        record->setPlugged(state != "unplugged");
        record->setConnected(state == "plugged" || state == "flashme");
        record->setIsInFlashMeState(state == "flashme");
        bool isNew = false;
        KyDeviceObject *row = m_list->addDevice(record, &isNew);
        // The page has to pick the new row on its own, and the controls are read once it has. The
        // cast gives both sides the same type for QCOMPARE.
        QTRY_COMPARE(page()->property("currentDevice").value<QObject *>(), static_cast<QObject *>(row));
        page()->setProperty("advanced", true);

        for (const QString &pair : pageRules.split(' ', Qt::SkipEmptyParts)) {
            const QStringList parts = pair.split('=');
            QObject *control = page()->findChild<QObject *>(parts.at(0));
            QVERIFY2(control, qPrintable(parts.at(0)));
            // The name is put on both sides so that a failure tells which control differs, such as
            // "nameField=V" against "nameField=VE".
            QCOMPARE(parts.at(0) + "=" + stateOf(control), pair);
        }

        QQuickItem *delegate = nullptr;
        QObject *view = leftMenu()->property("defaultView").value<QObject *>();
        // The inner parentheses hold an assignment that is repeated on each try, until the view
        // has built its current row.
        QTRY_VERIFY((delegate = view->property("currentItem").value<QQuickItem *>()));
        QCOMPARE(delegate->objectName(), QString("deviceRow"));
        const QMap<QString, const char *> flags{
            {"editable", "isEditable"}, {"italic", "italic"}, {"ejectable", "isEjectable"}};
        for (const QString &entry : listRules.split(' ', Qt::SkipEmptyParts)) {
            const QStringList parts = entry.split('=');
            if (flags.contains(parts.at(0))) {
                // A flag without a value counts as true: "italic" expects true and "italic=0"
                // expects false.
                const bool expected = parts.size() == 1 || parts.at(1) != "0";
                QCOMPARE(parts.at(0) + "=" +
                             QString::number(delegate->property(flags.value(parts.at(0))).toBool()),
                         parts.at(0) + "=" + QString::number(expected));
            } else {
                QObject *item = delegate->findChild<QObject *>(parts.at(0));
                QVERIFY2(item, qPrintable(parts.at(0)));
                // Only visibility is read, so an entry written with VE could not match.
                QCOMPARE(parts.at(0) + "=" + (item->property("visible").toBool() ? "V" : "-"), entry);
            }
        }
        page()->setProperty("advanced", false);
    }

    // Gives the serial number, name and owner markup characters. With its automatic text format,
    // Qt Quick would render such tags as styling; plain text shows them as typed. The owner and
    // serial texts are the ones checked.
    void plainTextNames()
    {
        m_list->removeRows(0, m_list->rowCount());
        auto record = KyZidurPtr::create(KyDevice::Type_KyZidurS);
        record->setSerialNumber(QStringLiteral("<b>SN</b>"));
        record->setName(QStringLiteral("<i>x</i>"));
        record->setOwnerId(Me);
        record->setOwner(QStringLiteral("<u>me</u>"));
        record->setPlugged(true);
        bool isNew = false;
        m_list->addDevice(record, &isNew);
        QTRY_VERIFY(!page()->property("noDevice").toBool());
        for (const char *name : {"ownerText", "serialText"})
            QCOMPARE(page()->findChild<QObject *>(name)->property("textFormat").toInt(), int(Qt::PlainText));
    }
};

// Supplies main() with the application object. The moc include after it is needed because the
// Q_OBJECT class is declared in this source file.
QTEST_MAIN(TestDevicePages)
#include "tst_devicepages.moc"
