import QtQuick

// Round selection mark: a ring, with a centred dot when selected.
Item {
    id: root
    property bool selected
    property color activeColor
    property color inactiveColor

    implicitWidth: 22
    implicitHeight: 22

    Rectangle {
        anchors.fill: parent
        radius: width / 2
        color: "transparent"
        border.width: 2
        border.color: root.selected ? root.activeColor : root.inactiveColor
    }
    Rectangle {
        objectName: "dot"
        anchors.centerIn: parent
        width: 12
        height: 12
        radius: width / 2
        color: root.activeColor
        visible: root.selected
    }
}
