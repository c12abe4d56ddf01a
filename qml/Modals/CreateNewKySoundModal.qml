import QtQuick 2.15
import QtQuick.Controls 1.4
import QtQuick.Layouts 1.15
import "../Util"
import "../Util/StoredName.js" as StoredName

// The creation of a new ze-vorod: names, type, category and octave. outData holds "name",
// "nameForDevice", "type", "category" and "octave" when a button is clicked.
SimpleModal {
    id: modal

    readonly property var soundManager: typeof SoundManager !== "undefined" ? SoundManager : null
    readonly property int nameSize: typeof SOUND_NAME_SIZE !== "undefined" ? SOUND_NAME_SIZE : 32
    readonly property int nameForDeviceSize: typeof SOUND_NAME_FOR_DEVICE_SIZE !== "undefined"
                                             ? SOUND_NAME_FOR_DEVICE_SIZE - 1 : 11

    title: cppObj && cppObj.title !== "" ? cppObj.title : qsTr("Create new ze-vorod")
    buttonTexts: cppObj && cppObj.buttons.length > 0 ? cppObj.buttons : [qsTr("Create"), qsTr("Cancel")]
    defaultButton: 0
    cancelButton: cppObj && cppObj.buttons.length > 0 ? cppObj.cancelButton : 1
    bodyMinWidth: 460

    bodyComponent: GridLayout {
        id: form
        objectName: "createSoundForm"
        columns: 2
        columnSpacing: 12
        rowSpacing: 10

        // The instrument's name follows the name until the user gives it one of its own.
        property bool nameForDeviceFollows: true
        // "Create" (and Enter) wait while a refusal line shows (SimpleModal).
        readonly property string nameRefusal: StoredName.refusal(nameField.text)
        readonly property string nameForDeviceRefusal: StoredName.instrumentNameRefusal(deviceNameField.text)
        readonly property int type: typeBox.currentIndex
        readonly property var categories: modal.soundManager ? modal.soundManager.getCategoriesFromTypeForQML(type) : []

        function setOutData() {
            if (modal.cppObj) {
                modal.cppObj.setOutData({
                                            "name": nameField.text,
                                            "nameForDevice": deviceNameField.text,
                                            "type": typeBox.currentIndex,
                                            "category": categoryBox.currentIndex >= 0 ? form.categories[categoryBox.currentIndex] || "" : "",
                                            "octave": octaveBox.currentIndex
                                        })
            }
        }

        ShellLabel { text: qsTr("Name:"); Layout.alignment: Qt.AlignRight }
        KyTextField {
            id: nameField
            objectName: "newSoundName"
            Layout.preferredWidth: 260
            focus: true
            maximumLength: modal.nameSize
            selectAllOnFocus: true
            // Shown as the di-radud gets it: cut, without a space left at the cut.
            onTextChanged: if (form.nameForDeviceFollows) deviceNameField.text = StoredName.cutForInstrument(text, modal.nameForDeviceSize)
        }

        ShellLabel { text: qsTr("Name for di-radud:"); Layout.alignment: Qt.AlignRight }
        RowLayout {
            spacing: 8
            NameForDeviceField {
                id: deviceNameField
                objectName: "newSoundNameForDevice"
                Layout.preferredWidth: 140
                size: modal.nameForDeviceSize
                onActiveFocusChanged: if (!activeFocus) form.nameForDeviceFollows = text === ""
            }
            ShellLabel { text: qsTr("max. %1 characters").arg(modal.nameForDeviceSize); fontPointSize: 11 }
        }

        Item { width: 1; height: 1; visible: refusalLines.visible }
        Column {
            id: refusalLines
            Layout.preferredWidth: 260
            visible: form.nameRefusal !== "" || form.nameForDeviceRefusal !== ""
            spacing: 4
            NameRefusalLine { width: 260; refusal: form.nameRefusal }
            // The instrument's name follows the name: one line says it for both.
            NameRefusalLine {
                width: 260
                refusal: form.nameForDeviceRefusal !== form.nameRefusal ? form.nameForDeviceRefusal : ""
            }
        }

        ShellLabel { text: qsTr("Type:"); Layout.alignment: Qt.AlignRight }
        ComboBox {
            id: typeBox
            objectName: "newSoundType"
            Layout.preferredWidth: 260
            model: [qsTr("Harmonic"), qsTr("Percussive"), qsTr("Samples")]
            currentIndex: 2
        }

        ShellLabel {
            text: qsTr("Category:")
            Layout.alignment: Qt.AlignRight
            visible: form.categories.length > 1
        }
        ComboBox {
            id: categoryBox
            objectName: "newSoundCategory"
            Layout.preferredWidth: 260
            model: modal.soundManager && typeof modal.soundManager.getCategoryNamesFromTypeForQML === "function"
                   ? modal.soundManager.getCategoryNamesFromTypeForQML(typeBox.currentIndex) : form.categories
            visible: form.categories.length > 1
        }

        ShellLabel {
            text: qsTr("Default octave:")
            Layout.alignment: Qt.AlignRight
            visible: typeBox.currentIndex === 0
        }
        ComboBox {
            id: octaveBox
            objectName: "newSoundOctave"
            Layout.preferredWidth: 260
            visible: typeBox.currentIndex === 0
            model: ["-2 [b-1 ; b♭4]", "-1 [b0 ; b♭5]", "0 [b1 ; b♭6]", "1 [b2 ; b♭7]", "2 [b3 ; b♭8]"]
            currentIndex: 2
        }
    }
}
