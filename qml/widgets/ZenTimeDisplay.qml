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
        radius: tile.zen.radiusMd
        color: tile.pressed ? tile.zen.accentTint : "transparent"
        Behavior on color { enabled: !VelamorApp.reduceMotion; ColorAnimation { duration: tile.zen.durationShort } }
    }

    contentItem: Column {
        spacing: tile.zen.spacingSm
        Accessible.ignored: true

        ZenText {
            objectName: "timeText"
            role: tile.Window.height >= 850 ? TextRole.DisplayLarge : TextRole.DisplayMedium
            anchors.horizontalCenter: parent.horizontalCenter
            text: tile.durationLabel
            color: tile.zen.accent
            lineHeight: 1.0
            Accessible.ignored: true
        }
        ZenText {
            objectName: "timeCaption"
            role: TextRole.Caption
            anchors.horizontalCenter: parent.horizontalCenter
            text: "APASĂ PENTRU A SCHIMBA"
            color: tile.zen.textSecondary
            Accessible.ignored: true
        }
    }
}
