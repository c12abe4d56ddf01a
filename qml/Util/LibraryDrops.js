.pragma library

// What a drop on either library page carries, whatever the page's items are: files, one key
// of an instrument, rows, or a list of the left column.

// Every URL of the drop, or none.
function allUrls(drop) {
    var urls = []
    if (!drop || !drop.hasUrls)
        return urls
    for (var i = 0; i < drop.urls.length; ++i)
        urls.push(drop.urls[i])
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
