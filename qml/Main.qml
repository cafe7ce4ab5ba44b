import QtQuick
import QtQuick.Controls.Material

ApplicationWindow {
    id: window
    title: "Velamor"
    visible: true
    width: 450
    height: 900
    Material.theme: Material.System
}
