import QtQuick
import QtQuick.Controls.Material
import QtQuick.Layouts
import Velamor

// A card of labelled on/off rows. It holds no state: a row shows a new value only after the
// owner has changed the setting.
Rectangle {
    id: group

    property list<ZenToggleItem> items

    readonly property var zen: VelamorApp.theme.zen

    implicitWidth: 320
    implicitHeight: rows.implicitHeight
    radius: 20
    color: zen.surface
    clip: true

    Column {
        id: rows
        width: parent.width

        Repeater {
            model: group.items

            Column {
                id: entry
                required property int index
                required property ZenToggleItem modelData
                width: parent.width

                // Between rows: above every row but the first.
                Rectangle {
                    visible: entry.index > 0
                    objectName: "toggleDivider"
                    x: 20
                    width: parent.width - 40
                    height: 1
                    color: VelamorApp.theme.zen.background
                }

                ItemDelegate {
                    id: row
                    objectName: "toggleRow"
                    width: parent.width
                    implicitHeight: Math.max(56, implicitContentHeight + topPadding + bottomPadding)
                    leftPadding: 20
                    rightPadding: 12
                    focusPolicy: Qt.StrongFocus

                    readonly property color accent: VelamorApp.theme.zen.accent

                    Accessible.role: Accessible.Button
                    Accessible.checkable: true
                    Accessible.checked: entry.modelData.value
                    Accessible.name: SessionFormatting.toggleLabel(entry.modelData.label,
                                                                   entry.modelData.value)
                    Accessible.onPressAction: entry.modelData.changeRequested(!entry.modelData.value)
                    Accessible.onToggleAction: entry.modelData.changeRequested(!entry.modelData.value)

                    onClicked: entry.modelData.changeRequested(!entry.modelData.value)
                    Keys.onReturnPressed: entry.modelData.changeRequested(!entry.modelData.value)
                    Keys.onEnterPressed: entry.modelData.changeRequested(!entry.modelData.value)

                    background: Rectangle {
                        radius: 20
                        color: row.down ? Qt.rgba(row.accent.r, row.accent.g, row.accent.b, 0.08)
                                        : (row.visualFocus ? Qt.rgba(row.accent.r, row.accent.g,
                                                                     row.accent.b, 0.05)
                                                           : "transparent")
                    }

                    contentItem: RowLayout {
                        spacing: 12
                        Accessible.ignored: true

                        Text {
                            Layout.fillWidth: true
                            text: entry.modelData.label
                            color: VelamorApp.theme.zen.textSecondary
                            font.pixelSize: 16 * VelamorApp.textScale
                            font.weight: Font.Medium
                            elide: Text.ElideRight
                            maximumLineCount: 1
                            Accessible.ignored: true
                        }
                        ZenSwitch {
                            objectName: "toggleSwitch"
                            checked: entry.modelData.value
                            focusPolicy: Qt.NoFocus
                            Accessible.ignored: true
                            // The switch asks for the flip; the owner's value drives it back.
                            onToggled: {
                                const wanted = checked
                                checked = Qt.binding(() => entry.modelData.value)
                                entry.modelData.changeRequested(wanted)
                            }
                        }
                    }
                }
            }
        }
    }
}
