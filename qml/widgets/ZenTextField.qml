import QtQuick
import QtQuick.Controls
import Velamor

// A one-line text field on a theme underline that turns accent with the focus, and under it
// the count of characters typed against the most allowed.
TextField {
    id: field

    readonly property var zen: VelamorApp.theme.zen
    readonly property textStyle roleStyle: VelamorApp.theme.text.style(TextRole.BodyMedium)

    color: zen.textPrimary
    placeholderTextColor: zen.textSecondary
    selectionColor: zen.accent
    selectedTextColor: zen.onAccent
    font.pixelSize: Math.floor(roleStyle.pixelSize * VelamorApp.textScale)
    font.weight: roleStyle.weight
    leftPadding: 0
    rightPadding: 0
    topPadding: zen.spacingSm
    bottomPadding: zen.spacingSm + counter.implicitHeight + zen.spacingXs

    background: Item {
        implicitWidth: 200
        implicitHeight: 40
        Rectangle {
            objectName: "underline"
            y: field.height - counter.implicitHeight - field.zen.spacingXs - height
            width: parent.width
            height: field.activeFocus ? 2 : 1
            color: field.activeFocus ? field.zen.accent : field.zen.textSecondary
        }
    }

    ZenLabel {
        id: counter
        objectName: "characterCounter"
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        text: field.length + "/" + field.maximumLength
        role: TextRole.Caption
        color: field.zen.textSecondary
        Accessible.name: "caractere: " + field.length + " din " + field.maximumLength
    }
}
