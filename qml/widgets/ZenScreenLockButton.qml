import QtQuick
import Velamor

// Small round toggle that keeps the display awake during a session.
ZenPressable {
    id: button

    readonly property bool on: SessionConfigNotifier.state.keepScreenOn

    implicitWidth: 36
    implicitHeight: 36

    Accessible.name: SessionFormatting.screenLockLabel(on)
    Accessible.checkable: true
    Accessible.checked: on

    onTapped: {
        HapticFeedback.lightImpact()
        SessionConfigNotifier.toggleKeepScreenOn()
    }

    background: Rectangle {
        radius: width / 2
        color: button.on ? button.zen.accent : "transparent"
        border.width: button.visualFocus ? 2 : 0
        border.color: button.zen.textSecondary
        Behavior on color { enabled: !VelamorApp.reduceMotion; ColorAnimation { duration: 200 } }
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
