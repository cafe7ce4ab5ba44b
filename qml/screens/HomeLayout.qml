import QtQuick
import Velamor

// What the idle and playback layouts of the home screen share: sizes that follow the layout's
// own size (it fills the screen) and the title on top.
// Plain items with bound geometry, not Qt Quick Layouts, so that the first frame does not load
// that module. The geometry is the one a column layout gave: a child's height is its implicit
// height rounded up, a centred child sits on a whole pixel, and a column that does not fit
// runs past the bottom, its children never shrinking.
Item {
    id: layout

    // What a screen reader says for the title.
    property string titleLabel
    property real gapUnderTitle
    // Where the content under the title starts.
    readonly property real contentTop: title.y + title.height + gapUnderTitle

    readonly property var zen: VelamorApp.theme.zen
    readonly property HomeMetrics metrics: HomeMetrics {
        width: layout.width
        height: layout.height
    }

    ZenText {
        id: title
        objectName: "title"
        x: layout.zen.spacingLg
        y: layout.metrics.gapAboveTitle
        width: Math.max(0, layout.width - 2 * layout.zen.spacingLg)
        height: Math.ceil(implicitHeight)
        horizontalAlignment: Text.AlignHCenter
        text: "VELAMOR"
        color: layout.zen.textSecondary
        role: TextRole.TitleLarge
        font.letterSpacing: layout.metrics.titleLetterSpacing
        lineHeight: roleStyle.lineHeight
        fontSizeMode: Text.HorizontalFit
        minimumPixelSize: 10
        Accessible.role: Accessible.Heading
        Accessible.name: layout.titleLabel
    }
}
