// The preset and sample editors in a real window under Xvfb, tried as a user would with
// mouse events on that window, over a melodic and a percussion ze-vorod file. Each step
// leaves a screenshot in "screenshots" beside the executable.
#include "../support/NullAudioSink.h"
#include "KyFileDialog.h"
#include "KyLayerObject.h"
#include "KyPresetObject.h"
#include "KySampleObject.h"
#include "KySoundEditingTypes.h"
#include "SoundEditingDoubles.h"
#include "UiDoubles.h"

#include <QDir>
#include <QQmlComponent>
#include <QQmlContext>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickView>
#include <QTemporaryDir>
#include <QtTest>

#include <functional>

// Drives a QQuickView that hosts the sound editor with synthesized mouse events, then checks the
// C++ preset and sample objects behind it as well as the QML items. Qt Test runs the slots in
// declaration order, and they share one window, so each slot first sets the root object's "sound"
// property to the object it needs or relies on the one initTestCase set. The helpers find items by
// walking the visual tree, scroll them into sight and click at scene positions. What one slot
// leaves behind, such as a checked button or an edited preset, is still there in the next.
class TestSoundEditorFlow : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void presetEditor();
    void marksOnPercussion();
    void sampleEditor();
    void cleanupTestCase();

private:
    QQuickItem *find(const char *name) const;
    QQuickItem *findWith(const char *property, const QVariant &value) const;
    QQuickItem *keyItem(QQuickItem *keyboard, int keyId) const;
    // A negative x in `at` stands for the centre of the item; otherwise `at` is in the item's own
    // coordinates.
    void click(QQuickItem *item, Qt::MouseButton button = Qt::LeftButton, QPointF at = QPointF(-1, -1));
    void scrollIntoView(QQuickItem *scrollView, QQuickItem *item);
    void shot(const QString &name);

    NullAudioSink m_sink;
    QTemporaryDir m_fixtures;
    QTemporaryDir m_exports;
    // Belongs to m_view, which creates it, so it is gone once the view is deleted.
    QQmlEngine *m_engine = nullptr;
    QQuickView *m_view = nullptr;
    KySoundObjectDouble *m_melodic = nullptr;
    KySoundObjectDouble *m_percu = nullptr;
    SoundManagerDouble *m_manager = nullptr;
    QString m_shots;
};

void TestSoundEditorFlow::initTestCase()
{
    QString why;
    QVERIFY2(m_sink.start(&why), qPrintable(why));
    registerUiTestTypes();
    registerSoundEditingTypes();
    registerSoundEditingDoubles();
    QProcess python;
    python.start(QStringLiteral("/usr/bin/python3"),
                 {QStringLiteral(KY_SOURCE_DIR "/tests/formats/sound/make_fixtures.py"), m_fixtures.path()});
    // The script has to end with code 0 before the loads below, since it writes the .bin files
    // they read.
    QVERIFY(python.waitForFinished(60000) && python.exitCode() == 0);

    m_shots = QCoreApplication::applicationDirPath() + QStringLiteral("/screenshots");
    QDir().mkpath(m_shots);

    m_view = new QQuickView;
    m_engine = m_view->engine();
    auto *doubles = new UiDoubles(m_engine);
    // Context properties are set before the QML that uses them is created, because bindings
    // evaluated earlier would find the names undefined. The same holds for "mainWindow" below,
    // which has to be there before setSource.
    doubles->publish(m_engine->rootContext());
    m_manager = new SoundManagerDouble(m_engine);
    m_engine->rootContext()->setContextProperty(QStringLiteral("SoundManager"), m_manager);
    m_engine->rootContext()->setContextProperty(QStringLiteral("MAX_REF_NOTE_END_NOTE_INTERVAL"), 43);
    QQmlComponent main(m_engine, QUrl(QStringLiteral("qrc:/MainWindow.qml")));
    QObject *window = main.create();
    QVERIFY2(window, qPrintable(main.errorString()));
    // The object made by create() is the caller's to delete; with the engine as its parent it
    // lives as long as the engine and goes with it.
    window->setParent(m_engine);
    m_engine->rootContext()->setContextProperty(QStringLiteral("mainWindow"), window);

    m_melodic = new KySoundObjectDouble(m_engine);
    QVERIFY(m_melodic->load(m_fixtures.filePath(QStringLiteral("sound_layout0.bin"))));
    m_melodic->setInstrType(0);
    m_percu = new KySoundObjectDouble(m_engine);
    QVERIFY(m_percu->load(m_fixtures.filePath(QStringLiteral("sound_layout1.bin"))));
    m_percu->setInstrType(1);

    m_view->setResizeMode(QQuickView::SizeRootObjectToView);
    m_view->setSource(QUrl(QStringLiteral("qrc:/host/SoundEditorHost.qml")));
    QVERIFY2(m_view->status() == QQuickView::Ready,
             qPrintable(m_view->errors().isEmpty() ? QString() : m_view->errors().first().toString()));
    m_view->rootObject()->setProperty("sound", QVariant::fromValue<QObject *>(m_melodic));
    m_view->resize(1500, 950);
    m_view->show();
    // Mouse events and grabWindow need a window that is really on screen, so no slot starts before
    // it is exposed.
    QVERIFY(QTest::qWaitForWindowExposed(m_view));
}

void TestSoundEditorFlow::cleanupTestCase()
{
    // The script set in sampleEditor refers to that slot's local variables, so it is dropped here,
    // once they are gone.
    KyFileDialog::setSaveScript({});
    delete m_view;
    m_view = nullptr;
    m_sink.stop();
}

namespace {
// Walks the visual tree, which is what the user sees and clicks.
QQuickItem *walk(QQuickItem *item, const std::function<bool(QQuickItem *)> &match)
{
    // Depth first, a parent before its children, so the first match is the outermost one on its
    // branch. A null start gives null, as does a tree without a match.
    if (!item)
        return nullptr;
    if (match(item))
        return item;
    const auto children = item->childItems();
    for (QQuickItem *child : children) {
        if (QQuickItem *found = walk(child, match))
            return found;
    }
    return nullptr;
}
} // namespace

// Returns the first item with that objectName even when it is hidden, which is why callers test
// isVisible() themselves where it matters.
QQuickItem *TestSoundEditorFlow::find(const char *name) const
{
    const QString wanted = QString::fromLatin1(name);
    return walk(m_view->contentItem(), [&](QQuickItem *item) { return item->objectName() == wanted; });
}

// Hidden items are passed over. An item without the property yields an invalid QVariant, which
// does not equal the value sought.
QQuickItem *TestSoundEditorFlow::findWith(const char *property, const QVariant &value) const
{
    return walk(m_view->contentItem(),
                [&](QQuickItem *item) { return item->isVisible() && item->property(property) == value; });
}

// Looks at the direct children of the keyboard only. Children without a "keyData" object, which
// are not keys, give a null pointer and are skipped.
QQuickItem *TestSoundEditorFlow::keyItem(QQuickItem *keyboard, int keyId) const
{
    const auto items = keyboard->childItems();
    for (QQuickItem *item : items) {
        auto *data = item->property("keyData").value<QObject *>();
        if (data && data->property("keyId").toInt() == keyId)
            return item;
    }
    return nullptr;
}

void TestSoundEditorFlow::click(QQuickItem *item, Qt::MouseButton button, QPointF at)
{
    // QVERIFY returns from this helper only: a null item marks the test as failed, but the calling
    // slot runs on.
    QVERIFY(item);
    const QPointF local = at.x() < 0 ? QPointF(item->width() / 2, item->height() / 2) : at;
    // The event is sent to the window, so the point is mapped from the item to the scene. An item
    // 40 wide and 20 high is clicked at its local (20, 10) by default.
    const QPoint p = item->mapToScene(local).toPoint();
    QTest::mouseClick(m_view, button, Qt::NoModifier, p);
    // Lets the event loop run so that handlers and bindings react before the caller looks at the
    // result.
    QTest::qWait(50);
}

// A click lands on a scene position, so an item scrolled out of sight would not receive it. The
// item's top is measured in the flickable's content, which makes the result independent of the
// current scroll position: a top at 300 gives contentY 260, one at 20 gives 0.
void TestSoundEditorFlow::scrollIntoView(QQuickItem *scrollView, QQuickItem *item)
{
    auto *flickable = scrollView->property("flickableItem").value<QQuickItem *>();
    QVERIFY(flickable);
    auto *content = flickable->property("contentItem").value<QQuickItem *>();
    const QPointF inContent = item->mapToItem(content, QPointF(0, 0));
    flickable->setProperty("contentY", qMax(0.0, inContent.y() - 40));
    QTest::qWait(100);
}

void TestSoundEditorFlow::shot(const QString &name)
{
    // Gives the scene time to settle and draw the last change before it is grabbed.
    QTest::qWait(150);
    const QImage image = m_view->grabWindow();
    QVERIFY(!image.isNull());
    QVERIFY(image.save(m_shots + QLatin1Char('/') + name + QStringLiteral(".png")));
}

void TestSoundEditorFlow::presetEditor()
{
    auto *preset = qobject_cast<KyPresetObject *>(m_melodic->presets().value<QObjectList>().at(0));
    QVERIFY(preset);
    shot(QStringLiteral("01-presets"));

    QTRY_VERIFY(find("advancedButton"));
    click(find("advancedButton"));
    QTRY_VERIFY(find("chordsKeyboardItem") && find("chordsKeyboardItem")->isVisible());
    shot(QStringLiteral("02-presets-advanced"));

    // Move the volume slider to its start: the preset's volume follows.
    QQuickItem *volume = findWith("childName", QStringLiteral("volume"));
    QVERIFY(volume);
    // Relies on the order of the visual children: the slider is the second child of the volume
    // item.
    QQuickItem *slider = volume->childItems().at(1);
    const int before = preset->volume();
    // Four pixels from the left edge at mid height, close to the slider's start. The comparison
    // below is strict, so the preset's volume has to begin above what this point gives.
    click(slider, Qt::LeftButton, QPointF(4, slider->height() / 2));
    QTRY_VERIFY(preset->volume() < before);

    // A chord offset by a click on the chords keyboard.
    QQuickItem *chords = find("chordsKeyboardItem");
    scrollIntoView(find("presetScroll"), chords);
    QQuickItem *key = keyItem(chords, 4);
    QVERIFY(key);
    click(key);
    QTRY_VERIFY(preset->multinoteContains(4));
    // Created after key 4 has taken effect, so the spy counts only what the click on key 0 causes.
    // That click must change nothing, and the wait inside click() is the time a stray signal has
    // to show up.
    QSignalSpy chordChanges(preset, &KyPresetObject::multinoteChanged);
    click(keyItem(chords, 0));
    QCOMPARE(chordChanges.count(), 0);
    shot(QStringLiteral("03-presets-chords"));
}

void TestSoundEditorFlow::marksOnPercussion()
{
    m_view->rootObject()->setProperty("sound", QVariant::fromValue<QObject *>(m_percu));
    auto *preset = qobject_cast<KyPresetObject *>(m_percu->presets().value<QObjectList>().at(0));
    QTRY_VERIFY(find("advancedButton"));
    QQuickItem *button = find("advancedButton");
    // The button may still be checked from presetEditor, and a click would then switch the
    // advanced part off again.
    if (!button->property("checked").toBool())
        click(button);
    QTRY_VERIFY(find("marksRightItem") && find("marksRightItem")->isVisible());
    QQuickItem *right = find("marksRightItem");
    scrollIntoView(find("presetScroll"), right);
    // Read before the click, because the expected colour is the one that follows the current
    // colour, whatever the file holds.
    const int before = preset->ledColor(0);
    click(keyItem(right, 0));
    QTRY_COMPARE(preset->ledColor(0), int(KyPresetObject::nextColor(KyPresetObject::LedColor(before))));
    // One click on key 0 has to colour index 58 as well, so both must read the same afterwards.
    QCOMPARE(preset->ledColor(58), preset->ledColor(0));
    shot(QStringLiteral("04-presets-marks-percussion"));
}

void TestSoundEditorFlow::sampleEditor()
{
    m_view->rootObject()->setProperty("sound", QVariant::fromValue<QObject *>(m_melodic));
    m_view->rootObject()->setProperty("tab", 1);
    QTRY_VERIFY(find("sampleEditor") && find("sampleEditor")->isVisible());
    QTRY_VERIFY(find("layerButton0"));
    shot(QStringLiteral("05-samples"));

    // Pick the first layer and its second sample.
    click(find("layerButton0"));
    QQuickItem *list = find("sampleList");
    QVERIFY(list);
    // The rows exist only once the layer's samples have reached the list, so this wait comes
    // before the search for a row.
    QTRY_COMPARE(list->property("count").toInt(), 2);
    auto *layer = qobject_cast<KyLayerObject *>(m_melodic->layers().value<QObjectList>().at(0));
    // The model's counterpart of the row with itemIndex 1 looked up below; the later checks read
    // this object.
    auto *sample = layer->sampleAt(1);
    QQuickItem *row = walk(list, [](QQuickItem *item) {
        return item->property("itemIndex").isValid() && item->property("itemIndex").toInt() == 1;
    });
    QVERIFY(row);
    click(row, Qt::LeftButton, QPointF(60, 15));
    QTRY_COMPARE(list->property("currentIndex").toInt(), 1);

    // Change its range by a click below the reference note.
    QQuickItem *keyboard = find("melodicKeyboard");
    QVERIFY(keyboard);
    QQuickItem *key = keyItem(keyboard, 45);
    QVERIFY(key);
    QQuickItem *scroll = keyboard->parentItem();
    // Climbs to the nearest ancestor that has a flickableItem, which is the scroll view
    // scrollIntoView needs.
    while (scroll && !scroll->property("flickableItem").isValid())
        scroll = scroll->parentItem();
    scrollIntoView(scroll, key);
    click(key);
    // The clicked key, 45, becomes the lower end of the sample's range.
    QTRY_COMPARE(sample->startNote(), 45);
    shot(QStringLiteral("06-samples-range"));

    // Play it.
    QQuickItem *play = nullptr;
    // Searched from the row and not from the window, so that the icon found belongs to the second
    // sample.
    play = walk(row, [](QQuickItem *item) { return item->objectName() == QLatin1String("playIcon"); });
    QVERIFY(play);
    click(play);
    // Playback shows in the model as an audio output that is no longer null; it gets 20 seconds
    // instead of the macro's default of 5.
    QTRY_VERIFY_WITH_TIMEOUT(sample->audioOutput() != nullptr, 20000);
    shot(QStringLiteral("07-samples-playing"));
    sample->stop();

    // Export it through the scripted dialog.
    QString proposed;
    const QString target = m_exports.filePath(QStringLiteral("flow.wav"));
    // Stands in for the user: it notes the path the dialog was offered and answers with a target
    // in the temporary folder. It captures `proposed` and `target` by reference, so the export has
    // to be asked for within this slot.
    KyFileDialog::setSaveScript([&](const QString &, const QString &path, const QString &) {
        proposed = path;
        return KyFileDialog::Answer{true, target, m_exports.path()};
    });
    QQuickItem *exportButton = find("exportWavButton");
    QVERIFY(exportButton && exportButton->isVisible());
    QQuickItem *details = find("sampleEditView");
    QQuickItem *detailsScroll = details->parentItem();
    while (detailsScroll && !detailsScroll->property("flickableItem").isValid())
        detailsScroll = detailsScroll->parentItem();
    scrollIntoView(detailsScroll, exportButton);
    click(exportButton);
    // Waits for the file before `proposed` is read, as by then the script has surely been called.
    QTRY_VERIFY(QFile::exists(target));
    QVERIFY(proposed.endsWith(QStringLiteral(".wav")));
    shot(QStringLiteral("08-samples-exported"));

    // The percussion sound's key view.
    m_view->rootObject()->setProperty("sound", QVariant::fromValue<QObject *>(m_percu));
    // The tab is still the samples one, so changing the sound alone swaps the melodic keyboard for
    // the percussion one.
    QTRY_VERIFY(find("percuRightKeyboard") && find("percuRightKeyboard")->isVisible());
    shot(QStringLiteral("09-samples-percussion"));
}

// The Q_OBJECT class is defined in this .cpp and not in a header, so its moc output is included
// right after.
QTEST_MAIN(TestSoundEditorFlow)
#include "tst_sound_editorflow.moc"
