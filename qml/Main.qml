import QtQuick
import QtQuick.Controls.Material
import Velamor

ApplicationWindow {
    id: window

    readonly property var appTheme: VelamorApp.theme

    title: "Velamor"
    visible: true
    width: 450
    height: 900
    minimumWidth: 350
    minimumHeight: 700
    color: appTheme.pageBackground

    Material.theme: VelamorApp.isDark ? Material.Dark : Material.Light
    Material.primary: appTheme.primary
    Material.accent: appTheme.accent
    Material.background: appTheme.background
    Material.foreground: appTheme.foreground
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
