import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Velamor

// Any repetition count from 1 to 49 on a wheel. `finished` carries the chosen count, or
// undefined when the dialog was cancelled or dismissed.
Dialog {
    id: dialog

    property int currentValue: 1
    // Follows the wheel; starts at the value the dialog opened with.
    property int pendingValue: currentValue
    property var choice

    signal finished(var result)

    readonly property var zen: VelamorApp.theme.zen
    readonly property int initialValue: currentValue

    parent: Overlay.overlay
    anchors.centerIn: parent
    modal: true
    focus: true
    closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside
    width: Math.min(320, parent ? parent.width - 48 : 320)
    padding: zen.spacingLg
    topPadding: zen.spacingLg

    Overlay.modal: Rectangle { color: VelamorApp.theme.zen.scrim }
    background: Rectangle {
        radius: dialog.zen.radiusXl
        color: dialog.zen.surface
        border.width: 1
        border.color: dialog.zen.border
    }

    onClosed: finished(choice)

    header: null
    footer: null

    ColumnLayout {
        anchors.fill: parent
        spacing: dialog.zen.spacingMd
        Keys.onPressed: event => {
            if (NavigationKeys.isBack(event.key, event.modifiers)) {
                dialog.close()
                event.accepted = true
            }
        }

        ZenText {
            Layout.fillWidth: true
            horizontalAlignment: Text.AlignHCenter
            text: "Alege repetările"
            role: TextRole.TitleSmall
            color: dialog.zen.textPrimary
            Accessible.role: Accessible.Heading
            Accessible.name: text
        }

        Tumbler {
            id: wheel
            objectName: "repetitionsWheel"
            Layout.fillWidth: true
            Layout.preferredHeight: 200
            focus: true
            model: 49
            visibleItemCount: 5
            wrap: false
            Component.onCompleted: currentIndex = dialog.initialValue - 1
            onCurrentIndexChanged: dialog.pendingValue = currentIndex + 1

            Accessible.role: Accessible.List
            Accessible.name: SessionFormatting.repetitionsWheelLabel(dialog.initialValue)

            delegate: ZenText {
                required property int index
                role: Tumbler.displacement === 0 ? TextRole.TitleMedium : TextRole.Figure
                text: index + 1
                horizontalAlignment: Text.AlignHCenter
                verticalAlignment: Text.AlignVCenter
                color: VelamorApp.theme.zen.textPrimary
                opacity: 1.0 - Math.abs(Tumbler.displacement) / (Tumbler.tumbler.visibleItemCount / 2)
                Accessible.role: Accessible.ListItem
                Accessible.name: text
                // A screen reader picks a count as turning the wheel to it does.
                Accessible.selectable: true
                Accessible.selected: Tumbler.tumbler.currentIndex === index
                Accessible.onPressAction: Tumbler.tumbler.currentIndex = index
            }

            Keys.onUpPressed: currentIndex = Math.max(0, currentIndex - 1)
            Keys.onDownPressed: currentIndex = Math.min(48, currentIndex + 1)
            Keys.onReturnPressed: confirm.tapped()
            Keys.onEnterPressed: confirm.tapped()

            ZenFocusRing {
                shown: wheel.visualFocus
            }

            Rectangle {
                anchors.verticalCenter: parent.verticalCenter
                width: parent.width
                height: parent.height / wheel.visibleItemCount
                radius: dialog.zen.radiusMd
                color: dialog.zen.accentTint
                z: -1
            }
        }

        RowLayout {
            Layout.fillWidth: true
            spacing: 0

            Item { Layout.fillWidth: true }
            ZenTextButton {
                objectName: "cancelButton"
                text: "Anulează"
                textColor: dialog.zen.textPrimary
                onTapped: dialog.closeWith(undefined)
            }
            Item { Layout.fillWidth: true }
            ZenTextButton {
                id: confirm
                objectName: "confirmButton"
                filled: true
                text: "Confirmă"
                Accessible.name: "Confirmă selecția"
                onTapped: dialog.closeWith(dialog.pendingValue)
            }
            Item { Layout.fillWidth: true }
        }
    }

    function closeWith(value) {
        choice = value
        close()
    }
}
