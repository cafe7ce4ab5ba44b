import QtQuick
import QtQuick.Layouts
import Velamor

// What the idle and playback layouts of the home screen share: sizes that follow the layout's
// own size (it fills the screen) and the title on top.
ColumnLayout {
    id: layout

    // What a screen reader says for the title.
    property string titleLabel
    property real gapUnderTitle

    readonly property var zen: VelamorApp.theme.zen
    readonly property HomeMetrics metrics: HomeMetrics {
        width: layout.width
        height: layout.height
    }

    spacing: 0

    Text {
        objectName: "title"
        Layout.fillWidth: true
        Layout.leftMargin: layout.zen.spacingLg
        Layout.rightMargin: layout.zen.spacingLg
        Layout.topMargin: layout.metrics.gapAboveTitle
        Layout.bottomMargin: layout.gapUnderTitle
        horizontalAlignment: Text.AlignHCenter
        text: "VELAMOR"
        color: layout.zen.textSecondary
        font.pixelSize: 24 * VelamorApp.textScale
        font.weight: Font.Medium
        font.letterSpacing: layout.metrics.titleLetterSpacing
        lineHeight: 1.4
        fontSizeMode: Text.HorizontalFit
        minimumPixelSize: 10
        Accessible.role: Accessible.Heading
        Accessible.name: layout.titleLabel
    }
}
