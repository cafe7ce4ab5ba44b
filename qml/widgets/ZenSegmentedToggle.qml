import QtQuick
import QtQuick.Controls.Material
import Velamor

// Two-segment gender control; chosen(male) reports the tapped segment.
Rectangle {
    id: root
    property bool isMale
    // The keyboard is on the toggle: it is edged in the accent.
    property bool showFocus
    signal chosen(bool male)

    radius: 20
    color: Qt.rgba(0.5, 0.5, 0.5, 0.15)
    border.width: showFocus ? 2 : 0
    border.color: Material.accent
    implicitWidth: segments.implicitWidth
    implicitHeight: segments.implicitHeight

    component Segment: Rectangle {
        id: segment
        property string label
        property bool selected
        signal tapped()

        objectName: "segment_" + label
        radius: 20
        color: selected ? Material.accent : "transparent"
        implicitWidth: caption.implicitWidth + 32
        implicitHeight: caption.implicitHeight + 20
        width: implicitWidth
        height: implicitHeight
        Label {
            id: caption
            anchors.centerIn: parent
            text: segment.label
            font.pixelSize: 15 * VelamorApp.textScale
            font.weight: Font.Medium
            color: segment.selected ? "white" : segment.Material.secondaryTextColor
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
