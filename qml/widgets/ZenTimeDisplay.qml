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
        color: tile.pressed ? tile.zen.accentTint : "transparent"
        Behavior on color { enabled: !VelamorApp.reduceMotion; ColorAnimation { duration: 100 } }
    }

    contentItem: Column {
        spacing: 8
        Accessible.ignored: true

        Text {
            objectName: "timeText"
            anchors.horizontalCenter: parent.horizontalCenter
            text: tile.durationLabel
            color: tile.zen.accent
            font.pixelSize: ((tile.Window.height >= 850) ? 60 : 48) * VelamorApp.textScale
            font.weight: Font.Light
            lineHeight: 1.0
            Accessible.ignored: true
        }
        Text {
            objectName: "timeCaption"
            anchors.horizontalCenter: parent.horizontalCenter
            text: "APASĂ PENTRU A SCHIMBA"
            color: tile.zen.textSecondary
            font.pixelSize: 12 * VelamorApp.textScale
            Accessible.ignored: true
        }
    }
}
