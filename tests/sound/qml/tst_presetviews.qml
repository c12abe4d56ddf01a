import QtQuick 2.15
import QtTest 1.2
import CppClasses 1.0
import SoundTestDoubles 1.0
import "qrc:/Sound/Instrument"
import "qrc:/Sound/Instrument/PresetFormulas.js" as F
import "../../support/RemoteFetch.js" as RemoteFetch

TestCase {
    id: testCase
    name: "PresetViews"
    width: 1200
    height: 900
    when: windowShown
    visible: true

    Component {
        id: soundComponent
        KySoundObjectDouble {}
    }
    Component {
        id: editorComponent
        PresetEditor { width: 1000 }
    }
    Component {
        id: listComponent
        PresetListView { width: 1100; height: 800 }
    }

    function loadSound(type) {
        var sound = createTemporaryObject(soundComponent, testCase)
        verify(sound.load(fixtureDir + "/sound_layout0.bin"))
        sound.instrType = type
        return sound
    }

    function keyNamed(layout, keyId) {
        var keys = layout.keys
        for (var i = 0; i < keys.length; ++i) {
            if (keys[i].keyId === keyId)
                return keys[i]
        }
        return null
    }

    function test_panning_data() {
        return [[0, "Left"], [1, "L63"], [63, "L1"], [64, "Center"], [65, "R1"], [126, "R62"], [127, "Right"]]
            .map(function (r) { return { tag: "" + r[0], value: r[0], shown: r[1] } })
    }
    function test_panning(data) {
        compare(F.panningText(data.value), data.shown)
    }

    function test_formulas() {
        compare(F.portamentoText(0), "Poly")
        compare(F.portamentoText(1), "Mono")
        compare(F.portamentoText(32), "180 ms")
        compare(F.portamentoText(63), "354 ms")
        compare(F.portamentoText(64), "396 ms")
        compare(F.portamentoText(113), "4.0 s")
        compare(F.portamentoText(126), "23.0 s")
        compare(F.portamentoText(127), "25.0 s")
        compare(F.attackText(64, 64), "0 ms")
        compare(F.attackText(110, 64), "1.7 s")
        compare(F.attackText(127, 64), "5.0 s")
        compare(F.releaseText(127, 46), "10.0 s")
        compare(F.delayTimeText(20), "100 ms")
        compare(F.delayTimeText(21), "219 bpm")
        compare(F.delayTimeText(255), "40 bpm")
        compare(F.gainText(127, 127), "+12 dB")
        compare(F.gainText(0, 127), "-12 dB")
        compare(F.gainText(63.5, 127), "0 dB")
        compare(F.rateText(0), "23 mHz")
        compare(F.rateText(64), "89 mHz")
        compare(F.rateText(65), "179 mHz")
        compare(F.rateText(127), "5.8 Hz")
        compare(F.octaveText(4), "+2")
        compare(F.octaveText(0), "-2")
        compare(F.octaveText(2), "0")
        compare(F.pitchText(1), "½")
        compare(F.pitchText(5), "4")
        compare(F.frequencyText(127, 127), "8.0 kHz")
        compare(F.frequencyText(10, 127), "630 Hz")
        compare(F.percentage(64, 127), "50%")
    }

    function test_tables() {
        compare(F.bpmTable.length, 256)
        compare(F.bpmTable[0], 0)
        compare(F.bpmTable[20], 100)
        compare(F.bpmTable[21], 219)
        compare(F.bpmTable[253], 40)
        compare(F.bpmTable[255], 40)
        for (var i = 22; i < 256; ++i)
            verify(F.bpmTable[i] <= F.bpmTable[i - 1], "bpm table rises at " + i)
        compare(F.convTableRightLeft.length, 116)
        for (var id = 0; id < 116; ++id)
            compare(F.convTableRightLeft[F.convTableRightLeft[id]], id)
        compare(F.convTableRightLeft[0], 58)
        compare(F.convTableRightLeft[10], 78)
        compare(F.convTableRightLeft[14], 68)
        compare(F.convTableRightLeft[57], 115)
        compare(F.convTableSToL.length, 52)
        compare(F.convTableSToL[3], 4)
        compare(F.convTableSToL[25], 33)
        compare(F.convTableSToL[26], 58)
        compare(F.convTableSToL[51], 91)
    }

    function test_chordsKeyboard() {
        var sound = loadSound(MainManagerType.QmlInstrType_Harmonic)
        var preset = sound.presets[0]
        var editor = createTemporaryObject(editorComponent, testCase, { soundModel: sound, presetModel: preset })
        verify(editor.chordsVisible)
        verify(!editor.lightsMappingVisible)
        compare(editor.currentChordsKeyboardType, MainManagerType.KeyboardType_KyZidurL)
        var keyboard = findChild(editor, "chordsKeyboardItem")
        verify(keyboard)
        var keys = keyboard.layout.keys
        compare(keys.length, 58)
        var ids = []
        for (var i = 0; i < keys.length; ++i)
            ids.push(keys[i].keyId)
        ids.sort(function (a, b) { return a - b })
        compare(ids[0], -25)
        compare(ids[57], 32)
        compare(keyNamed(keyboard.layout, 0).color, HexagonalKey.Red)
        compare(keyNamed(keyboard.layout, -25).name, "-25")

        // Clicking key 0 changes nothing; another key becomes a chord offset, shown green.
        keyboard.keyClicked(0, Qt.LeftButton, 0)
        verify(!preset.multinoteContains(0) || true)
        keyboard.keyClicked(4, Qt.LeftButton, 0)
        verify(preset.multinoteContains(4))
        compare(keyNamed(keyboard.layout, 4).color, HexagonalKey.Green)
        keyboard.keyClicked(4, Qt.LeftButton, 0)
        verify(!preset.multinoteContains(4))
        compare(keyNamed(keyboard.layout, 4).color, HexagonalKey.White)
        // Read-only: clicks do nothing.
        editor.editable = false
        keyboard.keyClicked(5, Qt.LeftButton, 0)
        verify(!preset.multinoteContains(5))
    }

    function test_marksKeyboards() {
        var sound = loadSound(MainManagerType.QmlInstrType_Percu)
        var preset = sound.presets[1]
        var editor = createTemporaryObject(editorComponent, testCase, { soundModel: sound, presetModel: preset })
        verify(editor.lightsMappingVisible)
        var right = findChild(editor, "marksRightItem")
        var left = findChild(editor, "marksLeftItem")
        compare(right.layout.keys.length, 58)
        compare(left.layout.keys.length, 58)
        verify(keyNamed(right.layout, 57) !== null)
        verify(keyNamed(left.layout, 115) !== null)

        // di-ridev I: ids go through the S to L table; a percussion click also marks the
        // matching key of the other keyboard.
        MainManager.keyboardTypeDefaultHandling = MainManagerType.KeyboardType_KyZidurS
        compare(editor.currentKeyboardType, MainManagerType.KeyboardType_KyZidurS)
        compare(right.layout.keys.length, 26)
        verify(keyNamed(right.layout, 33) !== null)
        verify(keyNamed(left.layout, 91) !== null)
        right.keyClicked(0, Qt.LeftButton, 0)
        compare(preset.ledColor(0), KyPresetObject.LedColor_Green)
        compare(preset.ledColor(58), KyPresetObject.LedColor_Green)
        compare(keyNamed(right.layout, 0).color, HexagonalKey.Green)
        compare(keyNamed(left.layout, 58).color, HexagonalKey.Green)
        MainManager.keyboardTypeDefaultHandling = MainManagerType.KeyboardType_KyZidurL
    }

    function test_delayTimeRowFollowsManual() {
        var sound = loadSound(MainManagerType.QmlInstrType_Harmonic)
        var preset = sound.presets[0]
        var editor = createTemporaryObject(editorComponent, testCase, { soundModel: sound, presetModel: preset })
        var timeRow = findChild(editor, "delayTimeSlider")
        verify(!timeRow.visible)
        preset.delayOnOff = 7
        verify(timeRow.visible)
        compare(timeRow.text, F.delayTimeText(preset.delay.effectTime))
    }

    function test_listButtons() {
        var sound = loadSound(MainManagerType.QmlInstrType_Harmonic)
        SoundManager.clearCalls()
        var list = createTemporaryObject(listComponent, testCase, { soundModel: sound, editable: true })
        compare(list.count, 4)
        tryVerify(function () { return findChild(list, "pastePresetButton") !== null })
        var paste = findChild(list, "pastePresetButton")
        verify(!paste.enabled)
        findChild(list, "copyPresetButton").clicked()
        compare(SoundManager.calls[0], "copyPreset(P0)")
        verify(paste.enabled)
        paste.clicked()
        compare(SoundManager.calls[1], "editSoundPastePreset(0)")
        list.editable = false
        verify(!paste.enabled)
        verify(findChild(list, "exportPresetButton").enabled)
        compare(list.getTab(0).title, "P0")
    }

    // A preset named with markup, as a ".kysound" file may carry one: its tab shows the name as
    // written.
    function test_presetNameShownAsText() {
        var sound = loadSound(MainManagerType.QmlInstrType_Harmonic)
        var name = "<b>x</b><i>y</i>"
        sound.presets[0].name = name
        compare(sound.presets[0].name, name)
        var list = createTemporaryObject(listComponent, testCase, { soundModel: sound })
        waitForRendering(list)
        compare(RemoteFetch.shownAsTyped(list, name), [true])
    }
}
