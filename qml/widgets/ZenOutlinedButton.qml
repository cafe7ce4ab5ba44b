import QtQuick
import Velamor

// A button of words on a hairline pill (the journal's actions); `destructive` draws it in the error colour.
ZenPressable {
    id: button

    property bool destructive: false
    readonly property color tone: destructive ? zen.error : zen.accent

    implicitWidth: contentItem.implicitWidth + 2 * zen.spacingMd
    implicitHeight: Math.max(48, contentItem.implicitHeight + 2 * zen.spacingSm)

    Accessible.name: text

    background: Rectangle {
        radius: height / 2
        color: button.pressed ? button.zen.chipBackground : "transparent"
        border.width: button.visualFocus ? 2 : 1
        border.color: button.tone
    }

    contentItem: ZenText {
        text: button.text
        role: TextRole.LabelLarge
        color: button.tone
        horizontalAlignment: Text.AlignHCenter
        verticalAlignment: Text.AlignVCenter
        Accessible.ignored: true
    }
}
