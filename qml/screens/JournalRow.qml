import QtQuick
import QtQuick.Layouts
import Velamor

// One session of the journal: when it started, the formula, then the repetitions, the time and
// how it ended; read out whole.
Rectangle {
    id: row
    required property int index
    required property string dateTimeText
    required property string title
    required property string detailsText
    required property bool failed
    required property string accessibleName

    readonly property bool current: ListView.isCurrentItem && ListView.view.activeFocus
    readonly property var zen: VelamorApp.theme.zen

    width: ListView.view ? ListView.view.width : implicitWidth
    implicitHeight: rowColumn.implicitHeight + 2 * row.zen.spacingSm
    color: current ? row.zen.chipBackground : "transparent"

    Accessible.role: Accessible.ListItem
    Accessible.name: accessibleName
    Accessible.focusable: true
    Accessible.focused: current
    // A screen reader's press makes the row the current one, as the keyboard's focus on it does.
    Accessible.onPressAction: row.forceActiveFocus()
    onActiveFocusChanged: {
        if (activeFocus)
            ListView.view.currentIndex = index
    }

    ColumnLayout {
        id: rowColumn
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.verticalCenter: parent.verticalCenter
        anchors.leftMargin: row.zen.spacingLg
        anchors.rightMargin: row.zen.spacingLg
        spacing: 2

        ZenText {
            Layout.fillWidth: true
            role: TextRole.BodySmall
            text: row.dateTimeText
            Accessible.ignored: true
        }
        ZenText {
            Layout.fillWidth: true
            role: TextRole.BodyMedium
            text: row.title
            elide: Text.ElideRight
            Accessible.ignored: true
        }
        ZenText {
            id: details
            Layout.fillWidth: true
            role: TextRole.BodySmall
            text: row.detailsText
            color: row.failed ? row.zen.error : details.roleStyle.color
            Accessible.ignored: true
        }
    }

    Rectangle {
        anchors.bottom: parent.bottom
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.leftMargin: row.zen.spacingLg
        anchors.rightMargin: row.zen.spacingLg
        height: 1
        color: row.zen.border
    }
}
