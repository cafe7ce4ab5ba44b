import QtQuick
import QtQuick.Layouts
import Velamor

// One figure of the journal's summary over its caption, read out as "caption: value".
Rectangle {
    id: tile

    property string caption
    property string value

    readonly property var zen: VelamorApp.theme.zen

    implicitHeight: column.implicitHeight + 2 * zen.spacingMd
    radius: zen.radiusMd
    color: zen.surface
    border.width: 1
    border.color: zen.border

    Accessible.role: Accessible.StaticText
    Accessible.name: caption + ": " + value

    ColumnLayout {
        id: column
        anchors.fill: parent
        anchors.margins: tile.zen.spacingMd
        spacing: tile.zen.spacingXs

        ZenText {
            Layout.fillWidth: true
            role: TextRole.TitleMedium
            text: tile.value
            color: tile.zen.accent
            fontSizeMode: Text.HorizontalFit
            minimumPixelSize: 10
            Accessible.ignored: true
        }
        ZenText {
            Layout.fillWidth: true
            role: TextRole.BodySmall
            text: tile.caption
            // Shrunk to the width rather than wrapped: a taller tile would push the list's top
            // out of view.
            fontSizeMode: Text.HorizontalFit
            minimumPixelSize: 9
            Accessible.ignored: true
        }
    }
}
