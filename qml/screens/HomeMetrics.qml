import QtQml
import Velamor

// The home screen's control sizes and gaps for a given size: tighter on a short window.
QtObject {
    property real width
    property real height

    readonly property var zen: VelamorApp.theme.zen
    readonly property bool compact: height < 800
    // Shorter than the wished minimum: a small screen or a large scale factor left no more room.
    readonly property bool tight: height < 600
    readonly property real titleLetterSpacing: width < 340 ? 2 : 4
    readonly property real playButtonSize: tight ? 64 : compact ? 80 : 100
    readonly property real stopButtonSize: compact ? 48 : 56
    readonly property real gapAboveTitle: zen ? (tight ? zen.spacingSm : compact ? zen.spacingMd : zen.spacingXl) : 0
    readonly property real gapUnderTimeDisplay: zen ? (tight ? zen.spacingSm : compact ? zen.spacingMd : zen.spacingXl) : 0
    readonly property real bottomGap: zen ? (tight ? zen.spacingSm : compact ? zen.spacingMd : zen.spacingXxl) : 0
}
