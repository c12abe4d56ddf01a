.pragma library
.import "../Util/LibraryDrops.js" as LibraryDrops

// What a drop on the ky-music page carries: files, one key, rows, or a list.

// Files are taken only when every URL ends in "kymusic" after at least one character.
function musicFiles(drop) {
    return LibraryDrops.filesEndingIn(drop, "kymusic")
}

// The row objects a drag of rows or keys carries; a key's slot is asked of the manager, and
// an empty slot carries no row.
function draggedRows(drop, manager) {
    return LibraryDrops.draggedRows(drop, manager ? function(slot, serialNumber) {
        var row = manager.getMusicFromIndexInDeviceForQML(slot, serialNumber)
        return row && !row.isEmpty ? row : null
    } : null)
}

var ListCustom = 1
var ListAll = 2
var ListDevice = 4

// A drop on a list of the left column: files as they are, rows without the va-rezes and
// without those the list already holds (an instrument's list holds none of them).
function dropOnList(drop, list, manager) {
    if (!drop || !list || !manager || LibraryDrops.draggedList(drop))
        return
    if (list.type !== ListCustom && list.type !== ListAll && list.type !== ListDevice)
        return
    var urls = LibraryDrops.allUrls(drop)
    if (urls.length > 0) {
        manager.importMusicsFromFiles(urls, list, -1)
        return
    }
    var rows = draggedRows(drop, manager)
    var kept = []
    for (var i = 0; i < rows.length; ++i) {
        if (list.type !== ListDevice && (rows[i].isKyGame || rows[i].isInList(list)))
            continue
        kept.push(rows[i])
    }
    if (kept.length > 0)
        manager.addMusicsToList(kept, list, -1)
}

// A drop on one key of an instrument: files and other rows go to that slot, a key or a row
// of the same instrument moves there.
function dropOnSlot(slot, drop, list, manager) {
    if (!manager || !list || slot < 0 || list.deviceSerialNumber === undefined)
        return
    var serialNumber = list.deviceSerialNumber
    var urls = LibraryDrops.allUrls(drop)
    if (urls.length > 0) {
        manager.importMusicsFromFiles(urls, list, slot)
        return
    }
    var keySlot = LibraryDrops.draggedKeySlot(drop)
    if (keySlot >= 0) {
        if (keySlot !== slot)
            manager.moveMusicInDevice(keySlot, slot, serialNumber)
        return
    }
    var rows = draggedRows(drop, manager)
    if (rows.length === 1 && rows[0].isOnDevice && rows[0].deviceSerialNumber === serialNumber) {
        if (rows[0].indexInDevice !== slot)
            manager.moveMusicInDevice(rows[0].indexInDevice, slot, serialNumber)
        return
    }
    if (rows.length > 0)
        manager.addMusicsToList(rows, list, slot)
}
