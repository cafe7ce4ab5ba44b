import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import Velamor

// A modal panel that slides up from the bottom of the window. It closes by closeWith(), a drag
// down, a tap outside or Escape; `finished` reports the value it was closed with (undefined
// when dismissed).
Popup {
    id: sheet

    property string title
    // The content shown under the title.
    property Component child
    property var result

    signal finished(var result)

    readonly property var zen: VelamorApp.theme.zen
    readonly property Item contentChild: loader.item as Item

    // 0 hidden below the window, 1 fully shown.
    property real shown: 0
    property real dragOffset: 0

    function closeWith(value) {
        result = value
        close()
    }

    parent: Overlay.overlay
    modal: true
    focus: true
    closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside
    padding: 0
    x: 0
    width: parent ? parent.width : 0
    height: parent ? Math.min(panel.implicitHeight, parent.height) : 0
    y: parent ? parent.height - height : 0
    background: null
    Overlay.modal: Rectangle { color: VelamorApp.theme.zen.scrim }

    enter: Transition {
        NumberAnimation {
            property: "shown"; from: 0; to: 1; easing.type: Easing.OutCubic
            duration: VelamorApp.reduceMotion ? 0 : sheet.zen.durationEntrance
        }
    }
    exit: Transition {
        NumberAnimation {
            property: "shown"; to: 0; easing.type: Easing.InCubic
            duration: VelamorApp.reduceMotion ? 0 : sheet.zen.durationMedium
        }
    }

    onClosed: finished(result)

    component DragHandle: Item {
        implicitWidth: 36
        implicitHeight: 16
        Accessible.ignored: true
        Rectangle {
            y: 12
            width: 36
            height: 4
            radius: height / 2
            color: VelamorApp.theme.zen.dragHandle
        }
    }

    FocusScope {
        id: panel
        anchors.fill: parent
        focus: true
        implicitHeight: column.implicitHeight
        transform: Translate { y: (1 - sheet.shown) * sheet.height + sheet.dragOffset }

        Accessible.role: Accessible.Grouping
        Accessible.name: sheet.title
        Keys.onPressed: event => {
            if (NavigationKeys.isBack(event.key, event.modifiers)) {
                sheet.close()
                event.accepted = true
            }
        }

        // Top corners rounded, bottom square: a rounded rectangle with its lower half covered.
        Rectangle {
            anchors.fill: parent
            radius: sheet.zen.radiusLg
            color: sheet.zen.surface
            Rectangle {
                anchors.bottom: parent.bottom
                width: parent.width
                height: parent.height / 2
                color: sheet.zen.surface
            }
        }

        // Measured in the scene: the panel itself moves with the drag, so its own coordinates
        // would run away from the pointer.
        DragHandler {
            target: null
            xAxis.enabled: false
            onCentroidChanged: {
                if (active)
                    sheet.dragOffset = Math.max(0, centroid.scenePosition.y
                                                   - centroid.scenePressPosition.y)
            }
            onActiveChanged: {
                if (active)
                    return
                if (sheet.dragOffset > Math.min(120, sheet.height / 3))
                    sheet.close()
                else
                    sheet.dragOffset = 0
            }
        }

        Flickable {
            anchors.fill: parent
            contentHeight: column.implicitHeight
            interactive: contentHeight > height
            boundsBehavior: Flickable.StopAtBounds
            clip: true

            Column {
                id: column
                width: parent.width

                DragHandle {
                    anchors.horizontalCenter: parent.horizontalCenter
                }
                Item { width: 1; height: sheet.zen.spacingMd }
                ZenLabel {
                    objectName: "sheetTitle"
                    width: parent.width
                    horizontalAlignment: Text.AlignHCenter
                    text: sheet.title
                    color: sheet.zen.accent
                    role: TextRole.TitleSmall
                    Accessible.role: Accessible.Heading
                }
                Item { width: 1; height: sheet.zen.spacingMd }
                Loader {
                    id: loader
                    x: sheet.zen.spacingMd
                    width: parent.width - 2 * sheet.zen.spacingMd
                    focus: true
                    sourceComponent: sheet.child
                }
                Item { width: 1; height: sheet.zen.spacingMd }
            }
        }
    }
}
