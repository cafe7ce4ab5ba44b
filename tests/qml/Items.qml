pragma Singleton
import QtQuick

// Finding a view's items by objectName, for every test file: through the children and a
// control's contentItem.
QtObject {
    // The first item named `name` at or under `item`, shown or hidden; null if there is none.
    function find(item, name) {
        return first(item, name, false)
    }
    // The first such item that is shown: a hidden control counts as absent.
    function findShown(item, name) {
        return first(item, name, true)
    }
    // Every item named `name` at or under `item`, shown or hidden.
    function findAll(item, name) {
        return collect(item, name, false, [])
    }
    // Every such item that is shown.
    function findAllShown(item, name) {
        return collect(item, name, true, [])
    }

    function first(item, name, shownOnly) {
        if (!item)
            return null
        if (item.objectName === name && (!shownOnly || item.visible !== false))
            return item
        const children = item.children !== undefined ? item.children : []
        for (let i = 0; i < children.length; ++i) {
            const found = first(children[i], name, shownOnly)
            if (found)
                return found
        }
        if (item.contentItem && item.contentItem !== item)
            return first(item.contentItem, name, shownOnly)
        return null
    }

    function collect(item, name, shownOnly, out) {
        if (!item || (shownOnly && item.visible === false))
            return out
        if (item.objectName === name)
            out.push(item)
        const children = item.children !== undefined ? item.children : []
        for (let i = 0; i < children.length; ++i)
            collect(children[i], name, shownOnly, out)
        return out
    }
}
