import QtQuick
import Velamor

// Opens the daily reminder's settings: the bell over its caption; it only reports the tap.
ZenPressable {
    id: button

    implicitWidth: Math.max(48, contentItem.implicitWidth + 2 * zen.spacingXs)
    implicitHeight: contentItem.implicitHeight + 2 * zen.spacingXs

    Accessible.name: ReminderNotifier.enabled
                     ? "Amintire zilnică, la " + ReminderNotifier.timeText
                     : "Amintire zilnică, oprită"

    background: Rectangle {
        radius: button.zen.radiusMd
        color: button.pressed ? button.zen.accentLight : "transparent"
        border.width: button.visualFocus ? 2 : 0
        border.color: button.zen.textSecondary
    }

    contentItem: Column {
        Accessible.ignored: true
        TintedImage {
            anchors.horizontalCenter: parent.horizontalCenter
            width: 24
            height: 24
            source: "qrc:/assets/icons/reminder.png"
            color: ReminderNotifier.enabled ? button.zen.accent : button.zen.textSecondary
        }
        ZenText {
            objectName: "reminderCaption"
            anchors.horizontalCenter: parent.horizontalCenter
            role: TextRole.Caption
            text: ReminderNotifier.enabled ? ReminderNotifier.timeText : "Amintire"
            Accessible.ignored: true
        }
    }
}
