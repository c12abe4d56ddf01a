import QtQuick 2.15
import QtQuick.Controls 1.4
import QtQuick.Layouts 1.15
import "../Util"
import "../KyStyles"

// The tutorials: the video player, one button per top video and the collapsible tree of
// tutorial types, sections, categories and tutorials.
KyScrollView {
    id: root
    objectName: "tutorialsMenu"

    property var communityManager: typeof CommunityManager !== "undefined" ? CommunityManager : null
    // What the player shows; the web player itself is made only once there is a video, so that
    // the web engine does not start for a page that has nothing to play.
    property string playerUrl: ""
    property bool fullWindow: false
    readonly property alias player: playerLoader.item
    readonly property real playerWidth: fullWindow ? fullWindowSize().width : 560
    readonly property real playerHeight: fullWindow ? fullWindowSize().height : 315

    // The largest 16:9 player that fits in the view without leaving the window.
    function fullWindowSize() {
        var h = Math.min(root.viewport.height - root.topPadding - root.bottomPadding,
                         column.width * 720 / 1280)
        return Qt.size(h * 1280 / 720, h)
    }

    function play(link) {
        if (playerLoader.item && playerLoader.item.url.toString() === link)
            playerLoader.item.reload()
        root.playerUrl = link
    }

    function playFromTree(link) {
        root.scrollToTop()
        root.play(link)
    }

    function setFullWindow(on) {
        root.fullWindow = on
    }

    paddings: 30
    noHorizontalScroll: true

    function playFirstTopVideo(nbTopVideos) {
        if (nbTopVideos > 0)
            root.play(root.communityManager.topVideoLink(0, false))
    }

    // The page is built the first time it is shown, often after the catalogue came. Shown while
    // the catalogue could not be reached, it asks for it again.
    Component.onCompleted: {
        if (root.communityManager)
            root.playFirstTopVideo(root.communityManager.nbTopVideos)
        root.askAgainIfUnreachable()
    }
    onVisibleChanged: root.askAgainIfUnreachable()
    function askAgainIfUnreachable() {
        if (root.visible && root.communityManager && root.communityManager.unreachable === true)
            root.communityManager.askTutorials()
    }

    Connections {
        target: root.communityManager
        ignoreUnknownSignals: true
        function onNbTopVideosChanged(nbTopVideos) {
            root.playFirstTopVideo(nbTopVideos)
        }
    }

    Column {
        id: column
        width: root.viewport.width - root.leftPadding - root.rightPadding
        spacing: 30

        // The catalogue is still on its way from the service: the page says so rather than
        // staying empty.
        Row {
            objectName: "tutorialsLoading"
            anchors.horizontalCenter: parent.horizontalCenter
            spacing: 10
            visible: root.communityManager !== null && root.communityManager.loading === true
            BusyIndicator {
                width: 30
                height: 30
                running: parent.visible
                style: KyBusyIndicatorStyle {}
            }
            KyLabel {
                anchors.verticalCenter: parent.verticalCenter
                text: qsTr("Loading the tutorials...")
                fontPointSize: 18
            }
        }

        Rectangle {
            id: playerFrame
            objectName: "playerFrame"
            anchors.horizontalCenter: parent.horizontalCenter
            width: root.playerWidth
            height: root.playerHeight
            color: mainWindow.generalItemColor

            Loader {
                id: playerLoader
                anchors.fill: parent
                active: root.playerUrl !== ""
                // By address, so that the web engine is loaded only with the first video.
                source: active ? "../Util/KyYoutubePlayer.qml" : ""
                onLoaded: {
                    item.objectName = "tutorialPlayer"
                    item.webView.settings.fullScreenSupportEnabled = true
                    item.url = Qt.binding(function() { return root.playerUrl })
                }
            }
            // No catalogue, none on its way: the program's own words and a way to try again,
            // where the player would be.
            KyUnreachablePage {
                objectName: "tutorialsUnreachable"
                anchors.fill: parent
                dark: true
                unreachable: root.communityManager !== null && root.communityManager.unreachable === true
                onRetried: root.communityManager.askTutorials()
            }
            Connections {
                target: playerLoader.item ? playerLoader.item.webView : null
                ignoreUnknownSignals: true
                function onFullScreenRequested(request) {
                    root.setFullWindow(request.toggleOn)
                    request.accept()
                }
            }
        }

        // The top videos' buttons, all as wide as the longest name needs (220 at least), on as
        // many rows as the view's width asks: a French name overflowed its button, and three
        // buttons in one row were cut at both edges of the smallest window.
        Grid {
            id: topVideoButtons
            objectName: "topVideoButtons"
            anchors.horizontalCenter: parent.horizontalCenter
            spacing: 30
            readonly property real buttonWidth: {
                var widest = 220
                for (var i = 0; i < buttonRepeater.count; ++i) {
                    var button = buttonRepeater.itemAt(i)
                    if (button)
                        widest = Math.max(widest, button.implicitWidth)
                }
                return Math.min(Math.ceil(widest), column.width)
            }
            columns: Math.max(1, Math.min(buttonRepeater.count, Math.floor((column.width + spacing) / (buttonWidth + spacing))))
            Repeater {
                id: buttonRepeater
                model: root.communityManager ? root.communityManager.nbTopVideos : 0
                Button {
                    objectName: "topVideoButton" + index
                    width: topVideoButtons.buttonWidth
                    text: root.communityManager.topVideoName(index)
                    style: KyButtonStyle { buttonHeight: 50; textFontPointSize: 20 }
                    onClicked: root.play(root.communityManager.topVideoLink(index, true))
                }
            }
        }

        Column {
            objectName: "tutorialTree"
            width: parent.width
            Repeater {
                model: root.communityManager ? root.communityManager.nbTutorialTypes : 0
                Column {
                    id: typeRow
                    property int typeId: index
                    property bool expanded: false
                    readonly property string name: root.communityManager.tutorialTypeName(typeId)
                    readonly property int nbSections: root.communityManager.tutorialTypeNbSections(typeId)
                    objectName: "tutorialType" + typeId
                    width: parent.width

                    Rectangle {
                        width: parent.width
                        height: 1
                        visible: typeRow.typeId > 0
                        color: mainWindow.generalSeparatorColor
                    }
                    TreeHeader {
                        objectName: "typeHeader"
                        width: parent.width
                        text: typeRow.name
                        fontPointSize: 30
                        textColor: mainWindow.generalTextNegativeColor
                        color: mainWindow.generalItemColor
                        leftMargin: 10
                        iconSize: 25
                        showIcon: true
                        expanded: typeRow.expanded
                        onClicked: typeRow.expanded = !typeRow.expanded
                    }
                    Column {
                        width: parent.width
                        visible: typeRow.expanded
                        Repeater {
                            model: typeRow.nbSections
                            Column {
                                id: sectionRow
                                property int sectionId: index
                                property bool expanded: false
                                readonly property string name: root.communityManager.tutorialSectionName(typeRow.typeId, sectionId)
                                readonly property int nbCategories: root.communityManager.tutorialSectionNbCategories(typeRow.typeId, sectionId)
                                width: parent.width
                                Rectangle { width: parent.width; height: 1; color: mainWindow.generalSeparatorLightColor }
                                TreeHeader {
                                    objectName: "sectionHeader"
                                    width: parent.width
                                    text: sectionRow.name
                                    fontPointSize: 20
                                    leftMargin: 30
                                    iconSize: 20
                                    showIcon: true
                                    expanded: sectionRow.expanded
                                    onClicked: sectionRow.expanded = !sectionRow.expanded
                                }
                                Column {
                                    width: parent.width
                                    visible: sectionRow.expanded
                                    Repeater {
                                        model: sectionRow.nbCategories
                                        Column {
                                            id: categoryRow
                                            property int categoryId: index
                                            property bool expanded: false
                                            readonly property string name: root.communityManager.tutorialCategoryName(typeRow.typeId, sectionRow.sectionId, categoryId)
                                            readonly property string link: root.communityManager.tutorialCategoryLink(typeRow.typeId, sectionRow.sectionId, categoryId)
                                            readonly property int nbTutorials: root.communityManager.tutorialCategoryNbTutorials(typeRow.typeId, sectionRow.sectionId, categoryId)
                                            width: parent.width
                                            Rectangle { width: parent.width; height: 1; color: mainWindow.generalSeparatorLightColor }
                                            TreeHeader {
                                                objectName: "categoryHeader"
                                                width: parent.width
                                                text: categoryRow.name
                                                fontPointSize: 16
                                                leftMargin: 60
                                                iconSize: 15
                                                showIcon: categoryRow.nbTutorials > 0
                                                pointingHand: categoryRow.nbTutorials === 0
                                                expanded: categoryRow.expanded
                                                onClicked: {
                                                    if (categoryRow.nbTutorials > 0)
                                                        categoryRow.expanded = !categoryRow.expanded
                                                    else
                                                        root.playFromTree(categoryRow.link)
                                                }
                                            }
                                            Column {
                                                width: parent.width
                                                visible: categoryRow.expanded
                                                Repeater {
                                                    model: categoryRow.nbTutorials
                                                    Column {
                                                        id: tutorialRow
                                                        readonly property string name: root.communityManager.tutorialName(typeRow.typeId, sectionRow.sectionId, categoryRow.categoryId, index)
                                                        readonly property string link: root.communityManager.tutorialLink(typeRow.typeId, sectionRow.sectionId, categoryRow.categoryId, index)
                                                        width: parent.width
                                                        Rectangle { width: parent.width; height: 1; color: mainWindow.generalSeparatorLightColor }
                                                        TreeHeader {
                                                            objectName: "tutorialHeader"
                                                            width: parent.width
                                                            text: tutorialRow.name
                                                            fontPointSize: 14
                                                            leftMargin: 90
                                                            showIcon: false
                                                            pointingHand: true
                                                            onClicked: root.playFromTree(tutorialRow.link)
                                                        }
                                                    }
                                                }
                                            }
                                        }
                                    }
                                }
                            }
                        }
                    }
                }
            }
        }
    }
}
