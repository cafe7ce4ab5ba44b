import QtQuick
import QtQuick.Templates as T
import Velamor

// A card of labelled on/off rows. It holds no state: a row shows a new value only after the
// owner has changed the setting.
Rectangle {
    id: group

    property list<ZenToggleItem> items

    readonly property var zen: VelamorApp.theme.zen

    implicitWidth: 320
    implicitHeight: rows.implicitHeight
    radius: zen.radiusXl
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

                // A check box to a screen reader, with its state: the delegate's own role, which
                // an item delegate would turn into a list item once a screen reader is running.
                T.CheckDelegate {
                    id: row
                    objectName: "toggleRow"
                    width: parent.width
                    implicitWidth: implicitContentWidth + leftPadding + rightPadding
                    verticalPadding: zen.spacingSm
                    implicitHeight: Math.max(56, implicitContentHeight + topPadding + bottomPadding)
                    leftPadding: 20
                    rightPadding: 12
                    focusPolicy: Qt.StrongFocus
                    indicator: null
                    // Shows the owner's value; a click asks for the flip and the value comes back.
                    checked: entry.modelData.value
                    onToggled: {
                        const wanted = checked
                        checked = Qt.binding(() => entry.modelData.value)
                        entry.modelData.changeRequested(wanted)
                    }

                    readonly property var zen: VelamorApp.theme.zen

                    Accessible.checkable: true
                    Accessible.checked: entry.modelData.value
                    Accessible.name: SessionFormatting.toggleLabel(entry.modelData.label,
                                                                   entry.modelData.value)
                    Accessible.onPressAction: entry.modelData.changeRequested(!entry.modelData.value)
                    Accessible.onToggleAction: entry.modelData.changeRequested(!entry.modelData.value)
                    Keys.onReturnPressed: entry.modelData.changeRequested(!entry.modelData.value)
                    Keys.onEnterPressed: entry.modelData.changeRequested(!entry.modelData.value)

                    background: Rectangle {
                        radius: row.zen.radiusXl
                        color: row.down ? row.zen.accentTint : "transparent"
                        // Inside the row: the card clips what lies outside it.
                        ZenFocusRing {
                            anchors.margins: 2
                            controlRadius: row.zen.radiusLg
                            shown: row.visualFocus
                        }
                    }

                    contentItem: line

                    // The label takes the width the switch leaves; both are centred on a whole
                    // pixel of the row's height. Their heights are whole pixels already. Declared
                    // apart from contentItem, as its items have ids.
                    Item {
                        id: line
                        implicitWidth: Math.ceil(label.implicitWidth) + 12 + toggle.width
                        implicitHeight: Math.max(label.height, toggle.height)
                        Accessible.ignored: true

                        ZenText {
                            id: label
                            role: TextRole.LabelLarge
                            anchors.left: parent.left
                            anchors.right: toggle.left
                            anchors.rightMargin: 12
                            y: Math.round((line.height - height) / 2)
                            text: entry.modelData.label
                            color: row.zen.textSecondary
                            elide: Text.ElideRight
                            maximumLineCount: 1
                            Accessible.ignored: true
                        }
                        ZenSwitch {
                            id: toggle
                            objectName: "toggleSwitch"
                            // Its height is even, so the centring anchor places it on the pixel
                            // that the label's rounding would.
                            anchors.right: parent.right
                            anchors.verticalCenter: parent.verticalCenter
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
