import QtQuick
import Velamor

// Two-segment gender control; chosen(male) reports the tapped segment.
Rectangle {
    id: root
    property bool isMale
    // The keyboard is on the toggle: it is ringed like every focused control.
    property bool showFocus
    signal chosen(bool male)

    readonly property var zen: VelamorApp.theme.zen

    radius: zen.radiusXl
    color: zen.chipBackground
    implicitWidth: segments.implicitWidth
    implicitHeight: segments.implicitHeight

    ZenFocusRing {
        controlRadius: root.radius
        shown: root.showFocus
    }

    component Segment: Rectangle {
        id: segment
        property string label
        property bool selected
        signal tapped()

        readonly property var zen: VelamorApp.theme.zen

        objectName: "segment_" + label
        radius: zen.radiusXl
        color: selected ? zen.accent : "transparent"
        implicitWidth: caption.implicitWidth + 32
        implicitHeight: caption.implicitHeight + 20
        width: implicitWidth
        height: implicitHeight
        ZenLabel {
            id: caption
            objectName: "segmentLabel"
            anchors.centerIn: parent
            text: segment.label
            role: TextRole.LabelMedium
            color: segment.selected ? segment.zen.onAccent : segment.zen.textSecondary
            // The row around the toggle speaks for both segments.
            Accessible.ignored: true
        }
        TapHandler { onTapped: segment.tapped() }
    }

    Row {
        id: segments
        Segment {
            label: "Bărbat"
            selected: root.isMale
            onTapped: root.chosen(true)
        }
        Segment {
            label: "Femeie"
            selected: !root.isMale
            onTapped: root.chosen(false)
        }
    }
}
