// The window's layout as a new user sees it, at the window's smallest size and at 1600 x 1000, in
// the language KY_TEST_LOCALE names (English without it; CTest runs both): the real main window
// over the shell's stand-ins (and the real instrument list), its texts in their frames, grids in
// their rows, names clear of the header. Geometry, not pixels: what each check reads is the
// items' rectangles in the window.
#include "../support/StandInWindow.h"
#include "../support/WindowDriver.h"
#include "DeviceListModel.h"
#include "KyDeviceObject.h"
#include "KyInstrumentInfo.h"
#include "KySoundObject.h"
#include "KyZidur.h"
#include "ModalWindow.h"
#include "ModalsHandler.h"
#include "UiDoubles.h"

#include <QApplication>
#include <QJsonDocument>
#include <QLabel>
#include <QPainter>
#include <QQmlContext>
#include <QQuickItem>
#include <QQuickWindow>
#include <QRegularExpression>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextLayout>
#include <QtTest>

#include <memory>

namespace {

constexpr int Me = 42;

// The local test service's drawn world: two islands with their names where it places them, and a
// style whose va-reze waits for another.
const QByteArray kWorld = R"J({
  "worlds": [
    {"id": 1, "border": {"x": 120, "y": 150, "width": 760, "height": 800},
     "name": {"text": {"en_US": "North", "fr_FR": "Nord"}, "x": 420, "y": 190}},
    {"id": 2, "border": {"x": 1040, "y": 150, "width": 760, "height": 800},
     "name": {"text": {"en_US": "South", "fr_FR": "Sud"}, "x": 1290, "y": 190}}
  ],
  "styles": [
    {"id": 21, "hasIcon": false, "color": "#F15BB5", "x": 1250, "y": 440,
     "styleName": {"en_US": "Jazz", "fr_FR": "Jazz"}, "available": {"en_US": true, "fr_FR": true},
     "kygames": {"en_US": [101], "fr_FR": [101]}}
  ],
  "games": [
    {"id": 101, "gamesId": [101], "name": "Blue notes", "maxStars": 3, "dependsOn": [103]},
    {"id": 103, "gamesId": [103], "name": "Walking bass", "maxStars": 3}
  ],
  "roads": [],
  "other": {"detailedMapItems": []}
})J";

// The ze-vorod manager as far as the page asks it: the category names of each type, as the real
// manager gives them, and the rows of an instrument's list.
class CategorySoundManager : public FakeSoundManager
{
    Q_OBJECT
public:
    CategorySoundManager(QObject *rows, QObject *parent)
        : FakeSoundManager(parent)
        , m_rows(rows)
    {}
    Q_INVOKABLE QObject *getDeviceSoundProxyModelForQML(const QString &) const { return m_rows; }
    Q_INVOKABLE QStringList getCategoryNamesFromTypeForQML(int type) const
    {
        QStringList names;
        for (const QString &category : KyInstrumentInfo::getCategoriesFromType(type))
            names << KySoundObject::categoryDisplayName(category);
        return names;
    }

private:
    QObject *m_rows;
};

QRectF rectOf(QQuickItem *item)
{
    return item->mapRectToScene(QRectF(0, 0, item->width(), item->height()));
}

QString describe(const QRectF &rect)
{
    return QStringLiteral("(%1,%2 %3x%4)").arg(rect.x()).arg(rect.y()).arg(rect.width()).arg(rect.height());
}

QString read(const QString &text)
{
    return QString(text).remove(QChar(0x2060)).remove(QChar::LineSeparator).trimmed();
}

// The lines of a Text item as its layout breaks them: a rich text is laid out by a text document
// as the item lays it out (its font, its width, word wrapping, no margin).
QStringList laidOutLines(QQuickItem *text, qreal *height)
{
    QTextDocument document;
    document.setDocumentMargin(0);
    document.setDefaultFont(text->property("font").value<QFont>());
    QTextOption option = document.defaultTextOption();
    option.setWrapMode(QTextOption::WordWrap);
    document.setDefaultTextOption(option);
    if (text->property("textFormat").toInt() == Qt::RichText)
        document.setHtml(text->property("text").toString());
    else
        document.setPlainText(text->property("text").toString());
    document.setTextWidth(text->width());
    *height = document.size().height();
    QStringList lines;
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
        QTextLayout *layout = block.layout();
        for (int i = 0; i < layout->lineCount(); ++i) {
            const QTextLine line = layout->lineAt(i);
            lines << read(block.text().mid(line.textStart(), line.textLength()));
        }
    }
    return lines;
}

} // namespace

class TestWindowLayout : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void cleanup();
    void settingsSwitches_data();
    void settingsSwitches();
    void deviceInformations_data();
    void deviceInformations();
    void soundColumns_data();
    void soundColumns();
    void modalLineBreaks_data();
    void modalLineBreaks();
    void worldLabels_data();
    void worldLabels();
    void lockedStyleText_data();
    void lockedStyleText();
    void navigationTooltips_data();
    void navigationTooltips();
    void oneUnderlineNoStaleTip();

private:
    QQuickWindow *window() const { return m_main.window(); }
    // The table's window sizes: each case's tag starts with its size.
    static void addRows(const std::function<void(const QByteArray &)> &addRow,
                        const QStringList &sizes = {QStringLiteral("smallest"), QStringLiteral("1600x1000")});
    void applySize();
    void fillSounds();
    void showPage(const QString &button, int section = -1);
    // The window has drawn a frame since: what changed is laid out.
    bool settled();
    QQuickItem *shownNamed(const QString &name, QQuickItem *under = nullptr) const;
    QList<QQuickItem *> allShownNamed(const QString &name) const;
    void screenshot(const QString &name);

    StandInWindow m_main;
    UiDoubles *m_doubles = nullptr;
    std::unique_ptr<DeviceListModel> m_devices;
    CategorySoundManager *m_soundManager = nullptr;
    QString m_locale = QStringLiteral("en_US");
};

void TestWindowLayout::initTestCase()
{
    // The language as a user who chose it sees the window: the program's and Qt's translations.
    m_locale = StandInWindow::testLocale();
    const QString prepared = m_main.prepare(m_locale);
    QVERIFY2(prepared.isEmpty(), qPrintable(prepared));
    m_doubles = m_main.doubles();
    m_doubles->profileManager->profile()->setGuid(QString::number(Me));
    m_doubles->mainManager->setDevMode(true);
    m_soundManager = new CategorySoundManager(m_doubles->sounds, m_doubles);
    m_devices = std::make_unique<DeviceListModel>();
    m_devices->setCurrentUserIdProvider([] { return Me; });

    m_doubles->soundDefaultLists->appendRow({{"displayString", QStringLiteral("All")}, {"type", 2}});
    m_doubles->soundDefaultLists->appendRow({{"displayString", QStringLiteral("My ri-diror O")},
                                             {"type", 4},
                                             {"deviceType", 3},
                                             {"deviceConnected", true}});
    m_doubles->worldManager->setWorldMap(QJsonDocument::fromJson(kWorld).toVariant());
    // Each island as a new player finds the service's: six va-rezes to play, none finished.
    m_doubles->worldManager->setNewInEachWorld(6);
    m_doubles->worldManager->setMaxStarsInEachWorld(18);

    const QString shown = m_main.show(StandInWindow::Shown::Exposed, [this](QQmlContext *context) {
        context->setContextProperty(QStringLiteral("SoundManager"), m_soundManager);
        context->setContextProperty(QStringLiteral("DeviceListModel"), m_devices.get());
        context->setContextProperty(QStringLiteral("KYZIDUR_NAME_SIZE"), 16);
    });
    QVERIFY2(shown.isEmpty(), qPrintable(shown));
    fillSounds();
}

void TestWindowLayout::cleanupTestCase()
{
    m_main.close();
    m_doubles = nullptr;
    m_soundManager = nullptr;
    m_devices.reset();
}

void TestWindowLayout::addRows(const std::function<void(const QByteArray &)> &addRow,
                               const QStringList &sizes)
{
    for (const QString &size : sizes)
        addRow(size.toLatin1());
}

// Reads the case's size from its tag and gives the window that size.
void TestWindowLayout::applySize()
{
    const QString tag = QString::fromLatin1(QTest::currentDataTag());
    const QStringList sizeText = tag.section(QLatin1String(", "), 0, 0).split(QLatin1Char('x'));
    const QSize size =
        sizeText.size() == 2 ? QSize(sizeText[0].toInt(), sizeText[1].toInt()) : window()->minimumSize();
    QVERIFY(WindowDriver::resizeTo(window(), size, 20000));
    QVERIFY(settled());
}

// One ze-vorod of each type and of each category, named as the library's row objects name them
// in the language shown.
void TestWindowLayout::fillSounds()
{
    m_doubles->sounds->clearRows();
    QStringList types;
    QStringList categories;
    for (int type = -1; type <= 3; ++type) {
        KyModelDisplayData data;
        data.otherData().set(KyModelDisplayData::OtherData::InstrType, type);
        if (type >= 0)
            types << KySoundObject(data, nullptr).instrTypeStr();
        for (const QString &category : KyInstrumentInfo::getCategoriesFromType(type)) {
            data.otherData().setCategory(category);
            categories << KySoundObject(data, nullptr).categoryStr();
        }
    }
    QVERIFY(categories.size() > 20);
    for (int i = 0; i < qMax(types.size(), categories.size()); ++i)
        m_doubles->sounds->appendRow({{"displayString", QStringLiteral("Sound %1").arg(i + 1)},
                                      {"hasData", true},
                                      {"instrTypeStr", types.value(i % types.size())},
                                      {"categoryStr", categories.value(i % categories.size())}});
}

bool TestWindowLayout::settled()
{
    for (int frame = 0; frame < 2; ++frame) {
        QSignalSpy drawn(window(), &QQuickWindow::frameSwapped);
        window()->update();
        if (!drawn.wait(20000))
            return false;
    }
    return true;
}

void TestWindowLayout::showPage(const QString &button, int section)
{
    QVERIFY2(WindowDriver::showPage(window(), button, section), qPrintable(button));
    QVERIFY(settled());
}

QQuickItem *TestWindowLayout::shownNamed(const QString &name, QQuickItem *under) const
{
    return WindowDriver::findFirst(under ? under : window()->contentItem(), [&](QQuickItem *item) {
        return item->objectName() == name && WindowDriver::shown(item);
    });
}

QList<QQuickItem *> TestWindowLayout::allShownNamed(const QString &name) const
{
    return WindowDriver::findAll(window(), [&](QQuickItem *item) { return item->objectName() == name; });
}

// Pictures for a person to look at, taken when KY_LAYOUT_SCREENSHOTS names a folder.
void TestWindowLayout::screenshot(const QString &name)
{
    QString file =
        name + QLatin1Char('_') + m_locale + QLatin1Char('_') + QString::fromLatin1(QTest::currentDataTag());
    file.replace(QLatin1String(", "), QLatin1String("_")).replace(QLatin1Char(' '), QLatin1Char('_'));
    QVERIFY(
        WindowDriver::saveForViewing(window(), "KY_LAYOUT_SCREENSHOTS", file + QStringLiteral(".png"), 300));
}

void TestWindowLayout::settingsSwitches_data()
{
    QTest::addColumn<QString>("size");
    addRows([](const QByteArray &tag) { QTest::newRow(tag.constData()) << QString::fromLatin1(tag); });
}

// Every switch of the settings, on and off: its word lies inside the groove, clear of its edge
// and of the handle.
void TestWindowLayout::settingsSwitches()
{
    applySize();
    int seen = 0;
    for (int section = 0; section <= 4; ++section) {
        showPage(QStringLiteral("settingsButton"), section);
        if (section == 0)
            screenshot(QStringLiteral("settings"));
        const QList<QQuickItem *> grooves = allShownNamed(QStringLiteral("switchGroove"));
        for (QQuickItem *groove : grooves) {
            QQuickItem *control = groove;
            while (control && !control->property("checked").isValid())
                control = control->parentItem();
            QVERIFY(control);
            for (int flip = 0; flip < 2; ++flip) {
                // The handle slides to its end of the groove: where it comes to rest.
                QQuickItem *handle = shownNamed(QStringLiteral("switchHandle"), control);
                QQuickItem *word = shownNamed(QStringLiteral("switchText"), groove);
                QVERIFY(handle && word);
                const QRectF g = rectOf(groove);
                const QRectF h(control->property("checked").toBool() ? g.right() - handle->width() : g.left(),
                               g.top(), handle->width(), g.height());
                const QRectF w = rectOf(word);
                const QString where =
                    QStringLiteral("\"%1\" %2 in groove %3, handle %4")
                        .arg(word->property("text").toString(), describe(w), describe(g), describe(h));
                // The margin the words are given at the edge.
                const qreal margin = 3;
                QVERIFY2(w.left() >= g.left() + margin && w.right() <= g.right() - margin, qPrintable(where));
                QVERIFY2(w.top() >= g.top() && w.bottom() <= g.bottom(), qPrintable(where));
                QVERIFY2(w.right() <= h.left() - margin || w.left() >= h.right() + margin, qPrintable(where));
                ++seen;
                // The other state, as the setting it shows gives it.
                const bool was = control->property("checked").toBool();
                control->setProperty("checked", !was);
                QTRY_COMPARE_WITH_TIMEOUT(control->property("checked").toBool(), !was, 20000);
                QVERIFY(settled());
                if (section == 0 && flip == 0 && seen == 1)
                    screenshot(QStringLiteral("settings_on"));
            }
        }
    }
    QVERIFY(seen >= 8);
}

void TestWindowLayout::deviceInformations_data()
{
    QTest::addColumn<bool>("owned");
    QTest::addColumn<bool>("advanced");
    addRows([](const QByteArray &tag) {
        QTest::newRow((tag + ", owned, basic").constData()) << true << false;
        QTest::newRow((tag + ", owned, advanced").constData()) << true << true;
        QTest::newRow((tag + ", not associated, basic").constData()) << false << false;
        QTest::newRow((tag + ", not associated, advanced").constData()) << false << true;
    });
}

// The "Informations" grid: each label and its value on one row, the values right of the
// labels, the rows one under the other.
void TestWindowLayout::deviceInformations()
{
    QFETCH(bool, owned);
    QFETCH(bool, advanced);
    applySize();
    showPage(QStringLiteral("deviceButton"));
    m_devices->removeRows(0, m_devices->rowCount());
    auto record = KyZidurPtr::create(KyDevice::Type_KyZidurS);
    record->setSerialNumber(QStringLiteral("SN0042"));
    record->setName(QStringLiteral("Kiki"));
    record->setOwnerId(owned ? Me : 0);
    record->setOwner(owned ? QStringLiteral("Camille") : QString());
    record->setPlugged(true);
    record->setConnected(true);
    bool isNew = false;
    m_devices->addDevice(record, &isNew);
    auto *page = window()->findChild<QQuickItem *>(QStringLiteral("devicePage"));
    QVERIFY(page);
    QTRY_VERIFY_WITH_TIMEOUT(!page->property("noDevice").toBool(), 20000);
    // The toggle at the page's foot, as a user leaves it.
    page->setProperty("advanced", advanced);
    QVERIFY(settled());
    screenshot(QStringLiteral("device"));

    QList<QPair<QString, QString>> rows{{"nameLabel", "nameField"}, {"ownerLabel", "ownerText"}};
    if (advanced)
        rows << qMakePair(QStringLiteral("serialLabel"), QStringLiteral("serialText"));
    rows << qMakePair(QStringLiteral("versionLabel"), QStringLiteral("versionText"));
    QRectF above;
    qreal labelsRight = -1;
    for (const auto &row : qAsConst(rows)) {
        QQuickItem *label = shownNamed(row.first, page);
        QQuickItem *value = shownNamed(row.second, page);
        QVERIFY2(label && value, qPrintable(row.first));
        const QRectF l = rectOf(label);
        const QRectF v = rectOf(value);
        const QString where =
            QStringLiteral("%1 %2, %3 %4").arg(row.first, describe(l), row.second, describe(v));
        QVERIFY2(qAbs(l.center().y() - v.center().y()) <= 1, qPrintable(where));
        QVERIFY2(v.left() >= l.right() + 5, qPrintable(where));
        if (labelsRight >= 0)
            QVERIFY2(qAbs(l.right() - labelsRight) <= 1,
                     qPrintable(where + QStringLiteral(": labels not aligned")));
        labelsRight = l.right();
        QVERIFY2(above.isNull() || l.top() >= above.bottom(),
                 qPrintable(where + " under " + describe(above)));
        above = l.united(v);
    }
}

void TestWindowLayout::soundColumns_data()
{
    QTest::addColumn<int>("list");
    addRows([](const QByteArray &tag) {
        QTest::newRow((tag + ", library").constData()) << 0;
        // The instrument's keyboards take their room beside the list: at the smallest window
        // they leave it narrower than its columns together.
        QTest::newRow((tag + ", instrument").constData()) << 1;
    });
}

// The ze-vorod list: every type and category name shows whole in its column, the headers too,
// and each column ends inside the list, once the list is scrolled sideways to it (with the
// wheel, as a touchpad scrolls) where the list is narrower than its columns.
void TestWindowLayout::soundColumns()
{
    QFETCH(int, list);
    applySize();
    showPage(QStringLiteral("soundButton"), list);
    QQuickItem *rowsView = nullptr;
    QTRY_VERIFY_WITH_TIMEOUT(
        (rowsView = WindowDriver::findLast(
             window(),
             [](QQuickItem *item) {
                 return QByteArray(item->metaObject()->className()).startsWith("QQuickListView") &&
                        item->property("usable").isValid() && WindowDriver::shown(item);
             })) != nullptr,
        20000);
    screenshot(QStringLiteral("sounds"));
    QStringList cut;
    const int rows = m_doubles->sounds->rowCount();
    QSet<QString> checked;
    for (int first = 0; first < rows; first += 5) {
        QMetaObject::invokeMethod(rowsView, "positionViewAtIndex", Q_ARG(int, first), Q_ARG(int, 1));
        QVERIFY(settled());
        for (const char *cell : {"cell_instrTypeStr", "cell_categoryStr"}) {
            for (QQuickItem *label : allShownNamed(QLatin1String(cell))) {
                const QString text = label->property("text").toString();
                if (text.isEmpty() || checked.contains(cell + text))
                    continue;
                checked << cell + text;
                if (label->property("truncated").toBool())
                    cut << QStringLiteral("%1 \"%2\": %3 wide, needs %4")
                               .arg(QLatin1String(cell), text)
                               .arg(label->width())
                               .arg(label->implicitWidth());
            }
        }
    }
    QVERIFY2(cut.isEmpty(), qPrintable(cut.join(QLatin1Char('\n'))));
    QVERIFY(checked.size() > 25);

    // The headers show whole and end inside the list's row, scrolled to.
    QMetaObject::invokeMethod(rowsView, "positionViewAtIndex", Q_ARG(int, 0), Q_ARG(int, 1));
    const QList<QQuickItem *> headers = allShownNamed(QStringLiteral("columnHeader"));
    QVERIFY(headers.size() >= 4);
    const QRectF listRect = rectOf(rowsView);
    const QPoint overList = listRect.center().toPoint();
    for (QQuickItem *header : headers) {
        QQuickItem *title = shownNamed(QStringLiteral("columnTitle"), header);
        QVERIFY(title);
        const QString name = title->property("text").toString();
        for (int turn = 0; turn < 40 && rectOf(header).right() > listRect.right() + 1; ++turn) {
            const qreal before = rowsView->property("contentX").toReal();
            QWheelEvent wheel(overList, window()->mapToGlobal(overList), QPoint(), QPoint(-120, 0),
                              Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
            QCoreApplication::sendEvent(window(), &wheel);
            QVERIFY(settled());
            if (rowsView->property("contentX").toReal() == before)
                break;
        }
        QVERIFY2(!title->property("truncated").toBool(), qPrintable(name));
        QVERIFY2(rectOf(header).right() <= listRect.right() + 1 &&
                     rectOf(header).left() >= listRect.left() - 1,
                 qPrintable(QStringLiteral("%1 %2 out of the list %3")
                                .arg(name, describe(rectOf(header)), describe(listRect))));
    }
    if (list == 1)
        screenshot(QStringLiteral("sounds_scrolled"));
    // Back at the start, for the next case.
    rowsView->setProperty("contentX", 0);
}

void TestWindowLayout::modalLineBreaks_data()
{
    QTest::addColumn<QString>("context");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("body");
    addRows([](const QByteArray &tag) {
        // Two of the program's own modals, built with its texts as their code builds them.
        QTest::newRow((tag + ", association summary").constData())
            << "RegisterDeviceHandler"
            << "Thank you!"
            << "The informations you provided will now be loaded on the di-radud. After that, you will find "
               "all the informations about your instrument in the di-radud menu.\nYou can now use your "
               "di-radud with di-zorurev. Enjoy!";
        QTest::newRow((tag + ", welcome").constData())
            << "MainManager"
            << "Welcome to di-zorurev!"
            << "This software is the link between your velto devices and the ky-community.\n\nFirst, please "
               "create your account.";
    });
}

// A dialog's body shows each line the program wrote on a line of its own.
void TestWindowLayout::modalLineBreaks()
{
    QFETCH(QString, context);
    QFETCH(QString, title);
    QFETCH(QString, body);
    applySize();
    showPage(QStringLiteral("soundButton"));
    const QByteArray contextName = context.toLatin1();
    const QString text = QCoreApplication::translate(contextName, body.toUtf8());
    QCOMPARE(text != body, m_locale != QLatin1String("en_US"));
    ModalWindow *modal = ModalsHandler::getInstance()->registerNewModal(ModalWindow::Modal_Simple);
    modal->setIconType(ModalWindow::Modal_KyZidur);
    modal->setTitle(QCoreApplication::translate(contextName, title.toUtf8()));
    modal->setBodyData(
        {{QStringLiteral("text"), text}, {QStringLiteral("textAlign"), QStringLiteral("left")}});
    modal->setButtons({QCoreApplication::translate(contextName, "Done")});
    modal->setDeleteAfterClose(true);
    modal->open();
    QQuickItem *label = nullptr;
    QTRY_VERIFY_WITH_TIMEOUT((label = shownNamed(QStringLiteral("modalBody"))) != nullptr, 20000);
    QTRY_COMPARE_WITH_TIMEOUT(ModalsHandler::getInstance()->openedModals().size(), 1, 20000);
    QVERIFY(settled());
    screenshot(QStringLiteral("modal"));

    qreal height = 0;
    const QStringList lines = laidOutLines(label, &height);
    // Laid out as the label lays it out.
    QVERIFY2(qAbs(height - label->property("contentHeight").toReal()) <= 1,
             qPrintable(QStringLiteral("%1 high, the label %2")
                            .arg(height)
                            .arg(label->property("contentHeight").toReal())));
    for (const QString &paragraph : text.split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
        const bool starts = std::any_of(lines.cbegin(), lines.cend(), [&](const QString &line) {
            return !line.isEmpty() && (paragraph.startsWith(line) || line.startsWith(paragraph));
        });
        QVERIFY2(starts, qPrintable(QStringLiteral("\"%1\" does not start a line of:\n%2")
                                        .arg(paragraph, lines.join(QLatin1Char('\n')))));
    }
}

// A case's dialog goes with it, whatever the case found.
void TestWindowLayout::cleanup()
{
    QVERIFY(m_main.closeDialogs(20000));
}

void TestWindowLayout::worldLabels_data()
{
    QTest::addColumn<QString>("size");
    addRows([](const QByteArray &tag) { QTest::newRow(tag.constData()) << QString::fromLatin1(tag); },
            {QStringLiteral("smallest"), QStringLiteral("1440x900"), QStringLiteral("1600x1000")});
}

// The general view of the va-reze map: each world's name and its stars lie in the window, clear
// of the header and of the help button; its badge of new va-rezes is clear of its stars.
void TestWindowLayout::worldLabels()
{
    applySize();
    showPage(QStringLiteral("worldButton"));
    QList<QQuickItem *> names;
    QTRY_COMPARE_WITH_TIMEOUT((names = allShownNamed(QStringLiteral("worldName"))).size(), 2, 20000);
    QVERIFY(settled());
    screenshot(QStringLiteral("world"));
    QList<QPair<QString, QRectF>> over;
    for (const char *name : {"headerBand", "headerStrip", "headerCentre", "headerTabs", "helpButton"}) {
        QQuickItem *item = shownNamed(QLatin1String(name));
        QVERIFY2(item, name);
        over << qMakePair(QString::fromLatin1(name), rectOf(item));
    }
    const QRectF inside(QPointF(0, 0), window()->size());
    QList<QQuickItem *> labels = names + allShownNamed(QStringLiteral("worldStars"));
    QCOMPARE(labels.size(), 4);
    for (QQuickItem *label : qAsConst(labels)) {
        const QRectF r = rectOf(label);
        const QString what =
            label->objectName() + QLatin1Char(' ') +
            (label->property("text").isValid() ? label->property("text").toString() : QString()) +
            describe(r);
        QVERIFY2(inside.contains(r), qPrintable(what + QStringLiteral(" not in the window")));
        for (const auto &item : qAsConst(over))
            QVERIFY2(!item.second.intersects(r),
                     qPrintable(what + QStringLiteral(" under ") + item.first + describe(item.second)));
    }
    // The red disc on each name.
    QList<QQuickItem *> badges;
    for (QQuickItem *name : qAsConst(names)) {
        QQuickItem *badge = WindowDriver::findFirst(name, [name](QQuickItem *item) {
            return item != name && item->property("color").value<QColor>() == QColor(Qt::red);
        });
        if (badge && WindowDriver::shown(badge))
            badges << badge;
    }
    QCOMPARE(badges.size(), 2);
    for (QQuickItem *badge : badges) {
        const QRectF b = rectOf(badge);
        QVERIFY2(inside.contains(b),
                 qPrintable(QStringLiteral("badge %1 not in the window").arg(describe(b))));
        for (QQuickItem *stars : allShownNamed(QStringLiteral("worldStars")))
            QVERIFY2(
                !rectOf(stars).intersects(b),
                qPrintable(
                    QStringLiteral("badge %1 under the stars %2").arg(describe(b), describe(rectOf(stars)))));
    }
}

void TestWindowLayout::lockedStyleText_data()
{
    QTest::addColumn<QString>("size");
    addRows([](const QByteArray &tag) { QTest::newRow(tag.constData()) << QString::fromLatin1(tag); });
}

// A locked va-reze names the va-rezes to finish first: no product word is cut at its hyphen at
// a line's end.
void TestWindowLayout::lockedStyleText()
{
    applySize();
    showPage(QStringLiteral("worldButton"));
    auto *map = window()->findChild<QQuickItem *>(QStringLiteral("worldMapTab"));
    QVERIFY(map);
    // Zoomed in on the style, as a click on its world leaves the map.
    map->setProperty("clickedPointOnZoom", QPointF(1265, 455));
    map->setProperty("zoomed", true);
    QQuickItem *icon = nullptr;
    QTRY_VERIFY_WITH_TIMEOUT(
        (icon = WindowDriver::findLast(
             window(),
             [](QQuickItem *item) {
                 return QByteArray(item->metaObject()->className()).startsWith("GameIcon") &&
                        item->property("styleId").toInt() == 21 && WindowDriver::shown(item);
             })) != nullptr,
        20000);
    // At rest, the tab placed on the style, before the click.
    QVERIFY(settled());
    WindowDriver::click(window(), icon);
    QQuickItem *modal = nullptr;
    QTRY_VERIFY_WITH_TIMEOUT((modal = shownNamed(QStringLiteral("mapStyleModal"))) && modal->opacity() >= 1.0,
                             20000);
    QQuickItem *text = shownNamed(QStringLiteral("lockText"), modal);
    QVERIFY(text);
    screenshot(QStringLiteral("locked_style"));

    qreal height = 0;
    const QStringList lines = laidOutLines(text, &height);
    QVERIFY2(qAbs(height - text->property("contentHeight").toReal()) <= 1,
             qPrintable(QStringLiteral("%1 high, the label %2")
                            .arg(height)
                            .arg(text->property("contentHeight").toReal())));
    QVERIFY(lines.size() > 2);
    // The sentence's hyphenated words ("va-reze", "va-rezes"): none ends a line at its hyphen.
    const QString sentence = QCoreApplication::translate(
        "GameDetails",
        "This va-reze is currently locked. You have to finish the following va-rezes to unlock it : %1");
    QStringList starts;
    QRegularExpressionMatchIterator words =
        QRegularExpression(QStringLiteral("(\\w+-)\\w")).globalMatch(sentence);
    while (words.hasNext())
        starts << words.next().captured(1);
    QVERIFY(starts.contains(QStringLiteral("va-")));
    for (const QString &line : lines) {
        const QString last = line.section(QLatin1Char(' '), -1);
        QVERIFY2(!starts.contains(last),
                 qPrintable(QStringLiteral("a word cut at its hyphen:\n") + lines.join(QLatin1Char('\n'))));
    }

    QVERIFY(WindowDriver::clickText(window(), QStringLiteral("closeStyleModal")));
    QTRY_VERIFY_WITH_TIMEOUT(!WindowDriver::shown(modal), 20000);
    map->setProperty("zoomed", false);
}

void TestWindowLayout::navigationTooltips_data()
{
    QTest::addColumn<QString>("where");
    addRows([](const QByteArray &tag) {
        QTest::newRow((tag + ", on the icon").constData()) << QStringLiteral("icon");
        QTest::newRow((tag + ", on the name").constData()) << QStringLiteral("name");
    });
}

// The pointer resting on an entry of the navigation bar, on its icon or on its name: the tip that
// repeats the name shows clear of that name.
void TestWindowLayout::navigationTooltips()
{
    QFETCH(QString, where);
    applySize();
    showPage(QStringLiteral("soundButton"));
    QObject *menu = window()->property("navigationMenu").value<QObject *>();
    QVERIFY(menu);
    const QPoint away(window()->width() / 2, window()->height() - 5);
    for (const char *name : {"deviceButton", "soundButton", "musicButton", "settingsButton", "profileButton",
                             "communityButton", "worldButton"}) {
        auto *button = menu->property(name).value<QQuickItem *>();
        QVERIFY2(button, name);
        const QString text = button->property("menuName").toString();
        QQuickItem *label = WindowDriver::findFirst(button, [&](QQuickItem *item) {
            return QByteArray(item->metaObject()->className()).startsWith("KyLabel") &&
                   item->property("text").toString() == text;
        });
        QVERIFY2(label, name);
        const QRectF nameRect = rectOf(label);
        const QPointF rest =
            where == QLatin1String("name")
                ? nameRect.center()
                : QPointF(nameRect.center().x(), (rectOf(button).top() + nameRect.top()) / 2);
        QTest::mouseMove(window(), away);
        QTRY_VERIFY_WITH_TIMEOUT(!WindowDriver::shownTip(), 5000);
        QTest::mouseMove(window(), rest.toPoint());
        QLabel *tip = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT((tip = WindowDriver::shownTip()) && tip->text() == text, 10000);
        const QRect onScreen(window()->mapToGlobal(nameRect.topLeft().toPoint()), nameRect.size().toSize());
        QVERIFY2(!tip->geometry().intersects(onScreen),
                 qPrintable(QStringLiteral("the tip \"%1\" at (%2,%3 %4x%5) over its name at %6")
                                .arg(text)
                                .arg(tip->x())
                                .arg(tip->y())
                                .arg(tip->width())
                                .arg(tip->height())
                                .arg(describe(QRectF(onScreen)))));
        // The window as seen with the tip over it, for a person to look at.
        const QString folder = qEnvironmentVariable("KY_LAYOUT_SCREENSHOTS");
        if (qstrcmp(name, "profileButton") == 0 && !folder.isEmpty()) {
            QImage seen = window()->grabWindow();
            QPainter painter(&seen);
            painter.drawPixmap(window()->mapFromGlobal(tip->pos()), tip->grab());
            painter.end();
            QString file = QStringLiteral("navigation_tooltip_%1_%2.png")
                               .arg(m_locale, QString::fromLatin1(QTest::currentDataTag()));
            file.replace(QLatin1String(", "), QLatin1String("_")).replace(QLatin1Char(' '), QLatin1Char('_'));
            QVERIFY(seen.save(folder + QLatin1Char('/') + file));
        }
    }
    QTest::mouseMove(window(), away);
    QTRY_VERIFY_WITH_TIMEOUT(!WindowDriver::shownTip(), 5000);
}

// Pages visited one after the other with the pointer, resting on each entry long enough for its
// tip: once the pointer left the bar, only the page shown is underlined and no tip is left over.
void TestWindowLayout::oneUnderlineNoStaleTip()
{
    QObject *menu = window()->property("navigationMenu").value<QObject *>();
    QVERIFY(menu);
    const QStringList names{QStringLiteral("deviceButton"),  QStringLiteral("soundButton"),
                            QStringLiteral("musicButton"),   QStringLiteral("settingsButton"),
                            QStringLiteral("profileButton"), QStringLiteral("communityButton")};
    const auto underlined = [&]() {
        QStringList found;
        for (const QString &name : names) {
            auto *button = menu->property(name.toLatin1().constData()).value<QQuickItem *>();
            QQuickItem *line = WindowDriver::findFirst(button, [](QQuickItem *item) {
                return item->objectName() == QLatin1String("menuUnderline");
            });
            if (!line)
                return QStringList{QStringLiteral("no underline in ") + name};
            if (line->isVisible() && line->property("color").value<QColor>().alpha() > 0)
                found << name;
        }
        return found;
    };
    const QPoint away(window()->width() / 2, window()->height() - 5);
    QTest::mouseMove(window(), away);
    for (const QString &name : {QStringLiteral("deviceButton"), QStringLiteral("soundButton"),
                                QStringLiteral("settingsButton"), QStringLiteral("profileButton"),
                                QStringLiteral("communityButton"), QStringLiteral("soundButton")}) {
        auto *button = menu->property(name.toLatin1().constData()).value<QQuickItem *>();
        QVERIFY2(button, qPrintable(name));
        const QPoint at = WindowDriver::centreOf(button);
        // From the side, as a hand comes, then resting until the tip shows.
        QTest::mouseMove(window(), at - QPoint(30, 0));
        QTest::mouseMove(window(), at);
        QTRY_VERIFY2_WITH_TIMEOUT(WindowDriver::shownTip(), qPrintable(QStringLiteral("the tip of ") + name),
                                  10000);
        QTest::mouseClick(window(), Qt::LeftButton, Qt::NoModifier, at);
        QTRY_COMPARE_WITH_TIMEOUT(menu->property("currentMenu").value<QQuickItem *>(), button, 20000);
        QVERIFY(settled());
        // The page changed under a pointer that has not moved: the tip of the entry pressed goes.
        QTRY_VERIFY2_WITH_TIMEOUT(!WindowDriver::shownTip(),
                                  qPrintable(QStringLiteral("a tip left over after ") + name), 5000);
    }
    QTest::mouseMove(window(), away);
    QVERIFY(settled());
    QTRY_VERIFY2_WITH_TIMEOUT(
        underlined() == QStringList{QStringLiteral("soundButton")},
        qPrintable(QStringLiteral("underlined: ") + underlined().join(QStringLiteral(", "))), 5000);
    QVERIFY(!WindowDriver::shownTip());
}

int main(int argc, char *argv[])
{
    return StandInWindow::runTest<TestWindowLayout>(argc, argv);
}

#include "tst_windowlayout.moc"
