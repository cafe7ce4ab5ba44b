import QtQuick
import QtQuick.Controls.Material
import Velamor

// Two-segment gender control; chosen(male) reports the tapped segment.
Rectangle {
    id: root
    property bool isMale
    signal chosen(bool male)

    radius: 20
    color: Qt.rgba(0.5, 0.5, 0.5, 0.15)
    implicitWidth: segments.implicitWidth
    implicitHeight: segments.implicitHeight

    Row {
        id: segments
        Repeater {
            model: [{ label: "Bărbat", male: true }, { label: "Femeie", male: false }]
            delegate: Rectangle {
                readonly property bool selected: modelData.male === root.isMale
                objectName: "segment_" + modelData.label
                radius: 20
                color: selected ? root.Material.accent : "transparent"
                implicitWidth: caption.implicitWidth + 32
                implicitHeight: caption.implicitHeight + 20
                width: implicitWidth
                height: implicitHeight
                Label {
                    id: caption
                    anchors.centerIn: parent
                    text: modelData.label
                    font.pixelSize: 15 * VelamorApp.textScale
                    font.weight: Font.Medium
                    color: parent.selected ? "white" : root.Material.secondaryTextColor
                    // The row around the toggle speaks for both segments.
                    Accessible.ignored: true
                }
                TapHandler { onTapped: root.chosen(modelData.male) }
            }
        }
    }
}
