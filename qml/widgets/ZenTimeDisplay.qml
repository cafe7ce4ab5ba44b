import QtQuick
import Velamor

// The large cycle-length tile; it shows the configured length itself and only reports the tap.
ZenPressable {
    id: tile

    readonly property string durationLabel:
        SessionFormatting.cycleDurationLabel(SessionConfigNotifier.state.cycleDurationMs)

    implicitWidth: Math.max(contentItem.implicitWidth + 32, 200)
    implicitHeight: contentItem.implicitHeight + 16

    Accessible.name: SessionFormatting.timeDisplayLabel(
                         SessionConfigNotifier.state.cycleDurationMs)

    background: Rectangle {
        radius: 12
        color: tile.pressed ? Qt.rgba(tile.zen.accent.r, tile.zen.accent.g, tile.zen.accent.b, 0.1) : "transparent"
        Behavior on color { enabled: !VelamorApp.reduceMotion; ColorAnimation { duration: 100 } }
    }

    contentItem: Column {
        spacing: 8
        Accessible.ignored: true

        Text {
            anchors.horizontalCenter: parent.horizontalCenter
            text: tile.durationLabel
            color: tile.zen.accent
            font.pixelSize: (tile.Window.height >= 850) ? 60 : 48
            font.weight: Font.Light
            lineHeight: 1.0
            Accessible.ignored: true
        }
        Text {
            anchors.horizontalCenter: parent.horizontalCenter
            text: "APASĂ PENTRU A SCHIMBA"
            color: tile.zen.textSecondary
            font.pixelSize: 12 * VelamorApp.textScale
            Accessible.ignored: true
        }
    }
}
