import QtQuick
import QtQuick.Controls

// The options button of a recording row and its menu; it only reports the choice.
ToolButton {
    id: button

    signal renameChosen()
    signal deleteChosen()

    text: "⋮"
    padding: 0
    implicitWidth: 40
    implicitHeight: 40
    Accessible.name: "Opțiuni"
    Accessible.onPressAction: clicked()
    onClicked: menu.open()

    Menu {
        id: menu
        MenuItem {
            objectName: "renameItem"
            text: "✎  Redenumește"
            onTriggered: button.renameChosen()
        }
        MenuItem {
            objectName: "deleteItem"
            text: "🗑  Șterge"
            onTriggered: button.deleteChosen()
        }
    }
}
