import QtQuick
import QtQuick.Templates as T
import Velamor

// Shared press feedback of tiles and round buttons: shrinks while held, acts only on a
// completed tap (a press that slides off runs nothing), reachable by Tab, Space and Enter, and
// ringed while the keyboard is on it.
T.AbstractButton {
    id: control

    readonly property var zen: VelamorApp.theme.zen
    // Corner radius of the focus ring's inner edge: the control's own shape.
    property real ringRadius: 12
    // Whether the ring shows: while the keyboard is on the control, unless its container knows
    // better (a list's row stays ringed as the arrows reach it).
    property bool ringShown: visualFocus

    // A completed tap, from the pointer or the keyboard.
    signal tapped()

    focusPolicy: Qt.StrongFocus
    hoverEnabled: false
    padding: 0
    background: null
    scale: pressed ? 0.95 : 1.0
    Behavior on scale { enabled: !VelamorApp.reduceMotion; NumberAnimation { duration: 100 } }

    Accessible.role: Accessible.Button
    Accessible.onPressAction: tapped()

    onClicked: tapped()
    Keys.onReturnPressed: tapped()
    Keys.onEnterPressed: tapped()

    ZenFocusRing {
        controlRadius: control.ringRadius
        shown: control.ringShown
    }
}
