import QtQuick
import QtQuick.Controls
import Velamor

// The options button of a recording row and its menu; it only reports the choice.
ZenIconButton {
    id: button

    signal renameChosen()
    signal deleteChosen()

    readonly property alias menu: menu

    iconSource: "qrc:/assets/icons/more.svg"
    iconSize: 20
    implicitWidth: 40
    implicitHeight: 40
    Accessible.name: "Opțiuni"
    onTapped: menu.open()

    component Entry: MenuItem {
        id: entry
        property url iconSource
        readonly property var zen: VelamorApp.theme.zen
        implicitHeight: 48
        leftPadding: zen.spacingMd
        rightPadding: zen.spacingLg
        Accessible.name: text
        // Qt gives a menu item no action of its own; a screen reader's press is a click, which
        // triggers the entry and closes the menu.
        Accessible.onPressAction: entry.clicked()
        Keys.onPressed: event => {
            if (NavigationKeys.isBack(event.key, event.modifiers)) {
                entry.menu.close()
                event.accepted = true
            }
        }
        background: Rectangle {
            color: entry.down || entry.highlighted ? entry.zen.accentTint : "transparent"
            ZenFocusRing {
                anchors.margins: 3
                controlRadius: 0
                shown: entry.visualFocus
            }
        }
        contentItem: Row {
            spacing: entry.zen.spacingSm
            Accessible.ignored: true
            TintedImage {
                anchors.verticalCenter: parent.verticalCenter
                width: 20
                height: 20
                source: entry.iconSource
                color: entry.zen.textSecondary
            }
            ZenLabel {
                anchors.verticalCenter: parent.verticalCenter
                text: entry.text
                color: entry.zen.textPrimary
                role: TextRole.MenuItem
            }
        }
    }

    Menu {
        id: menu
        readonly property var zen: VelamorApp.theme.zen
        // Under the button, its right edge on the button's, and kept inside the window.
        x: button.width - width
        y: button.height
        margins: zen.spacingSm
        topPadding: zen.spacingXs
        bottomPadding: zen.spacingXs
        background: Rectangle {
            implicitWidth: 200
            radius: menu.zen.radiusMd
            color: menu.zen.surface
            border.width: 1
            border.color: menu.zen.border
        }
        Entry {
            objectName: "renameItem"
            text: "Redenumește"
            iconSource: "qrc:/assets/icons/edit.svg"
            onTriggered: button.renameChosen()
        }
        Entry {
            objectName: "deleteItem"
            text: "Șterge"
            iconSource: "qrc:/assets/icons/delete.svg"
            onTriggered: button.deleteChosen()
        }
    }
}
