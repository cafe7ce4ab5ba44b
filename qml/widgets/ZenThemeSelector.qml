import QtQuick
import QtQuick.Templates as T
import Velamor

// Brush button with the colour-preset palette above it. The palette fades in and out over
// 400 ms; choosing a preset, the brush button again or a tap anywhere else closes it.
Item {
    id: selector

    property bool open: false
    property bool _paletteMade: false
    // The card is sized by its swatches before they are made.
    readonly property real _swatchSize: 24

    readonly property var zen: VelamorApp.theme.zen

    implicitWidth: Math.max(card.width, brush.width)
    implicitHeight: card.height + zen.spacingSm + brush.height

    function _toggle() {
        HapticFeedback.lightImpact()
        open = !open
    }

    // Each fade starts with its own curve: the palette eases out as it appears, and fading out
    // runs the same curve backwards.
    onOpenChanged: {
        if (open)
            _paletteMade = true
        fadeIn.stop()
        fadeOut.stop()
        if (VelamorApp.reduceMotion)
            card.opacity = open ? 1 : 0
        else
            (open ? fadeIn : fadeOut).start()
    }
    NumberAnimation {
        id: fadeIn
        objectName: "fadeIn"
        target: card
        property: "opacity"
        to: 1
        duration: selector.zen.durationLong
        easing.type: Easing.Bezier
        easing.bezierCurve: [0.0, 0.0, 0.58, 1.0, 1.0, 1.0]
    }
    NumberAnimation {
        id: fadeOut
        objectName: "fadeOut"
        target: card
        property: "opacity"
        to: 0
        duration: selector.zen.durationLong
        easing.type: Easing.Bezier
        easing.bezierCurve: [0.42, 0.0, 1.0, 1.0, 1.0, 1.0]
    }

    function _close() {
        if (open)
            open = false
    }

    function _selectPreset(preset) {
        HapticFeedback.lightImpact()
        ThemePresetNotifier.selectPreset(preset)
        _close()
    }

    function _contains(item, scenePoint) {
        const p = item.mapFromItem(null, scenePoint.x, scenePoint.y)
        return item.contains(p)
    }

    // One ring of the palette card's soft shadow, spread out around it.
    component ShadowRing: Rectangle {
        property Rectangle around
        property real spread
        z: -1
        x: -spread
        y: -spread + 2
        width: around.width + 2 * spread
        height: around.height + 2 * spread
        radius: around.radius + spread
        color: "transparent"
        border.width: 1
        border.color: VelamorApp.theme.zen.shadowRing(spread)
    }

    Rectangle {
        id: card
        objectName: "paletteCard"

        anchors.bottom: brush.top
        anchors.bottomMargin: selector.zen.spacingSm
        anchors.horizontalCenter: brush.horizontalCenter
        width: selector._swatchSize + 2 * selector.zen.spacingSm
        height: dots.height + 2 * selector.zen.spacingSm
        radius: selector.zen.radiusXxl
        color: selector.zen.surface
        border.width: 0.5
        border.color: selector.zen.border

        // Soft drop shadow: rings of faint black spreading out below the card. Plain items, so
        // it shows with every scene-graph backend.
        ShadowRing { around: card; spread: 1 }
        ShadowRing { around: card; spread: 2 }
        ShadowRing { around: card; spread: 3 }
        ShadowRing { around: card; spread: 4 }

        opacity: 0
        visible: opacity > 0
        enabled: selector.open

        // Made when the palette first opens, and kept: the first frame shows it closed.
        Loader {
            id: dots
            anchors.centerIn: parent
            width: selector._swatchSize
            active: selector._paletteMade
            source: Qt.resolvedUrl("PresetPalette.qml")
            onLoaded: (item as PresetPalette).chosen.connect(selector._selectPreset)
        }
    }

    T.AbstractButton {
        id: brush
        objectName: "brushButton"

        anchors.bottom: parent.bottom
        anchors.horizontalCenter: parent.horizontalCenter
        implicitWidth: 36
        implicitHeight: 36
        padding: 0
        hoverEnabled: false
        scale: pressed ? 0.95 : 1.0
        Behavior on scale { enabled: !VelamorApp.reduceMotion; NumberAnimation { duration: selector.zen.durationShort } }

        ZenFocusRing {
            controlRadius: width / 2
            shown: brush.visualFocus
        }

        Accessible.role: Accessible.Button
        Accessible.name: "Selector culoare temă"
        Accessible.onPressAction: selector._toggle()
        onClicked: selector._toggle()

        background: null
        contentItem: Item {
            TintedImage {
                anchors.centerIn: parent
                width: 20
                height: 20
                source: "qrc:/assets/icons/paint.png"
                color: selector.zen.textSecondary
            }
        }
    }

    // Watches every press in the window without taking it from the control underneath.
    Item {
        parent: selector.Window.contentItem
        anchors.fill: parent
        z: Infinity

        PointHandler {
            onActiveChanged: {
                if (active && !selector._contains(card, point.scenePosition)
                        && !selector._contains(brush, point.scenePosition))
                    selector._close()
            }
        }
    }
}
