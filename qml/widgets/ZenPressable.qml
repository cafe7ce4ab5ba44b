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
    property real ringRadius: zen.radiusMd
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
    Behavior on scale { enabled: !VelamorApp.reduceMotion; NumberAnimation { duration: control.zen.durationShort } }

    Accessible.role: Accessible.Button
    // A screen reader's press is a tap, and like a tap it does nothing while disabled.
    Accessible.onPressAction: if (enabled) tapped()

    // A checkable control is a check box to a screen reader, which Qt offers Toggle besides
    // Press. Without this Qt would answer Toggle by writing `checked` itself: no tap, so the owner
    // never hears of it, and the binding that shows the owner's state is gone. Qt looks for this
    // function before doing so; a plain button is never offered Toggle, and so never reaches it.
    function accessibleToggleAction() {
        if (enabled)
            tapped()
    }

    onClicked: tapped()
    Keys.onReturnPressed: tapped()
    Keys.onEnterPressed: tapped()

    ZenFocusRing {
        controlRadius: control.ringRadius
        shown: control.ringShown
    }
}
