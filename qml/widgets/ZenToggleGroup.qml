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
            model: group.items.length

            Column {
                id: entry
                required property int index
                readonly property ZenToggleItem modelData: group.items[index]
                width: rows.width

                ItemDelegate {
                    id: row
                    objectName: "toggleRow"
                    width: parent.width
                    implicitHeight: Math.max(56, implicitContentHeight + topPadding + bottomPadding)
                    leftPadding: 20
                    rightPadding: 12
                    focusPolicy: Qt.StrongFocus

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
                        color: row.down ? Qt.rgba(group.zen.accent.r, group.zen.accent.g,
                                                  group.zen.accent.b, 0.08)
                                        : (row.visualFocus ? Qt.rgba(group.zen.accent.r,
                                                                     group.zen.accent.g,
                                                                     group.zen.accent.b, 0.05)
                                                           : "transparent")
                    }

                    contentItem: RowLayout {
                        spacing: 12
                        Accessible.ignored: true

                        Text {
                            Layout.fillWidth: true
                            text: entry.modelData.label
                            color: group.zen.textSecondary
                            font.pixelSize: 16 * VelamorApp.textScale
                            font.weight: Font.Medium
                            elide: Text.ElideRight
                            maximumLineCount: 1
                            Accessible.ignored: true
                        }
                        Switch {
                            id: toggle
                            objectName: "toggleSwitch"
                            checked: entry.modelData.value
                            focusPolicy: Qt.NoFocus
                            Accessible.ignored: true
                            indicator: Rectangle {
                                implicitWidth: 52
                                implicitHeight: 32
                                x: toggle.leftPadding
                                y: (toggle.height - height) / 2
                                radius: 16
                                color: toggle.checked ? group.zen.accent : "transparent"
                                border.width: 2
                                border.color: toggle.checked ? group.zen.accent
                                                             : group.zen.textSecondary
                                Behavior on color { enabled: !VelamorApp.reduceMotion; ColorAnimation { duration: 100 } }

                                Rectangle {
                                    readonly property real diameter: toggle.checked ? 24 : 16
                                    width: diameter
                                    height: diameter
                                    radius: diameter / 2
                                    anchors.verticalCenter: parent.verticalCenter
                                    x: toggle.checked ? parent.width - diameter - 4 : 8
                                    color: toggle.checked ? group.zen.onAccent
                                                          : group.zen.textSecondary
                                    Behavior on x { enabled: !VelamorApp.reduceMotion; NumberAnimation { duration: 100 } }
                                }
                            }
                            // The switch asks for the flip; the owner's value drives it back.
                            onToggled: {
                                const wanted = checked
                                checked = Qt.binding(() => entry.modelData.value)
                                entry.modelData.changeRequested(wanted)
                            }
                        }
                    }
                }

                Rectangle {
                    visible: entry.index < group.items.length - 1
                    objectName: "toggleDivider"
                    x: 20
                    width: parent.width - 40
                    height: 1
                    color: group.zen.background
                }
            }
        }
    }
}
