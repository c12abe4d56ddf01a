import QtQuick 2.15
import QtQuick.Controls 1.4
import QtQuick.Dialogs 1.3
import "../KyStyles"
import "../Util"

// The profile page: avatar, account fields, password change and the account-deletion contact.
// Usable only while the web login holds; after an offline login it is shown greyed out.
KyScrollView {
    id: root
    property int currentMenu: 0
    readonly property var profile: typeof ProfileManager !== "undefined" && ProfileManager !== null ? ProfileManager.currentProfile : null
    readonly property bool online: typeof LoginManager !== "undefined" && LoginManager !== null && LoginManager.isLoggedInToNetwork === true
    readonly property string supportEmail: typeof ProfileManager !== "undefined" && ProfileManager !== null && ProfileManager.supportEmail !== undefined
                                           ? ProfileManager.supportEmail : ""
    property alias avatarImage: avatarImage
    property alias phoneHint: phoneHint

    paddings: 20
    noHorizontalScroll: true

    function field(name) {
        var value = root.profile ? root.profile[name] : undefined
        return value !== undefined && value !== null ? value : ""
    }

    Column {
        id: content
        objectName: "profileContent"
        spacing: 20
        visible: root.currentMenu === 0
        enabled: root.online

        Row {
            spacing: 10
            Rectangle {
                width: 100
                height: 100
                border.width: 1
                border.color: mainWindow.generalDarkColor
                Image {
                    id: avatarImage
                    objectName: "avatarImage"
                    anchors.fill: parent
                    anchors.margins: 1
                    fillMode: Image.PreserveAspectFit
                    sourceSize.width: 100
                    sourceSize.height: 100
                    source: root.field("avatarUrl")
                    Connections {
                        target: root.profile
                        ignoreUnknownSignals: true
                        function onAvatarUrlChanged() {
                            avatarImage.source = root.profile.avatarUrl
                        }
                    }
                }
            }
            Button {
                anchors.bottom: parent.bottom
                text: qsTr("Change...")
                style: KyButtonStyle {}
                onClicked: avatarDialog.open()
            }
            FileDialog {
                id: avatarDialog
                onAccepted: avatarImage.source = fileUrl
            }
        }

        Grid {
            id: grid
            columns: 2
            columnSpacing: 10
            rowSpacing: 5
            verticalItemAlignment: Grid.AlignVCenter

            KyLabel { width: 150; horizontalAlignment: Text.AlignRight; font.bold: true; text: qsTr("Player since") }
            // Never zero wide: the grid would skip an empty value and shift the rows after it.
            KyLabel { width: Math.max(implicitWidth, 200); text: root.field("creationDate") }
            KyLabel { width: 150; horizontalAlignment: Text.AlignRight; font.bold: true; text: qsTr("Username") }
            KyLabel { objectName: "pseudoLabel"; width: Math.max(implicitWidth, 200); text: root.field("pseudo"); textFormat: Text.PlainText }

            ProfileFieldLabel { text: qsTr("First Name*"); target: firstname }
            KyTextField { id: firstname; objectName: "firstname"; text: root.field("firstname"); style: KyTextFieldStyle { fieldWidth: 200 } }
            ProfileFieldLabel { text: qsTr("Last Name"); target: lastname }
            KyTextField { id: lastname; objectName: "lastname"; text: root.field("lastname"); style: KyTextFieldStyle { fieldWidth: 200 } }
            ProfileFieldLabel { text: qsTr("E-mail*"); target: mail }
            KyTextField { id: mail; objectName: "mail"; text: root.field("mail"); style: KyTextFieldStyle { fieldWidth: 200 } }
            ProfileFieldLabel { text: qsTr("Phone number*"); target: phone }
            KyTextField {
                id: phone
                objectName: "phone"
                text: root.field("phoneNumber")
                style: KyTextFieldStyle { fieldWidth: 200 }
                onActiveFocusChanged: if (!activeFocus && text !== "") phoneHint.visible = text.charAt(0) !== "+"
            }
            Item { visible: phoneHint.visible; width: 1; height: 1 }
            KyLabel {
                id: phoneHint
                objectName: "phoneHint"
                visible: false
                color: "red"
                text: qsTr("Please precise your country code with \"+\" before.\n(Ex.: +33 for France)")
            }
            ProfileFieldLabel { text: qsTr("Year of birth*"); target: year }
            KyTextField { id: year; objectName: "year"; text: root.field("birthdayYear"); style: KyTextFieldStyle { fieldWidth: 200 } }
            ProfileFieldLabel { text: qsTr("Country"); target: country }
            KyTextField { id: country; objectName: "country"; text: root.field("country"); style: KyTextFieldStyle { fieldWidth: 200 } }
            ProfileFieldLabel { text: qsTr("Region"); target: region }
            KyTextField { id: region; objectName: "region"; text: root.field("region"); style: KyTextFieldStyle { fieldWidth: 200 } }
            ProfileFieldLabel { text: qsTr("Zip Code"); target: zip }
            KyTextField { id: zip; objectName: "zip"; text: root.field("zip"); style: KyTextFieldStyle { fieldWidth: 200 } }
            ProfileFieldLabel { text: qsTr("Facebook ID"); target: facebook }
            KyTextField { id: facebook; objectName: "facebook"; text: root.field("facebookID"); style: KyTextFieldStyle { fieldWidth: 200 } }
            ProfileFieldLabel { text: qsTr("Instagram ID"); target: instagram }
            KyTextField { id: instagram; objectName: "instagram"; text: root.field("instagramID"); style: KyTextFieldStyle { fieldWidth: 200 } }
            ProfileFieldLabel { text: qsTr("Youtube ID"); target: youtube }
            KyTextField { id: youtube; objectName: "youtube"; text: root.field("youtubeID"); style: KyTextFieldStyle { fieldWidth: 200 } }
            ProfileFieldLabel { text: qsTr("Snapchat ID"); target: snapchat }
            KyTextField { id: snapchat; objectName: "snapchat"; text: root.field("snapchatID"); style: KyTextFieldStyle { fieldWidth: 200 } }
            ProfileFieldLabel { text: qsTr("Twitter ID"); target: twitter }
            KyTextField { id: twitter; objectName: "twitter"; text: root.field("twitterID"); style: KyTextFieldStyle { fieldWidth: 200 } }
            ProfileFieldLabel { text: qsTr("LinkedIn ID"); target: linkedIn }
            KyTextField { id: linkedIn; objectName: "linkedIn"; text: root.field("linkedInID"); style: KyTextFieldStyle { fieldWidth: 200 } }
        }

        KyLabel {
            color: "#888888"
            font.italic: true
            text: qsTr("* Required fields")
        }
        Button {
            objectName: "changePassword"
            text: qsTr("Change your password")
            style: KyButtonStyle {}
            onClicked: ProfileManager.askChangePassword()
        }
        Button {
            objectName: "apply"
            text: qsTr("Apply")
            style: KyButtonStyle {}
            onClicked: ProfileManager.applyChanges(firstname.text, lastname.text, mail.text, avatarImage.source,
                                                   phone.text, year.text, country.text, region.text, zip.text,
                                                   facebook.text, instagram.text, youtube.text, snapchat.text,
                                                   twitter.text, linkedIn.text)
        }
        KyRichLabel {
            objectName: "deletionLine"
            text: qsTr("If you want to delete your velto account, please contact us at ")
                  + "<a href=\"mailto:" + root.supportEmail + "\">" + root.supportEmail + "</a>"
        }
    }
}
