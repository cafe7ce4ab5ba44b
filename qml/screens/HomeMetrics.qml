import QtQml
import Velamor

// The home screen's control sizes and gaps for a given size: tighter on a short window.
QtObject {
    property real width
    property real height

    readonly property var zen: VelamorApp.theme.zen
    readonly property bool compact: height < 800
    readonly property real titleLetterSpacing: width < 340 ? 2 : 4
    readonly property real playButtonSize: compact ? 80 : 100
    readonly property real stopButtonSize: compact ? 48 : 56
    readonly property real gapAboveTitle: zen ? (compact ? zen.spacingMd : zen.spacingXl) : 0
    readonly property real gapUnderTimeDisplay: zen ? (compact ? zen.spacingMd : zen.spacingXl) : 0
    readonly property real bottomGap: zen ? (compact ? zen.spacingMd : zen.spacingXxl) : 0
}
