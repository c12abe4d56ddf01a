.pragma library

// Enter on a control of the window. The window's buttons (Quick Controls 1) take Space only: a
// user who reached one with Tab presses Enter as well, and expects that button, not the
// dialogue's default one, to answer.

// Whether `item` is such a button: a push button, checkable or not, with its clicked signal.
function isButton(item) {
    return item !== null && item !== undefined && item.isDefault !== undefined && item.checkable !== undefined
            && typeof item.clicked === "function"
}

// Presses `item` as Space does when it is an enabled button; false when it is not one.
function pressButton(item) {
    if (!isButton(item) || !item.enabled)
        return false
    if (item.checkable && !(item.checked && item.exclusiveGroup))
        item.checked = !item.checked
    item.clicked()
    return true
}
