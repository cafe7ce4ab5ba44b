import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material

// A chip of the recordings header ("+ Nou", "Importă fișier"): accent on a faint accent fill.
Rectangle {
    id: chip

    required property string symbol
    required property string label
    required property color accent
    signal activated()

    radius: 16
    color: Qt.rgba(accent.r, accent.g, accent.b, 0.1)
    implicitWidth: chipRow.implicitWidth + 24
    implicitHeight: chipRow.implicitHeight + 12
    Accessible.role: Accessible.Button
    Accessible.onPressAction: activated()
    Row {
        id: chipRow
        anchors.centerIn: parent
        spacing: 4
        Label { text: chip.symbol; font.pixelSize: 16; color: chip.accent; Accessible.ignored: true }
        Label { text: chip.label; font.pixelSize: 14; font.weight: Font.Medium; color: chip.accent; Accessible.ignored: true }
    }
    TapHandler { onTapped: chip.activated() }
}
