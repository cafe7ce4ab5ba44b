import QtQuick
import Velamor

// Small round toggle that keeps the display awake during a session.
ZenPressable {
    id: button

    readonly property bool on: SessionConfigNotifier.state.keepScreenOn

    implicitWidth: 36
    implicitHeight: 36
    ringRadius: width / 2

    // Checkable, so a screen reader reports it as a toggle with its state; it shows the stored
    // setting, which a tap asks to flip.
    checkable: true
    checked: on
    onToggled: checked = Qt.binding(() => button.on)

    Accessible.name: SessionFormatting.screenLockLabel(on)

    onTapped: {
        HapticFeedback.lightImpact()
        SessionConfigNotifier.toggleKeepScreenOn()
    }

    background: Rectangle {
        radius: width / 2
        color: button.on ? button.zen.accent : "transparent"
        Behavior on color { enabled: !VelamorApp.reduceMotion; ColorAnimation { duration: button.zen.durationMedium } }
    }

    contentItem: Item {
        Accessible.ignored: true
        TintedImage {
            anchors.centerIn: parent
            width: 20
            height: 20
            source: "qrc:/assets/icons/phone.png"
            color: button.on ? button.zen.onAccent : button.zen.textSecondary
        }
    }
}
