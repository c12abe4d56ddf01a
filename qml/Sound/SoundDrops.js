.pragma library
.import "../Util/LibraryDrops.js" as LibraryDrops

// What a drop on the ze-vorod page carries: files, one key, rows, or a list.

// Files are taken only when every URL ends in "kysound" after at least one character.
function soundFiles(drop) {
    return LibraryDrops.filesEndingIn(drop, "kysound")
}

// Every URL of the drop, whatever its files, or none.
function allUrls(drop) {
    return LibraryDrops.allUrls(drop)
}

// The dragged key's slot, or -1 when the drop is no key.
function draggedKeySlot(drop) {
    return LibraryDrops.draggedKeySlot(drop)
}

// The dragged row object, or null.
function draggedRow(drop) {
    var source = drop ? drop.source : null
    if (!source || source.isListItem !== true || !source.originalParent)
        return null
    var item = source.originalParent.listItem
    return item !== undefined ? item : null
}

// The dragged list of a left column, or null.
function draggedList(drop) {
    return LibraryDrops.draggedList(drop)
}

// The row objects a drag of rows or keys carries; a key's slot is asked of the manager.
// Empty for files, lists or nothing.
function draggedRows(drop, manager) {
    return LibraryDrops.draggedRows(drop, manager ? function(slot, serialNumber) {
        return manager.getSoundFromIndexInDeviceForQML(slot, serialNumber)
    } : null)
}

// List types as the lists' records number them.
var ListCustom = 1
var ListAll = 2
var ListDevice = 4

// Whether a drag hovering a list of the left column highlights it: custom and instrument lists
// take anything, "My ze-vorods" files and rows it does not already hold as the user's own
// (not stored locally, official, or of a va-reze). A dragged list never highlights a row.
function listHighlights(listType, acceptsDrops, drag, manager) {
    if (!acceptsDrops || !drag || draggedList(drag))
        return false
    if (listType === ListCustom || listType === ListDevice)
        return true
    if (listType !== ListAll)
        return false
    if (drag.hasUrls)
        return true
    var rows = draggedRows(drag, manager)
    for (var i = 0; i < rows.length; ++i) {
        var row = rows[i]
        if (row && (row.isLocal !== true || row.userID === 1 || row.associatedGameId > 0))
            return true
    }
    return false
}
