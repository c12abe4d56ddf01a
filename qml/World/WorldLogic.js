.pragma library

// The va-reze page's rules that need no view: grades, the welcome rule, paging, the lock
// list, variants, availability, road lighting and the visible-part test.

// Upper bounds of the grades by stars (included); above the last, the last grade.
var gradeBounds = [5, 13, 26, 47, 81, 136, 225, 369, 602]

// Index of the grade (0 "Beginner" ... 9 "Legend").
function gradeIndex(stars) {
    for (var i = 0; i < gradeBounds.length; ++i)
        if (stars <= gradeBounds[i])
            return i
    return gradeBounds.length
}

// Stars left to the next grade; -1 when there is no next grade.
function starsToNextGrade(stars) {
    var i = gradeIndex(stars)
    return i < gradeBounds.length ? gradeBounds[i] - stars : -1
}

// Whether the welcome modal shows after a progress change: always while neither welcome
// va-reze has a star, otherwise until the video was seen.
function welcomeOpened(starsOn1601, starsOn1699, videoSeen) {
    if (starsOn1601 <= 0 && starsOn1699 <= 0)
        return true
    return !videoSeen
}

function welcomeGameId(locale) {
    return locale === "en_US" ? 1699 : 1601
}

function nbPages(rows, perPage) {
    if (!(rows > 0))
        return 0
    return Math.ceil(rows / perPage)
}

// The current page once the number of pages fell: stepped back below it, never below 0.
function pulledBackPage(current, pages) {
    while (current >= pages && current > 0)
        --current
    return current
}

function rowInPage(row, page, perPage) {
    return row >= page * perPage && row < (page + 1) * perPage
}

// The search pattern, case-insensitive; null when the text is not a valid pattern (the
// caller keeps its previous filter).
function searchPattern(text) {
    try {
        return new RegExp(text, "i")
    } catch (e) {
        return null
    }
}

function escapeHtml(text) {
    return String(text).replace(/&/g, "&amp;").replace(/</g, "&lt;").replace(/>/g, "&gt;").replace(/"/g, "&quot;")
}

// "<ul><li><b>name</b></li>...</ul>" for the ids of dependsOn, in their order, named from
// the map's games.
function lockList(dependsOn, games) {
    var html = "<ul>"
    var ids = dependsOn || []
    for (var i = 0; i < ids.length; ++i) {
        var name = ""
        for (var j = 0; games && j < games.length; ++j) {
            if (games[j].id === ids[i]) {
                name = games[j].name
                break
            }
        }
        html += "<li><b>" + escapeHtml(name) + "</b></li>"
    }
    return html + "</ul>"
}

// The variants of a va-reze: the first (or Initiation) and the second (Expert) id, 0 when none.
function variants(game) {
    var ids = (game && game.gamesId) ? game.gamesId : []
    return { first: ids.length > 0 ? ids[0] : 0, second: ids.length > 1 ? ids[1] : 0 }
}

// The list row's "stars/maximum": both variants summed against twice "maxStars" for two.
function rowStarsText(game, nbStars) {
    var v = variants(game)
    var max = game && game.maxStars ? game.maxStars : 0
    if (v.second !== 0)
        return (nbStars(v.first) + nbStars(v.second)) + "/" + (2 * max)
    return nbStars(v.first) + "/" + max
}

// A per-locale value; a plain boolean counts for every locale.
function availableIn(available, locale) {
    if (typeof available === "boolean")
        return available
    return !!(available && available[locale] === true)
}

function localized(object, locale) {
    return object && object[locale] !== undefined ? object[locale] : ""
}

function roadGameId(road) {
    return road && road.gameId !== undefined && road.gameId !== 0 ? road.gameId : -1
}

function roadUnlocked(gameId, isUnlocked) {
    return gameId === 0 || isUnlocked(gameId)
}

// Whether a rectangle meets the visible part (touching edges meet).
function meets(x, y, w, h, vx, vy, vw, vh) {
    return !(x + w < vx || x > vx + vw || y + h < vy || y > vy + vh)
}

// Only web addresses leave the program or load in the video player.
function isWebAddress(url) {
    return /^https?:\/\//i.test(String(url))
}

// The size a picture of the world data is read at: the size it is drawn at, never more than
// 4096 a side (a larger one is stretched) and never 0, which would read the picture at whatever
// size it declares. The sizes come with the world data.
var maxPictureSide = 4096
function pictureSize(width, height) {
    var w = Math.max(1, Math.round(Number(width) || 0))
    var h = Math.max(1, Math.round(Number(height) || 0))
    var scale = Math.min(1, maxPictureSide / Math.max(w, h))
    return Qt.size(Math.max(1, Math.floor(w * scale)), Math.max(1, Math.floor(h * scale)))
}

// The box that holds a style's disc and illustration, in map units, with where each goes.
function iconBox(style) {
    var disc = 30.96
    var imgX = style.imgX || 0, imgY = style.imgY || 0
    var l = Math.max(0, -imgX), t = Math.max(0, -imgY)
    return {
        width: disc + l + Math.max(0, (style.width || 0) - disc - l),
        height: disc + t + Math.max(0, (style.height || 0) - disc - t),
        discX: l, discY: t, imageX: Math.max(0, imgX), imageY: Math.max(0, imgY)
    }
}

// The titles' script font: "Lobster" where it is installed, else the "Lobster Two" that the
// program ships from the system's free fonts, else the default family.
function titleFamily(families) {
    if (families.indexOf("Lobster") >= 0)
        return "Lobster"
    if (families.indexOf("Lobster Two") >= 0)
        return "Lobster Two"
    return ""
}
