import QtQuick
import QtQuick.Controls.Material
import Velamor

// One choice of a picker: accent when selected, a quiet chip otherwise.
AbstractButton {
    id: chip

    property bool selected

    readonly property var zen: VelamorApp.theme.zen

    focusPolicy: Qt.StrongFocus
    implicitWidth: Math.max(64, implicitContentWidth + 40)
    implicitHeight: 48
    padding: 0

    Accessible.role: Accessible.Button
    Accessible.name: SessionFormatting.chipLabel(text, selected)
    Accessible.onPressAction: clicked()
    Keys.onReturnPressed: clicked()
    Keys.onEnterPressed: clicked()

    background: Rectangle {
        radius: chip.zen.radiusXl
        color: chip.selected ? chip.zen.accent : chip.zen.chipBackground
        opacity: chip.down ? 0.8 : 1
    }

    ZenFocusRing {
        controlRadius: chip.zen.radiusXl
        shown: chip.visualFocus
    }
    contentItem: ZenText {
        text: chip.text
        role: chip.selected ? TextRole.TitleSmall : TextRole.BodyLarge
        horizontalAlignment: Text.AlignHCenter
        verticalAlignment: Text.AlignVCenter
        color: chip.selected ? chip.zen.onAccent : chip.zen.textPrimary
        Accessible.ignored: true
    }
}
