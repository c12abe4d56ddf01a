.pragma library

// How the slot views (sounds, musics, slot choice) spread an instrument's slots over its
// keyboards. N is the number of keys of the model's left keyboard; the S and L models turn the
// left keyboard's bottom row into page keys "P1" to "P3".

var TypeUnknown = 0
var TypePro = 1
var TypeS = 2
var TypeL = 3

var PageCount = 3
var ColorWhite = 0
var ColorRed = 1
var ColorGreen = 2

function keysOnLeft(deviceType) {
    return deviceType === TypeS ? 26 : 58
}

function isPaged(deviceType) {
    return deviceType === TypeS || deviceType === TypeL
}

function pageSize(deviceType, music) {
    var n = keysOnLeft(deviceType)
    return music ? n - 3 : 2 * n - 3
}

// The page a key stands for, or -1 when it is a slot key.
function pageOfKeyId(keyId) {
    return keyId < 0 ? -(keyId + 1) : -1
}

// Whether the key with this layout id on the left keyboard is a page key.
function isPageKey(deviceType, onLeftKeyboard, layoutKeyId) {
    var n = keysOnLeft(deviceType)
    return isPaged(deviceType) && onLeftKeyboard && layoutKeyId >= n - 3 && layoutKeyId <= n - 1
}

// The slot a key of the layout shows, for the given page.
function slotOfKey(deviceType, onLeftKeyboard, layoutKeyId, page, music) {
    var n = keysOnLeft(deviceType)
    var pageStart = isPaged(deviceType) ? page * pageSize(deviceType, music) : 0
    if (music)
        return layoutKeyId + pageStart
    return (onLeftKeyboard ? n + layoutKeyId : layoutKeyId) + pageStart
}

// The layouts of a model and view style: the names of KeyboardLayouts' functions and
// whether the right keyboard's view stands to the left.
function layoutNames(deviceType, mirror) {
    var s = deviceType === TypeS
    return {
        "right": (s ? "rightKeyboardSLayout" : "rightKeyboardLayout") + (mirror ? "Mirrored" : ""),
        "left": (s ? "leftKeyboardSLayout" : "leftKeyboardLayout") + (mirror ? "Mirrored" : ""),
        "rightFirst": !mirror
    }
}

// Turns a copy of a keyboard's layout into a slot view for one page: slot keys get the slot as
// id and slot + 1 as name, page keys a negative id, "P1".."P3" and the current page's colour.
function applyPaging(layout, deviceType, onLeftKeyboard, page, music) {
    var keys = layout.keys
    for (var i = 0; i < keys.length; ++i) {
        var key = keys[i]
        var id = key.keyId
        if (isPageKey(deviceType, onLeftKeyboard, id)) {
            var p = keysOnLeft(deviceType) - 1 - id
            key.keyId = -(p + 1)
            key.name = "P" + (p + 1)
            key.color = p === page ? (music ? ColorGreen : ColorRed) : ColorWhite
            key.draggable = false
        } else {
            var slot = slotOfKey(deviceType, onLeftKeyboard, id, page, music)
            key.keyId = slot
            key.name = String(slot + 1)
            key.color = ColorWhite
        }
    }
    return layout
}
