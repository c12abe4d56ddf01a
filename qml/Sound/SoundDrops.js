.pragma library

// What a drop on the ze-vorod page carries: files, one key, rows, or a list.

// Files are taken only when every URL ends in "kysound" after at least one character.
function soundFiles(drop) {
    if (!drop || !drop.hasUrls || drop.urls.length === 0)
        return []
    var urls = []
    for (var i = 0; i < drop.urls.length; ++i) {
        var url = String(drop.urls[i])
        if (!/.kysound$/.test(url))
            return []
        urls.push(drop.urls[i])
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

// The dragged row object, or null.
function draggedRow(drop) {
    var source = drop ? drop.source : null
    if (!source || source.isListItem !== true || !source.originalParent)
        return null
    var item = source.originalParent.listItem
    return item !== undefined ? item : null
}
