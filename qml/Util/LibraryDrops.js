.pragma library

// What a drop on either library page carries, whatever the page's items are: files, one key
// of an instrument, rows, or a list of the left column.

// Every URL of the drop, or none. A drop event's urls is no copy but a view on the drop: each
// element read builds the whole list again (from the other program, for the files of a file
// manager), so a loop over it costs the square of the files, seconds for hundreds. The list
// is read once, as the drop carries it, and split as Qt splits it: one URL a line, trimmed,
// empty lines left out.
function allUrls(drop) {
    var urls = []
    if (!drop || !drop.hasUrls)
        return urls
    if (typeof drop.getDataAsString !== "function") {
        // Anything else that offers URLs holds them as a plain list.
        var given = drop.urls
        for (var g = 0; g < given.length; ++g)
            urls.push(given[g])
        return urls
    }
    var lines = drop.getDataAsString("text/uri-list").split("\n")
    for (var i = 0; i < lines.length; ++i) {
        var url = lines[i].trim()
        if (url !== "")
            urls.push(url)
    }
    return urls
}

// Every URL of the drop when each one ends in suffix after at least one character ("a.kymusic"
// and "akymusic" alike), otherwise none. The suffix is taken as written, case included.
function filesEndingIn(drop, suffix) {
    var urls = allUrls(drop)
    for (var i = 0; i < urls.length; ++i) {
        var url = String(urls[i])
        if (url.length <= suffix.length || url.slice(-suffix.length) !== suffix)
            return []
    }
    return urls
}

// The dragged key's slot, or -1 when the drop is no key.
function draggedKeySlot(drop) {
    var source = drop ? drop.source : null
    if (!source || source.isHexagonalKey !== true || !source.originalParent || !source.originalParent.keyData)
        return -1
    return source.originalParent.keyData.keyId
}

// The dragged list of a left column, or null.
function draggedList(drop) {
    var source = drop ? drop.source : null
    return source && source.isList === true && source.listItem !== undefined ? source : null
}

// The row objects a drag of rows or keys carries: a row's whole selection when it offers one,
// a key's slot on its instrument through rowOfKey(slot, serialNumber), which answers the row
// or nothing; without rowOfKey a key carries no row. Empty for files, lists or nothing.
function draggedRows(drop, rowOfKey) {
    var source = drop ? drop.source : null
    if (!source || !source.originalParent)
        return []
    var parent = source.originalParent
    if (source.isListItem === true) {
        if (typeof parent.draggedRows === "function")
            return parent.draggedRows()
        return parent.listItem ? [parent.listItem] : []
    }
    if (source.isHexagonalKey === true && parent.keyData && rowOfKey && parent.currentList
            && parent.currentList.deviceSerialNumber !== undefined) {
        var row = rowOfKey(parent.keyData.keyId, parent.currentList.deviceSerialNumber)
        return row ? [row] : []
    }
    return []
}
