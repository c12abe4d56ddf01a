.pragma library
.import QtQuick.Controls 1.4 as Controls

// A context menu whose entries are all hidden would still open, as an empty frame that takes the
// next click: it opens only when it has an entry to offer.
function hasEntries(menu) {
    var items = menu ? menu.items : []
    for (var i = 0; i < items.length; ++i) {
        if (items[i] && items[i].visible && items[i].type !== Controls.MenuItemType.Separator)
            return true
    }
    return false
}

function popup(menu) {
    if (!hasEntries(menu))
        return false
    menu.popup()
    return true
}
