import QtQuick 2.15
import QtQuick.Controls 1.4
import QtQuick.Layouts 1.15
import "../../Util"
import "../../KyStyles"
import "SampleFormulas.js" as S

// The envelope of one sample: seven boxes of fractions and a drawing of its shape.
Column {
    id: root
    property var sampleModel: null
    property bool editable: true

    property real attackEnd: 0
    property real decayEnd: 0
    property real sustainEnd: 0
    property real releaseEnd: 0

    spacing: 10

    readonly property var rows: [
        { label: qsTr("Init level:"), prop: "initLevel", scale: 127, max: 1 },
        { label: qsTr("Attack level:"), prop: "attackLevel", scale: 63, max: 1 },
        { label: qsTr("Attack rate:"), prop: "attackRate", scale: 100, max: 1.27 },
        { label: qsTr("Decay level:"), prop: "decayLevel", scale: 63, max: 1 },
        { label: qsTr("Decay rate:"), prop: "decayRate", scale: 100, max: 0.99 },
        { label: qsTr("Release level:"), prop: "releaseLevel", scale: 63, max: 1 },
        { label: qsTr("Release rate:"), prop: "releaseRate", scale: 100, max: 0.99 }
    ]

    function box(prop) {
        for (var i = 0; i < boxes.count; ++i) {
            if (boxes.itemAt(i).prop === prop)
                return boxes.itemAt(i).spin
        }
        return null
    }
    function fraction(prop) {
        var b = box(prop)
        return b ? b.value : 0
    }

    function refreshTimes() {
        if (!sampleModel || boxes.count < rows.length) {
            attackEnd = decayEnd = sustainEnd = releaseEnd = 0
            canvas.requestPaint()
            return
        }
        var init = S.drawn(fraction("initLevel"), 127)
        var aLevel = S.drawn(fraction("attackLevel"), 63)
        var aRate = S.drawn(fraction("attackRate"), 100)
        var dLevel = S.drawn(fraction("decayLevel"), 63)
        var dRate = S.drawn(fraction("decayRate"), 100)
        var rLevel = S.drawn(fraction("releaseLevel"), 63)
        var rRate = S.drawn(fraction("releaseRate"), 100)
        attackEnd = sampleModel.attackTimeFromValues(init, aLevel, aRate)
        decayEnd = attackEnd + sampleModel.decayTimeFromValues(aLevel, dLevel, dRate)
        sustainEnd = decayEnd + 1
        releaseEnd = sustainEnd + sampleModel.releaseTimeFromValues(dLevel, rLevel, rRate)
        canvas.requestPaint()
    }

    GridLayout {
        columns: 2
        columnSpacing: 10
        Repeater {
            id: boxes
            model: root.rows
            onCountChanged: root.refreshTimes()
            delegate: RowLayout {
                readonly property string prop: modelData.prop
                readonly property alias spin: spinBox
                Layout.columnSpan: 2
                KyLabel { text: modelData.label; Layout.preferredWidth: 110 }
                SpinBox {
                    id: spinBox
                    objectName: modelData.prop + "Box"
                    decimals: 2
                    stepSize: 0.01
                    minimumValue: 0
                    maximumValue: modelData.max
                    enabled: root.editable
                    style: KySpinBoxStyle {}
                    value: root.sampleModel ? root.sampleModel[modelData.prop] / modelData.scale : 0
                    onValueChanged: {
                        if (root.sampleModel) {
                            var setter = "set" + modelData.prop.charAt(0).toUpperCase() + modelData.prop.slice(1)
                            root.sampleModel[setter](S.stored(value, modelData.scale))
                        }
                        root.refreshTimes()
                    }
                }
            }
        }
    }

    Rectangle {
        anchors.horizontalCenter: parent.horizontalCenter
        visible: root.sampleModel !== null && root.sampleModel !== undefined
        width: 300
        height: 100
        color: "white"
        border.color: "black"
        border.width: 2
        Canvas {
            id: canvas
            objectName: "adsrCanvas"
            anchors.fill: parent
            anchors.margins: 10
            readonly property real padding: 2
            onWidthChanged: requestPaint()
            onHeightChanged: requestPaint()
            onVisibleChanged: requestPaint()
            readonly property real innerWidth: width - 2 * padding
            readonly property real innerHeight: height - 2 * padding
            function points() {
                var p = padding
                var end = root.releaseEnd > 0 ? root.releaseEnd : 1
                var x = function (t) { return p + t * innerWidth / end }
                var y = function (level) { return p + (1 - level) * innerHeight }
                return [
                    [p, y(root.fraction("initLevel"))],
                    [x(root.attackEnd), y(root.fraction("attackLevel"))],
                    [x(root.decayEnd), y(root.fraction("decayLevel"))],
                    [x(root.sustainEnd), y(root.fraction("decayLevel"))],
                    [p + innerWidth, y(root.fraction("releaseLevel"))]
                ]
            }
            onPaint: {
                var ctx = getContext("2d")
                ctx.fillStyle = "white"
                ctx.fillRect(0, 0, width, height)
                var pts = points()
                ctx.strokeStyle = "black"
                ctx.beginPath()
                ctx.moveTo(pts[0][0], pts[0][1])
                for (var i = 1; i < pts.length; ++i)
                    ctx.lineTo(pts[i][0], pts[i][1])
                ctx.stroke()
                ctx.fillStyle = "black"
                for (var k = 0; k < pts.length; ++k)
                    ctx.fillRect(pts[k][0] - 2, pts[k][1] - 2, 4, 4)
            }
        }
    }

    onSampleModelChanged: refreshTimes()
    Component.onCompleted: refreshTimes()
    Connections {
        target: root.sampleModel
        ignoreUnknownSignals: true
        function onInitLevelChanged() { root.refreshTimes() }
        function onAttackLevelChanged() { root.refreshTimes() }
        function onAttackRateChanged() { root.refreshTimes() }
        function onDecayLevelChanged() { root.refreshTimes() }
        function onDecayRateChanged() { root.refreshTimes() }
        function onReleaseLevelChanged() { root.refreshTimes() }
        function onReleaseRateChanged() { root.refreshTimes() }
    }
}
