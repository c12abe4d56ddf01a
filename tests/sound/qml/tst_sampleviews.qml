import QtQuick 2.15
import QtTest 1.2
import QtQuick.Controls 1.4
import CppClasses 1.0
import SoundTestDoubles 1.0
import "qrc:/Sound/Sample"
import "qrc:/KyStyles"
import "qrc:/Sound/Sample/SampleFormulas.js" as S
import "../../support/RemoteFetch.js" as RemoteFetch

TestCase {
    id: testCase
    name: "SampleViews"
    width: 1400
    height: 900
    when: windowShown
    visible: true

    Component { id: soundComponent; KySoundObjectDouble {} }
    Component { id: editorComponent; SampleEditor { width: 1400; height: 900 } }
    Component { id: editViewComponent; SampleEditView { width: 400 } }
    Component { id: adsrComponent; AdsrView {} }
    Component { id: percuComponent; SampleKeyboardViewPercu { width: 900; height: 700 } }
    Component { id: melodicComponent; SampleKeyboardView { width: 900; height: 700 } }
    Component { id: rowComponent; SampleListViewDelegate { width: 400; height: 30 } }
    Component { id: buttonComponent; Button { style: KyButtonStyle {} } }

    function loadSound(type) {
        var sound = createTemporaryObject(soundComponent, testCase)
        verify(sound.load(fixtureDir + "/sound_layout0.bin"))
        sound.instrType = type
        return sound
    }

    function test_loopBounds() {
        var b = S.loopBounds(5000, 2000, 2200)
        compare(b.startMax, 1069)
        compare(b.endMin, 1031)
        compare(b.endMax, 4999)
        compare(b.startValue, 1000)
        compare(b.endValue, 1100)
        verify(b.fits)
        // No loop, or too short a sample: never an inverted range.
        var none = S.loopBounds(5000, 0, 0)
        verify(none.startMin <= none.startMax)
        verify(none.endMin <= none.endMax)
        var tiny = S.loopBounds(20, 0, 30)
        verify(!tiny.fits)
        verify(tiny.startMin <= tiny.startMax)
        verify(tiny.endMin <= tiny.endMax)
    }

    function test_storedAndDrawn() {
        compare(S.stored(0.57, 63), 36)
        compare(S.drawn(0.57, 63), 35)
        compare(S.stored(0.29, 100), 29)
        compare(S.drawn(0.29, 100), 28)
    }

    function test_melodicClicks_data() {
        return [
            { tag: "click 40", dbl: false, n: 40, change: { startNote: 40 } },
            { tag: "click 55", dbl: false, n: 55, change: { startNote: 55 } },
            { tag: "click 110", dbl: false, n: 110, change: { endNote: 103 } },
            { tag: "click 60", dbl: false, n: 60, change: null },
            { tag: "double 60", dbl: true, n: 60, change: { startNote: 60, endNote: 60 } },
            { tag: "double 30", dbl: true, n: 30, change: { unityNote: 30 } },
            { tag: "double 20", dbl: true, n: 20, change: { unityNote: 20, endNote: 63 } }
        ]
    }
    function test_melodicClicks(data) {
        var got = data.dbl ? S.melodicDoubleClick(60, 50, 70, data.n) : S.melodicClick(60, 50, 70, data.n)
        compare(JSON.stringify(got), JSON.stringify(data.change))
    }

    function test_dropFilters() {
        verify(S.allWav(["file:///tmp/TAKE1.WAV"], true))
        verify(!S.allWav(["file:///tmp/KICK.WAV"], false))
        verify(S.allWav(["file:///tmp/kick.wav"], false))
        verify(!S.allWav(["file:///tmp/a.wav", "file:///tmp/b.mp3"], true))
        verify(!S.allWav([], true))
        compare(S.playableRange(2).first, 35)
        compare(S.playableRange(2).last, 94)
        compare(S.melodicScrollRows(2), 10)
    }

    function test_percussionKeyIds() {
        var sound = loadSound(MainManagerType.QmlInstrType_Sample)
        var view = createTemporaryObject(percuComponent, testCase, { soundModel: sound, layerModel: sound.layers[0] })
        verify(view.showLeft && view.showRight)
        var right = view.rightKeyboardItem.layout.keys
        var left = view.leftKeyboardItem.layout.keys
        compare(right.length, 58)
        var ids = []
        for (var i = 0; i < right.length; ++i)
            ids.push(right[i].keyId)
        ids.sort(function (a, b) { return a - b })
        compare(ids[0], 0)
        compare(ids[57], 57)
        ids = []
        for (i = 0; i < left.length; ++i)
            ids.push(left[i].keyId)
        ids.sort(function (a, b) { return a - b })
        compare(ids[0], 58)
        compare(ids[57], 115)

        // Position 0 plays note 1, covered by the layer's first sample (notes 1 to 30).
        var spy = createTemporaryQmlObject("import QtQuick 2.15; import QtTest 1.2; SignalSpy { signalName: 'keySelected' }", testCase)
        spy.target = view
        view.rightKeyboardItem.keyClicked(0, Qt.LeftButton, 0)
        compare(spy.count, 1)
        compare(spy.signalArguments[0][0], 0)
        SoundManager.clearCalls()
        view.contextPosition = -1
        view.clickKey(100, Qt.RightButton)
        compare(view.contextPosition, 100)
    }

    function test_melodicKeyboard() {
        var sound = loadSound(MainManagerType.QmlInstrType_Harmonic)
        sound.octave = 2
        var sample = sound.layers[0].samples[1] // unity 50, notes 31 to 70
        var view = createTemporaryObject(melodicComponent, testCase, { soundModel: sound, layerModel: sound.layers[0],
                                                                       sampleModel: sample })
        var keyboard = view.keyboardItem
        var keys = keyboard.layout.keys
        var discrete = 0
        for (var i = 0; i < keys.length; ++i) {
            if (keys[i].keyId === 50)
                compare(keys[i].color, HexagonalKey.Red)
            if (keys[i].keyId === 40)
                compare(keys[i].color, HexagonalKey.Green)
            if (keys[i].keyId === 80)
                compare(keys[i].color, HexagonalKey.White)
            if (keys[i].discrete)
                ++discrete
        }
        compare(discrete, 127 - 60)
        keyboard.keyClicked(40, Qt.LeftButton, 0)
        compare(sample.startNote, 40)
        keyboard.keyDoubleClicked(50)
        compare(sample.startNote, 50)
        compare(sample.endNote, 50)
    }

    function test_editViewLoopAndExport() {
        var sound = loadSound(MainManagerType.QmlInstrType_Percu)
        var sample = sound.layers[0].samples[0]
        var view = createTemporaryObject(editViewComponent, testCase, { soundModel: sound, sampleModel: sample,
                                                                       noteModel: sound.mappingLFromNote(sample.startNote) })
        var start = findChild(view, "loopStartBox")
        var end = findChild(view, "loopEndBox")
        verify(start.minimumValue <= start.maximumValue)
        verify(end.minimumValue <= end.maximumValue)
        compare(end.maximumValue, sample.nbSamples - 1)
        verify(findChild(view, "exportWavButton").visible)
        sound.userID = 1
        verify(!findChild(view, "exportWavButton").visible)
    }

    function test_adsrWritesRounded() {
        var sound = loadSound(MainManagerType.QmlInstrType_Harmonic)
        var sample = sound.layers[0].samples[0]
        var view = createTemporaryObject(adsrComponent, testCase, { sampleModel: sample })
        var box = findChild(view, "attackLevelBox")
        box.value = 0.57
        compare(sample.attackLevel, 36)
        var rate = findChild(view, "attackRateBox")
        rate.value = 0.29
        compare(sample.attackRate, 29)
        verify(view.releaseEnd > view.sustainEnd)
        compare(view.sustainEnd - view.decayEnd, 1)
    }

    function test_seeSamples() {
        var sound = loadSound(MainManagerType.QmlInstrType_Harmonic)
        sound.hasSamplesDownloaded = false
        var editor = createTemporaryObject(editorComponent, testCase, { soundModel: sound, editable: false })
        verify(!editor.canShowSamples)
        SoundManager.clearCalls()
        findChild(editor, "seeSamplesButton").clicked()
        compare(SoundManager.calls[0], "getEditionSoundSamples()")
        sound.hasSamplesDownloaded = true
        verify(editor.canShowSamples)
        compare(editor.sampleListItem.nbSamples, 2)
    }

    function test_copyWithoutNote() {
        var sound = loadSound(MainManagerType.QmlInstrType_Harmonic)
        var editor = createTemporaryObject(editorComponent, testCase, { soundModel: sound })
        // A note past every drum-map entry: no entry, the pasted defaults.
        var sample = sound.layers[0].samples[0]
        sample.setStartNote(127)
        SoundManager.clearCalls()
        editor.sampleListItem.copyRow(0)
        compare(SoundManager.calls[0], "copySample(Pasted sample,," + (sound.activeNoteOff ? "true" : "false") + ")")
    }

    // A note named with markup and a remote picture in a ".kysound" file: the sample list shows
    // the name as written and fetches nothing.
    function test_noteNameShownAsText() {
        var name = RemoteFetch.hostileName(listenerPort)
        var row = createTemporaryObject(rowComponent, testCase, { noteModel: { displayString: name }, itemIndex: 0 })
        verify(row)
        waitForRendering(row)
        var control = RemoteFetch.showControl(testCase, listenerPort)
        tryVerify(function () { return RemoteFetch.paths(listenerRequests).indexOf("/control") >= 0 }, 10000)
        compare(RemoteFetch.paths(listenerRequests).filter(function (p) { return p.indexOf("/control") !== 0 }), [])
        control.destroy()
    }

    // A button of the house style, as the layers' buttons are, shows a name holding markup and a
    // remote picture as written and fetches nothing.
    function test_buttonTextShownAsText() {
        var name = RemoteFetch.hostileName(listenerPort)
        var button = createTemporaryObject(buttonComponent, testCase, { text: name })
        waitForRendering(button)
        compare(RemoteFetch.shownAsTyped(button, name), [true])
        var control = RemoteFetch.showControl(testCase, listenerPort, "/control-button")
        tryVerify(function () { return RemoteFetch.paths(listenerRequests).indexOf("/control-button") >= 0 }, 10000)
        compare(RemoteFetch.paths(listenerRequests).filter(function (p) { return p.indexOf("/control") !== 0 }), [])
        control.destroy()
    }
}
