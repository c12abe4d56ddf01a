import QtQuick 2.15
import QtQuick.Layouts 1.15
import "../Util"

// The community page: the tutorials, the file-sharing site, the documents and the links; only
// the view of the entry chosen in the left menu is shown, the others keep their state.
Rectangle {
    id: root
    property int currentMenu: 0
    property var communityManager: typeof CommunityManager !== "undefined" ? CommunityManager : null
    property var profileManager: typeof ProfileManager !== "undefined" ? ProfileManager : null
    readonly property string locale: typeof tr !== "undefined" && tr && tr.locale ? tr.locale : ""
    // No profile (nobody logged in) counts as no instrument.
    readonly property int nbKyZidur: profileManager && profileManager.currentProfile
                                     ? profileManager.currentProfile.nbKyZidur || 0 : 0
    readonly property string makerSite: communityManager ? communityManager.makerSiteUrl : ""

    readonly property alias tutorialsView: tutorials
    readonly property alias fileSharingView: fileSharing
    readonly property alias documentsView: documents
    readonly property alias linksView: links

    color: mainWindow.generalBgColor

    TutorialsMenu {
        id: tutorials
        anchors.fill: parent
        visible: root.currentMenu === 0
    }

    FileSharingMenu {
        id: fileSharing
        anchors.fill: parent
        visible: root.currentMenu === 1
    }

    KyScrollView {
        id: documents
        objectName: "documentsView"
        anchors.fill: parent
        visible: root.currentMenu === 2
        paddings: 30
        noHorizontalScroll: true

        ColumnLayout {
            width: documents.viewport.width - 60
            spacing: 20
            KyLabel {
                text: qsTr("Manuals")
                fontPointSize: 25
            }
            CommunityLinkRow {
                objectName: "manualRow"
                Layout.fillWidth: true
                imageSource: "/img/manual.png"
                imageSourceSize: Qt.size(250, 250)
                text: qsTr("This comprehensive manual explains all technical aspects of the ri-diror O.")
                buttonText: qsTr("Download manual")
                link: root.makerSite + qsTr("user_guide_en")
            }
            CommunityLinkRow {
                objectName: "manualSRow"
                Layout.fillWidth: true
                imageSource: "/img/manual_S.png"
                imageSourceSize: Qt.size(250, 250)
                text: qsTr("This comprehensive manual explains all technical aspects of the di-ridev I.")
                buttonText: qsTr("Download manual")
                link: root.makerSite + qsTr("user_guide_S_en")
            }
            CommunityLinkRow {
                objectName: "kyNoteRow"
                Layout.fillWidth: true
                imageSource: "/img/ky-note.png"
                imageSourceSize: Qt.size(150, 150)
                text: qsTr("Understand everything about notes, intervals, chords and modes on the di-radud.")
                buttonText: qsTr("Download ky-note")
                link: root.makerSite + "ky-note"
            }
        }
    }

    KyScrollView {
        id: links
        objectName: "linksView"
        anchors.fill: parent
        visible: root.currentMenu === 3
        paddings: 30
        noHorizontalScroll: true

        ColumnLayout {
            width: links.viewport.width - 60
            spacing: 10

            KyLabel {
                text: qsTr("The velto community on Facebook")
                fontPointSize: 25
            }
            CommunityLinkRow {
                objectName: "groupRow"
                Layout.fillWidth: true
                imageSource: "/img/facebook.png"
                textFormat: Text.RichText
                text: qsTr("<p>If you have a Facebook profile, you can access the private group \"The velto community\".<br>Don't hesitate to share your own videos.</p>%1")
                      .arg(root.nbKyZidur === 0
                           ? qsTr("<p style=\"color:red\">WARNING: You have to associate a di-radud to your account to join the ky-community.</p>")
                           : "")
                buttonText: qsTr("Join the group")
                buttonEnabled: root.nbKyZidur > 0
                link: root.makerSite + "facebook-community"
            }

            KyLabel {
                text: qsTr("The velto community on Discord")
                fontPointSize: 25
                Layout.topMargin: 10
            }
            CommunityLinkRow {
                objectName: "chatRow"
                Layout.fillWidth: true
                imageSource: "/img/discord.png"
                text: qsTr("Come talk with other velto players on an instant chat, and set up musical meetings in your area!")
                buttonText: qsTr("Receive an invitation")
                link: root.communityManager ? root.communityManager.chatInvitationUrl : ""
            }

            KyLabel {
                text: qsTr("The velto community's forum")
                fontPointSize: 25
                Layout.topMargin: 10
            }
            CommunityLinkRow {
                objectName: "forumRow"
                Layout.fillWidth: true
                imageSource: "/img/forum.png"
                text: qsTr("Download ky-musics, learn them, and bring your contribution by commenting and sharing your own ky-musics.")
                buttonText: qsTr("Visit the forum")
                link: root.makerSite + qsTr("en/forum/")
            }

            // A French community's own application: this section exists in French only.
            KyLabel {
                objectName: "scalesHeading"
                visible: root.locale === "fr_FR"
                text: "ky-scales, le dictionnaire de gammes pour le di-radud"
                fontPointSize: 25
                Layout.topMargin: 10
            }
            CommunityLinkRow {
                objectName: "scalesRow"
                visible: root.locale === "fr_FR"
                Layout.fillWidth: true
                imageSource: "/img/ky-scales.png"
                text: "Conçue par un membre de la ky-community, cette application est utile pour découvrir de nouvelles gammes (également accessible sur smartphone)"
                buttonText: "Utiliser ky-scales"
                link: root.communityManager ? root.communityManager.scalesAppUrl : ""
            }

            KyLabel {
                text: qsTr("Practical guide")
                fontPointSize: 25
                Layout.topMargin: 10
            }
            CommunityLinkRow {
                objectName: "guideRow"
                Layout.fillWidth: true
                imageSource: root.locale === "fr_FR" ? "/img/pratical-guide_fr_FR.png" : "/img/pratical-guide_en_US.png"
                text: qsTr("Centralizing all the resources you may need, this web page organizes them to help you get started, take good reflexes, and deepen at your own pace.")
                buttonText: qsTr("Access the practical guide")
                link: root.makerSite + qsTr("en/practical-guide")
            }
        }
    }
}
