import QtQuick
import Velamor

// The ring around the control that has the keyboard focus, drawn just outside its edge so it
// shows on the page whatever the control is filled with.
Rectangle {
    // The corner radius of the control it surrounds.
    property real controlRadius: VelamorApp.theme.zen.radiusMd
    // Whether the control shows that it has focus (a control's visualFocus, or activeFocus).
    property bool shown

    readonly property real gap: 3

    objectName: "focusRing"
    anchors.fill: parent
    anchors.margins: -gap
    radius: controlRadius + gap
    color: "transparent"
    border.width: 2
    border.color: VelamorApp.theme.zen.focusRing
    visible: shown
    Accessible.ignored: true
}
