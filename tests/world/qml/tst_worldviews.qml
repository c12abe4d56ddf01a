import QtQuick 2.15
import QtTest 1.2
import "qrc:/World"
import "qrc:/World/WorldLogic.js" as WorldLogic
import "../../support/RemoteFetch.js" as RemoteFetch

TestCase {
    id: testCase
    name: "WorldViews"
    width: 1920
    height: 1080
    when: windowShown
    visible: true

    Component { id: headerComponent; WorldHeader { width: 1920; height: 1080 } }
    Component { id: detailsComponent; GameDetails { width: 575; height: 600 } }
    Component { id: listComponent; GameListMenu { width: 500; height: 200 } }
    Component { id: playlistGameComponent; PlaylistGame { width: 600 } }
    Component { id: labelsComponent; WorldLabels {} }
    Component { id: styleModalComponent; StyleDetailsModal { width: 1200; height: 800; state: "visible" } }
    Component { id: iconComponent; GameIcon {} }
    Component { id: pageComponent; WorldPage { width: 1920; height: 1080 } }

    function findByName(item, name) {
        if (!item)
            return null
        if (item.objectName === name)
            return item
        for (var i = 0; i < item.children.length; ++i) {
            var found = findByName(item.children[i], name)
            if (found)
                return found
        }
        return null
    }

    // Grades and the stars to the next one, at and around the bounds.
    function test_grades_data() {
        return [
            { tag: "0", stars: 0, grade: "Beginner", next: "Next rank : 5" },
            { tag: "5", stars: 5, grade: "Beginner", next: "Next rank : 0" },
            { tag: "6", stars: 6, grade: "Challenger", next: "Next rank : 7" },
            { tag: "602", stars: 602, grade: "King", next: "Next rank : 0" },
            { tag: "603", stars: 603, grade: "Legend", next: "" }
        ]
    }
    function test_grades(data) {
        var header = createTemporaryObject(headerComponent, testCase, { userNbStars: data.stars, totalNbStars: 700 })
        verify(header)
        compare(findByName(header, "grade").text, data.grade)
        compare(findByName(header, "nextRank").text, data.next)
        compare(findByName(header, "stars").text, data.stars + "/700")
    }

    function test_tabsAndBack() {
        var header = createTemporaryObject(headerComponent, testCase)
        var backs = 0
        header.back.connect(function () { backs++ })
        mouseClick(findByName(header, "playlistTab"))
        compare(header.currentMenu, 1)
        mouseClick(findByName(header, "mapTab"))
        compare(header.currentMenu, 0)
        mouseClick(findByName(header, "backLabel"))
        compare(backs, 1)
    }

    // A map that could not be loaded: the page says so while it has none, and each of its showings
    // asks for it again.
    function test_mapNotLoaded() {
        WorldManager.worldLoadFailed = true
        WorldManager.retries = 0
        var page = createTemporaryObject(pageComponent, testCase)
        verify(page)
        page.welcomeOpened = false
        compare(WorldManager.retries, 1)
        var box = findByName(page, "worldNotLoadedBox")
        verify(box.visible)
        page.visible = false
        page.visible = true
        compare(WorldManager.retries, 2)
        // An older map shown meanwhile: nothing to say.
        WorldManager.worldMap = ({ format: 4 })
        verify(!box.visible)
        WorldManager.worldMap = ({})
        verify(box.visible)
        WorldManager.worldLoadFailed = false
        verify(!box.visible)
        WorldManager.worldMap = undefined
    }

    // Welcome: always while neither welcome va-reze has a star, else until the video was seen.
    function test_welcomeRule_data() {
        return [
            { tag: "no star, seen", a: 0, b: 0, seen: true, opened: true },
            { tag: "no star, not seen", a: 0, b: 0, seen: false, opened: true },
            { tag: "stars on 1601, seen", a: 2, b: 0, seen: true, opened: false },
            { tag: "stars on 1699, not seen", a: 0, b: 1, seen: false, opened: true }
        ]
    }
    function test_welcomeRule(data) {
        compare(WorldLogic.welcomeOpened(data.a, data.b, data.seen), data.opened)
    }
    function test_welcomeGame() {
        compare(WorldLogic.welcomeGameId("en_US"), 1699)
        compare(WorldLogic.welcomeGameId("fr_FR"), 1601)
    }

    function test_paging_data() {
        return [
            { tag: "empty", rows: 0, pages: 0 },
            { tag: "12 rows", rows: 12, pages: 1 },
            { tag: "13 rows", rows: 13, pages: 2 },
            { tag: "25 rows", rows: 25, pages: 3 }
        ]
    }
    function test_paging(data) {
        compare(WorldLogic.nbPages(data.rows, 12), data.pages)
    }
    function test_pageAfterSearch() {
        // On page 3, a search leaving 5 entries brings the view back to page 1.
        compare(WorldLogic.pulledBackPage(2, WorldLogic.nbPages(5, 12)), 0)
        compare(WorldLogic.pulledBackPage(2, 0), 0)
        compare(WorldLogic.pulledBackPage(1, 3), 1)
        verify(WorldLogic.rowInPage(12, 1, 12))
        verify(!WorldLogic.rowInPage(24, 1, 12))
    }
    function test_searchPattern() {
        verify(WorldLogic.searchPattern("bl.es").test("BLUES"))
        // An unbalanced bracket is no pattern: the previous filter stays.
        compare(WorldLogic.searchPattern("("), null)
    }

    function test_lockList() {
        var games = [{ id: 1, name: "Intro" }, { id: 2, name: "Next <one>" }, { id: 3, name: "Last" }]
        compare(WorldLogic.lockList([3, 1], games), "<ul><li><b>Last</b></li><li><b>Intro</b></li></ul>")
        compare(WorldLogic.lockList([2], games), "<ul><li><b>Next &lt;one&gt;</b></li></ul>")
        compare(WorldLogic.lockList([], games), "<ul></ul>")
    }

    function test_availability() {
        verify(WorldLogic.availableIn({ en_US: true, fr_FR: false }, "en_US"))
        verify(!WorldLogic.availableIn({ en_US: true, fr_FR: false }, "fr_FR"))
        verify(WorldLogic.availableIn(true, "fr_FR"))
        verify(!WorldLogic.availableIn(undefined, "fr_FR"))
    }

    function test_roads() {
        compare(WorldLogic.roadGameId({ styleId: 1 }), -1)
        compare(WorldLogic.roadGameId({ styleId: 1, gameId: 0 }), -1)
        compare(WorldLogic.roadGameId({ styleId: 1, gameId: 7 }), 7)
        // A road without a va-reze is looked up as -1, which is never unlocked: it stays dimmed.
        verify(!WorldLogic.roadUnlocked(-1, function (id) { return id === 7 }))
        verify(WorldLogic.roadUnlocked(7, function (id) { return id === 7 }))
    }

    function test_visiblePart() {
        verify(WorldLogic.meets(100, 100, 50, 50, 150, 150, 10, 10))   // touching
        verify(!WorldLogic.meets(100, 100, 49, 49, 150, 150, 10, 10))
        verify(!WorldLogic.meets(300, 0, 10, 10, 0, 0, 200, 200))
    }

    function test_webAddresses() {
        verify(WorldLogic.isWebAddress("https://example.org/video"))
        verify(WorldLogic.isWebAddress("HTTP://example.org"))
        verify(!WorldLogic.isWebAddress("file:///etc/passwd"))
        verify(!WorldLogic.isWebAddress("javascript:alert(1)"))
        verify(!WorldLogic.isWebAddress("mailto:someone@example.org"))
    }

    // The size a world picture is read at: the size drawn, within 4096 a side, never 0.
    function test_pictureSize_data() {
        return [
            { tag: "drawn size", w: 40, h: 30, rw: 40, rh: 30 },
            { tag: "rounded", w: 120.4, h: 80.6, rw: 120, rh: 81 },
            { tag: "no size", w: 0, h: 0, rw: 1, rh: 1 },
            { tag: "missing", w: undefined, h: undefined, rw: 1, rh: 1 },
            { tag: "negative", w: -5, h: 10, rw: 1, rh: 10 },
            { tag: "23000 square", w: 23000, h: 23000, rw: 4096, rh: 4096 },
            { tag: "wide", w: 30000, h: 1000, rw: 4096, rh: 136 },
            { tag: "detailed map", w: 7680, h: 4320, rw: 4096, rh: 2304 }
        ]
    }
    function test_pictureSize(data) {
        var size = WorldLogic.pictureSize(data.w, data.h)
        compare(size.width, data.rw)
        compare(size.height, data.rh)
    }

    function test_iconBox() {
        var box = WorldLogic.iconBox({ imgX: -10, imgY: 5, width: 60, height: 20 })
        compare(box.width, 60)
        compare(box.height, 30.96)
        compare(box.discX, 10)
        compare(box.imageY, 5)
    }

    // One variant: "Let's go !" alone; two: "Initiation" and "Expert".
    function test_variants_data() {
        return [
            { tag: "one variant", ids: [11], first: "Let's go !", expert: false, stars: "0/3" },
            { tag: "two variants", ids: [11, 12], first: "Initiation", expert: true, stars: "0/6" }
        ]
    }
    function test_variants(data) {
        var game = { id: 10, gamesId: data.ids, name: "Quest", maxStars: 3, dependsOn: [] }
        WorldManager.unlocked = true
        var details = createTemporaryObject(detailsComponent, testCase, { game: game })
        verify(details)
        compare(findByName(details, "loadFirstVariant").text, data.first)
        compare(findByName(details, "loadFirstVariant").gameId, 11)
        compare(findByName(details, "loadSecondVariant").visible, data.expert)
        compare(WorldLogic.rowStarsText(game, function () { return 0 }), data.stars)
        compare(WorldLogic.rowStarsText(game, function (id) { return id === 11 ? 2 : 1 }),
                data.expert ? "3/6" : "2/3")
        // Locked: the lock text, no load button.
        WorldManager.unlocked = false
        details.progressGeneration++
        verify(!details.unlocked)
        verify(findByName(details, "lockText").visible)
        verify(!findByName(details, "loadFirstVariant").visible)
    }

    function test_listSelectsFirstOnNewModel() {
        var list = createTemporaryObject(listComponent, testCase)
        list.gameModel = [{ id: 1, name: "A", gamesId: [1], maxStars: 3 }, { id: 2, name: "B", gamesId: [2], maxStars: 3 }]
        list.currentSelectedGameIndex = 1
        list.gameModel = [{ id: 3, name: "C", gamesId: [3], maxStars: 3 }]
        compare(list.currentSelectedGameIndex, 0)
    }

    // Names from the map and the account holding markup and a remote picture: every view shows
    // them as written and none asks the listener for the picture.
    function test_namesShownAsText() {
        var name = RemoteFetch.hostileName(listenerPort)
        ProfileManager.currentProfile.pseudo = name
        var header = createTemporaryObject(headerComponent, testCase)
        compare(findByName(header, "pseudo").text, name)
        var game = { id: 1, name: name, gamesId: [11], maxStars: 3, shortDescription: "", description: "",
                     betaText: "" }
        verify(createTemporaryObject(listComponent, testCase, { gameModel: [game] }))
        verify(createTemporaryObject(detailsComponent, testCase, { game: game }))
        verify(createTemporaryObject(playlistGameComponent, testCase,
                                     { game: { styleId: 5, styleName: { en_US: name }, difficulty: "easy" } }))
        verify(createTemporaryObject(labelsComponent, testCase, { name: name }))
        verify(createTemporaryObject(iconComponent, testCase, { styleName: name }))
        for (var available = 0; available < 2; ++available)
            verify(createTemporaryObject(styleModalComponent, testCase,
                                         { style: { id: 5, styleName: { en_US: name }, available: available === 1,
                                                    kygames: { en_US: [1] } } }))
        waitForRendering(testCase)
        var control = RemoteFetch.showControl(testCase, listenerPort)
        tryVerify(function () { return RemoteFetch.paths(listenerRequests).indexOf("/control") >= 0 }, 10000)
        compare(RemoteFetch.paths(listenerRequests).filter(function (p) { return p !== "/control" }), [])
        control.destroy()
        ProfileManager.currentProfile.pseudo = ""
    }
}
