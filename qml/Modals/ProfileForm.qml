import QtQuick 2.15
import QtQuick.Controls 1.4
import QtQuick.Controls.Styles 1.4
import QtQuick.Dialogs 1.3
import "../KyStyles"
import "../Util"

// The four pages of the account form, for a new account (CreateProfileForm) or for the
// completion of an existing profile (UpdateProfileForm: login shown, no password). The page
// comes from the modal's body data; every field goes to the output data before each button.
SimpleModal {
    id: modal

    property bool isUpdate: false
    readonly property var profile: isUpdate && typeof ProfileManager !== "undefined" && ProfileManager !== null
                                   ? ProfileManager.currentProfile : null
    readonly property int currentPage: bodyData.currentPage !== undefined ? bodyData.currentPage : 0
    // A new page takes the keys: the field that had them may be on the page gone.
    onCurrentPageChanged: Qt.callLater(takeKeys)
    // Accepts a last part of two or more letters, as the manager does.
    readonly property var emailPattern: /[a-zA-Z0-9_\-\.]+@[a-zA-Z0-9_\-\.]+\.[a-zA-Z]{2,}/

    bodyMaxWidth: 700
    buttonTexts: [qsTr("Cancel"), qsTr("Previous"), qsTr("Next"), qsTr("Ok")]
    defaultButton: 3
    cancelButton: 0
    buttonEnableStates: [true, currentPage > 0, currentPage < 3, currentPage === 3]
    Component.onCompleted: if (cppObj) cppObj.setTitle(isUpdate ? qsTr("Update your profile") : qsTr("Create your account"))

    bodyComponent: Column {
        id: form
        spacing: 10
        width: 700

        property alias loginField: loginField
        property alias emailField: emailField
        property alias emailConfField: emailConfField
        property alias pswField: pswField
        property alias pswConfField: pswConfField
        property alias phoneField: phoneField
        property alias firstnameField: firstnameField
        property alias lastnameField: lastnameField
        property alias yearField: yearField
        property alias avatarPath: avatarPath
        property alias levelGroup: levelGroup
        property alias aspirationGroup: aspirationGroup
        property alias sellerGroup: sellerGroup
        property alias specsRepeater: specsRepeater
        property alias adsRepeater: adsRepeater
        property alias specsOther: specsOther
        property alias adsOther: adsOther
        property alias meetVeltists: meetVeltists

        function choice(group) {
            return group.current ? group.current.value : ""
        }
        function ticked(repeater, other, otherField) {
            var list = []
            for (var i = 0; i < repeater.count; ++i) {
                if (repeater.itemAt(i).checked)
                    list.push(String(i + 1))
            }
            if (other.checked) {
                list.push("7")
                list.push(otherField.text)
            }
            return list
        }
        function setOutData() {
            if (!modal.cppObj)
                return
            var out = {
                "currentPage": modal.currentPage,
                "login": modal.isUpdate ? (modal.profile ? modal.profile.pseudo : "") : loginField.text,
                "email": emailField.text,
                "emailConf": emailConfField.text,
                "firstname": firstnameField.text,
                "name": lastnameField.text,
                "avatar": avatarPath.text,
                "phoneNumber": phoneField.text,
                "birthdayYear": yearField.text,
                "musicLevel": choice(levelGroup),
                "aspiration": choice(aspirationGroup),
                "seller": choice(sellerGroup),
                "specs": ticked(specsRepeater, specsOther, specsOtherField),
                "ads": ticked(adsRepeater, adsOther, adsOtherField),
                "wantToMeet": meetVeltists.checked ? 1 : 0,
                "country": countryField.text,
                "region": regionField.text,
                "zip": zipField.text,
                "facebookId": facebookField.text,
                "instagramId": instagramField.text,
                "youtubeId": youtubeField.text,
                "snapchatId": snapchatField.text,
                "twitterId": twitterField.text,
                "linkedInId": linkedInField.text
            }
            if (modal.isUpdate) {
                out["GUID"] = modal.profile ? modal.profile.guid : -1
            } else {
                out["psw"] = pswField.text
                out["pswConf"] = pswConfField.text
            }
            modal.cppObj.setOutData(out)
        }
        function checkEmails(field) {
            emailInvalid.visible = !modal.emailPattern.test(field.text)
            emailsDiffer.visible = !emailInvalid.visible && emailField.text !== emailConfField.text
        }

        // ---- texts over the pages ----
        KyLabel {
            visible: modal.currentPage === 0
            width: parent.width
            wrapMode: Text.WordWrap
            text: modal.isUpdate ? qsTr("You need to update your account to continue.")
                                 : qsTr("You need to create an account to use di-zorurev. ")
        }
        KyLabel {
            visible: modal.currentPage === 0
            width: parent.width
            wrapMode: Text.WordWrap
            textFormat: Text.RichText
            text: qsTr("<b>The information collected below will not be used for commercial purposes.</b> They will allow us to keep you informed of important news, to provide you with the best support in the event of an after-sales service, and to meet other veltists around you.")
        }
        KyLabel {
            visible: modal.currentPage !== 2
            anchors.horizontalCenter: parent.horizontalCenter
            font.bold: true
            font.underline: true
            text: modal.currentPage === 0 ? qsTr("Your account:") : modal.currentPage === 1 ? qsTr("You:") : qsTr("Your profile:")
        }

        // ---- page 0 ----
        Row {
            visible: modal.currentPage === 0
            anchors.horizontalCenter: parent.horizontalCenter
            spacing: 100
            Grid {
                columns: 2
                spacing: 5
                verticalItemAlignment: Grid.AlignVCenter
                horizontalItemAlignment: Grid.AlignRight

                KyLabel { textFormat: Text.RichText; text: qsTr("Login <b>(unchangeable)</b>*") }
                Item {
                    width: 200
                    height: loginField.height
                    KyTextField {
                        id: loginField
                        objectName: "loginField"
                        visible: !modal.isUpdate
                        focus: !modal.isUpdate
                        style: KyTextFieldStyle { fieldWidth: 200 }
                        selectAllOnFocus: true
                    }
                    KyLabel {
                        visible: modal.isUpdate
                        anchors.verticalCenter: parent.verticalCenter
                        textFormat: Text.PlainText
                        text: modal.profile ? modal.profile.pseudo : ""
                    }
                }
                KyLabel { text: qsTr("Email*") }
                KyTextField {
                    id: emailField
                    objectName: "emailField"
                    text: modal.profile ? modal.profile.mail : ""
                    validator: RegExpValidator { regExp: /[a-zA-Z0-9_\-\.]+@[a-zA-Z0-9_\-\.]+\.[a-zA-Z]{2,}/ }
                    style: KyTextFieldStyle { fieldWidth: 200 }
                    onActiveFocusChanged: {
                        if (activeFocus)
                            selectAll()
                        else if (emailConfField.text !== "")
                            form.checkEmails(emailField)
                    }
                }
                KyLabel { text: qsTr("Confirm email*") }
                KyTextField {
                    id: emailConfField
                    objectName: "emailConfField"
                    text: modal.profile ? modal.profile.mail : ""
                    validator: RegExpValidator { regExp: /[a-zA-Z0-9_\-\.]+@[a-zA-Z0-9_\-\.]+\.[a-zA-Z]{2,}/ }
                    style: KyTextFieldStyle { fieldWidth: 200 }
                    onActiveFocusChanged: {
                        if (activeFocus)
                            selectAll()
                        else
                            form.checkEmails(emailConfField)
                    }
                }
                // The check lines keep their room while hidden: the fields under them never move
                // while the user types, so a click lands where it was aimed. One line each: an
                // address that is not valid is said before one that differs.
                Item { width: 1; height: emailsDiffer.implicitHeight }
                Item {
                    width: 200
                    height: emailsDiffer.implicitHeight
                    KyLabel { id: emailsDiffer; objectName: "emailsDiffer"; visible: false; color: "red"; text: qsTr("Emails do not match") }
                    KyLabel { id: emailInvalid; objectName: "emailInvalid"; visible: false; color: "red"; text: qsTr("Please enter a valid email adress") }
                }
                KyLabel { visible: !modal.isUpdate; text: qsTr("Password*") }
                KyTextField {
                    id: pswField
                    objectName: "pswField"
                    visible: !modal.isUpdate
                    echoMode: TextInput.Password
                    style: KyTextFieldStyle { fieldWidth: 200 }
                    onActiveFocusChanged: {
                        if (activeFocus)
                            selectAll()
                        else if (pswConfField.text !== "")
                            pswDiffer.visible = pswField.text !== pswConfField.text
                    }
                }
                KyLabel { visible: !modal.isUpdate; text: qsTr("Confirm password*") }
                KyTextField {
                    id: pswConfField
                    objectName: "pswConfField"
                    visible: !modal.isUpdate
                    echoMode: TextInput.Password
                    style: KyTextFieldStyle { fieldWidth: 200 }
                    onActiveFocusChanged: {
                        if (activeFocus)
                            selectAll()
                        else
                            pswDiffer.visible = pswField.text !== pswConfField.text
                    }
                }
                Item { visible: !modal.isUpdate; width: 1; height: pswCheck.height }
                Item {
                    id: pswCheck
                    visible: !modal.isUpdate
                    width: 200
                    height: pswDiffer.implicitHeight
                    KyLabel { id: pswDiffer; objectName: "pswDiffer"; visible: false; color: "red"; text: qsTr("Passwords do not match") }
                }
                KyLabel { text: qsTr("Phone Number*") }
                // The hint shows beside the field, over the free room of the form: it moves nothing.
                KyTextField {
                    id: phoneField
                    objectName: "phoneField"
                    text: "+33"
                    style: KyTextFieldStyle { fieldWidth: 200 }
                    onActiveFocusChanged: {
                        if (activeFocus)
                            selectAll()
                        else if (text !== "")
                            phoneHint.visible = text.charAt(0) !== "+"
                    }
                    KyLabel {
                        id: phoneHint
                        objectName: "phoneHint"
                        visible: false
                        anchors.left: parent.right
                        anchors.leftMargin: 10
                        anchors.verticalCenter: parent.verticalCenter
                        color: "red"
                        text: qsTr("Please precise your country code with \"+\" before.\n(Ex.: +33 for France)")
                    }
                }
                KyLabel { text: qsTr("First name*") }
                KyTextField {
                    id: firstnameField
                    objectName: "firstnameField"
                    text: modal.profile ? modal.profile.firstname : ""
                    style: KyTextFieldStyle { fieldWidth: 200 }
                    selectAllOnFocus: true
                }
                KyLabel { text: qsTr("Last Name") }
                KyTextField {
                    id: lastnameField
                    objectName: "lastnameField"
                    text: modal.profile ? modal.profile.lastname : ""
                    style: KyTextFieldStyle { fieldWidth: 200 }
                    selectAllOnFocus: true
                }
                KyLabel { text: qsTr("Year of birth*") }
                KyTextField {
                    id: yearField
                    objectName: "yearField"
                    validator: IntValidator { bottom: 1900; top: 2100 }
                    style: KyTextFieldStyle { fieldWidth: 200 }
                    selectAllOnFocus: true
                }
            }
            Grid {
                columns: 1
                spacing: 5
                KyLabel { text: qsTr("Avatar") }
                Rectangle {
                    width: 100
                    height: 100
                    border.width: 1
                    border.color: typeof mainWindow !== "undefined" ? mainWindow.generalDarkColor : "black"
                    Image {
                        id: avatarImage
                        anchors.fill: parent
                        anchors.margins: 1
                        fillMode: Image.PreserveAspectFit
                        sourceSize.width: 100
                        sourceSize.height: 100
                        source: modal.profile ? modal.profile.avatarUrl : ""
                        Connections {
                            target: modal.profile
                            ignoreUnknownSignals: true
                            function onAvatarUrlChanged() {
                                if (avatarPath.text === "")
                                    avatarImage.source = modal.profile.avatarUrl
                            }
                        }
                    }
                }
                Button {
                    text: qsTr("Browse...")
                    style: KyButtonStyle {}
                    onClicked: avatarDialog.open()
                }
                KyLabel {
                    id: avatarPath
                    objectName: "avatarPath"
                    width: 200
                    wrapMode: Text.WrapAnywhere
                    text: ""
                }
                FileDialog {
                    id: avatarDialog
                    nameFilters: [qsTr("Images (*.jpg *.jpeg *.gif *.png)")]
                    onAccepted: {
                        avatarImage.source = fileUrl
                        avatarPath.text = fileUrl.toString()
                    }
                }
            }
        }

        // ---- page 1 ----
        Column {
            id: youPage
            visible: modal.currentPage === 1
            anchors.horizontalCenter: parent.horizontalCenter
            spacing: 10
            // The three boxes share one width: at least 410 px, and wide enough that the
            // longest choice in any language keeps as much room after it as before it.
            readonly property int choiceIndent: 50
            readonly property real boxWidth: Math.min(form.width, Math.max(410,
                Math.max(levelRow.implicitWidth, aspirationColumn.implicitWidth, sellerGrid.implicitWidth)
                + 2 * choiceIndent + 16))
            ExclusiveGroup { id: levelGroup }
            ExclusiveGroup { id: aspirationGroup }
            ExclusiveGroup { id: sellerGroup }
            GroupBox {
                objectName: "levelBox"
                title: qsTr("Your musical level*:")
                width: youPage.boxWidth
                Row {
                    id: levelRow
                    x: youPage.choiceIndent
                    spacing: 20
                    Repeater {
                        model: [qsTr("Beginner"), qsTr("Amateur"), qsTr("Confirmed/professional")]
                        RadioButton { property string value: String(index + 1); text: modelData; exclusiveGroup: levelGroup }
                    }
                }
            }
            GroupBox {
                objectName: "aspirationBox"
                title: qsTr("Your musical aspiration*:")
                width: youPage.boxWidth
                Column {
                    id: aspirationColumn
                    x: youPage.choiceIndent
                    spacing: 5
                    Repeater {
                        model: [qsTr("I'm just starting out"), qsTr("I would like to learn to play my favorite songs"),
                            qsTr("I would like to relearn to play music"), qsTr("I play music for my own pleasure"),
                            qsTr("I would like to publicize my music"), qsTr("I would like to continue to live from music")]
                        RadioButton { property string value: String(index + 1); text: modelData; exclusiveGroup: aspirationGroup }
                    }
                }
            }
            GroupBox {
                objectName: "sellerBox"
                title: qsTr("You bought your di-radud*:")
                width: youPage.boxWidth
                Grid {
                    id: sellerGrid
                    x: youPage.choiceIndent
                    columns: 2
                    spacing: 5
                    columnSpacing: 30
                    Repeater {
                        model: [qsTr("On the maker's web shop"), qsTr("Second hand"), qsTr("At a reseller"), qsTr("I don't know")]
                        RadioButton { property string value: String(index + 1); text: modelData; exclusiveGroup: sellerGroup }
                    }
                }
            }
        }

        // ---- page 2 ----
        Row {
            id: reasonsPage
            visible: modal.currentPage === 2
            anchors.horizontalCenter: parent.horizontalCenter
            spacing: 30
            // Two frames side by side over the form's width, of one height.
            readonly property real frameWidth: (form.width - spacing) / 2
            readonly property real frameHeight: Math.max(specsColumn.implicitHeight, adsColumn.implicitHeight) + 16
            Column {
                spacing: 5
                KyLabel {
                    width: reasonsPage.frameWidth
                    wrapMode: Text.WordWrap
                    font.bold: true
                    text: qsTr("Which aspects of the instrument \nconvinced you the most? (3 choices)*:")
                }
                Rectangle {
                    objectName: "specsFrame"
                    width: reasonsPage.frameWidth
                    height: reasonsPage.frameHeight
                    color: "#fafafa"
                    border.color: "#c8c8c8"
                    radius: 2
                    Column {
                        id: specsColumn
                        x: 8
                        y: 8
                        width: parent.width - 16
                        spacing: 4
                        Repeater {
                            id: specsRepeater
                            model: [qsTr("The mobile aspect"), qsTr("Does not require a computer"), qsTr("The ease of use"),
                                qsTr("The velto keyboard"), qsTr("The existence of the va-reze"), qsTr("The all-in-one aspect")]
                            CheckBox { width: parent.width; text: modelData; style: choiceStyle }
                        }
                        CheckBox { id: specsOther; width: parent.width; text: qsTr("Other (Please specify):"); style: choiceStyle }
                        KyTextField {
                            id: specsOtherField
                            visible: specsOther.checked
                            style: KyTextFieldStyle { fieldWidth: 200 }
                        }
                    }
                }
            }
            Column {
                spacing: 5
                KyLabel {
                    width: reasonsPage.frameWidth
                    wrapMode: Text.WordWrap
                    font.bold: true
                    text: qsTr("Which media made you decide \nto buy a velto? (3 choices)*:")
                }
                Rectangle {
                    objectName: "adsFrame"
                    width: reasonsPage.frameWidth
                    height: reasonsPage.frameHeight
                    color: "#fafafa"
                    border.color: "#c8c8c8"
                    radius: 2
                    Column {
                        id: adsColumn
                        x: 8
                        y: 8
                        width: parent.width - 16
                        spacing: 4
                        Repeater {
                            id: adsRepeater
                            model: [qsTr("Youtubeurs' videos"), qsTr("Other players' videos"),
                                qsTr("Remix videos from the velto Youtube channel"), qsTr("Tutorial videos"),
                                qsTr("The description of the instrument on the maker's web site"),
                                qsTr("A press article or a television/radio report")]
                            CheckBox { width: parent.width; text: modelData; style: choiceStyle }
                        }
                        CheckBox { id: adsOther; width: parent.width; text: qsTr("Other (Please specify):"); style: choiceStyle }
                        KyTextField {
                            id: adsOtherField
                            visible: adsOther.checked
                            style: KyTextFieldStyle { fieldWidth: 200 }
                        }
                    }
                }
            }
            // A choice too long for its frame goes on to a second line.
            Component {
                id: choiceStyle
                KyCheckBoxStyle {
                    label: KyLabel {
                        wrapMode: Text.WordWrap
                        text: control.text
                        color: control.enabled ? mainWindow.generalTextColor : mainWindow.generalInactiveColor
                    }
                }
            }
        }

        // ---- page 3 ----
        Row {
            visible: modal.currentPage === 3
            anchors.horizontalCenter: parent.horizontalCenter
            spacing: 50
            Grid {
                columns: 2
                spacing: 5
                horizontalItemAlignment: Grid.AlignRight
                verticalItemAlignment: Grid.AlignVCenter
                KyLabel { text: qsTr("Facebook ID") }
                KyTextField { id: facebookField; style: KyTextFieldStyle { fieldWidth: 200 } }
                KyLabel { text: qsTr("Instagram ID") }
                KyTextField { id: instagramField; style: KyTextFieldStyle { fieldWidth: 200 } }
                KyLabel { text: qsTr("Youtube ID") }
                KyTextField { id: youtubeField; style: KyTextFieldStyle { fieldWidth: 200 } }
                KyLabel { text: qsTr("Snapchat ID") }
                KyTextField { id: snapchatField; style: KyTextFieldStyle { fieldWidth: 200 } }
                KyLabel { text: qsTr("Twitter ID") }
                KyTextField { id: twitterField; style: KyTextFieldStyle { fieldWidth: 200 } }
                KyLabel { text: qsTr("LinkedIn ID") }
                KyTextField { id: linkedInField; style: KyTextFieldStyle { fieldWidth: 200 } }
            }
            Column {
                spacing: 10
                CheckBox {
                    id: meetVeltists
                    objectName: "meetVeltists"
                    x: 50
                    text: modal.isUpdate ? qsTr("I want to meet veltists \naround me") : qsTr("I want to meet veltists \naround me :")
                    style: CheckBoxStyle {
                        label: KyLabel {
                            text: control.text
                            font.bold: true
                            fontPointSize: 10
                            color: control.pressed ? "#010101" : "#242424"
                            opacity: control.enabled ? 1 : 0.3
                        }
                        indicator: Rectangle {
                            implicitWidth: 26
                            implicitHeight: 26
                            radius: 3
                            border.color: control.pressed ? "#010101" : "#242424"
                            opacity: control.enabled ? 1 : 0.3
                            Rectangle {
                                visible: control.checked
                                x: 6
                                y: 6
                                width: 14
                                height: 14
                                radius: 2
                                color: control.pressed ? "#010101" : "#242424"
                            }
                        }
                    }
                }
                Grid {
                    columns: 2
                    spacing: 5
                    horizontalItemAlignment: Grid.AlignRight
                    verticalItemAlignment: Grid.AlignVCenter
                    KyLabel { text: qsTr("Country") }
                    KyTextField { id: countryField; style: KyTextFieldStyle { fieldWidth: 200 } }
                    KyLabel { text: qsTr("Region") }
                    KyTextField { id: regionField; style: KyTextFieldStyle { fieldWidth: 200 } }
                    KyLabel { text: qsTr("Zip code") }
                    KyTextField { id: zipField; style: KyTextFieldStyle { fieldWidth: 200 } }
                }
            }
        }

        // ---- every page ----
        KyLabel {
            color: "#888888"
            font.italic: true
            text: qsTr("* Required fields")
        }
        KyLabel {
            anchors.horizontalCenter: parent.horizontalCenter
            font.italic: true
            text: qsTr("%1/4").arg(modal.currentPage + 1)
        }
    }
}
