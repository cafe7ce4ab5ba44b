import QtQuick
import QtQuick.Templates as T
import Velamor

// The template window, not the Material one: the first frame has no Material control and so does
// not wait for the style to load. ZenMaterialColors gives the window its Material colours later.
T.ApplicationWindow {
    id: window

    readonly property var appTheme: VelamorApp.theme

    title: "Velamor"
    visible: true
    width: 450
    height: 900
    minimumWidth: 350
    minimumHeight: 700
    color: appTheme.pageBackground

    font.capitalization: Font.MixedCase

    Binding {
        target: VelamorApp
        property: "windowSize"
        value: Qt.size(window.width, window.height)
    }

    HomeScreen {
        anchors.fill: parent
    }
}
