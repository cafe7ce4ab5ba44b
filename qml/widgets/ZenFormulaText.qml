import QtQuick
import Velamor

// The text of the formula being spoken, scrolled once, at constant speed, so that it reaches
// its end together with the voice. A pause stops the scroll for good; the user may then scroll
// by hand. A recording has no text: the panel only says that it plays.
Item {
    id: panel

    readonly property var zen: VelamorApp.theme.zen
    readonly property int kind: HomeViewModel.formulaPanelKind
    readonly property real scrollDurationMs: HomeViewModel.formulaDurationMs

    property bool started: false
    property bool paused: false
    // Where the scroll animation is; the text follows it in whole device pixels, so a slow
    // scroll redraws only when the text has actually moved.
    property real scrollPosition: 0
    // Exposed for tests and for a reader following the scroll.
    readonly property alias scrollOffset: flick.contentY
    readonly property alias maxScrollOffset: flick.maxOffset
    readonly property alias scrolling: scroll.running
    readonly property alias scrollAnimation: scroll

    visible: kind !== HomeViewModel.NoFormulaPanel

    Accessible.role: Accessible.StaticText
    Accessible.name: HomeViewModel.formulaPanelLabel

    function applyPauseRule() {
        if (!HomeViewModel.hasPlaybackState)
            return
        const q = !HomeViewModel.isPlaying
        if (q && !paused)
            _stopScroll()
        paused = q
    }

    function _startAutoScroll() {
        if (started)
            return
        started = true
        afterFrame.enabled = true
    }

    function _stopScroll() {
        scroll.stop()
    }

    onScrollPositionChanged: {
        if (scroll.running) {
            const ratio = Screen.devicePixelRatio
            flick.contentY = Math.round(scrollPosition * ratio) / ratio
        }
    }

    Component.onCompleted: {
        if (kind !== HomeViewModel.TextFormulaPanel)
            return
        applyPauseRule()
        _startAutoScroll()
    }

    Connections {
        target: HomeViewModel
        enabled: panel.kind === HomeViewModel.TextFormulaPanel
        function onChanged() { panel.applyPauseRule() }
    }

    // One callback after the next frame, when the text has its final height.
    Connections {
        id: afterFrame
        enabled: false
        target: panel.Window.window
        function onFrameSwapped() {
            afterFrame.enabled = false
            if (!panel.visible)
                return
            if (flick.maxOffset > 0) {
                scroll.from = flick.contentY
                scroll.to = flick.maxOffset
                scroll.duration = panel.scrollDurationMs
                scroll.start()
            }
        }
    }

    Rectangle {
        anchors.fill: parent
        radius: 12
        color: Qt.rgba(panel.zen.surface.r, panel.zen.surface.g, panel.zen.surface.b, 0.7)
        border.width: 1
        border.color: Qt.rgba(panel.zen.accent.r, panel.zen.accent.g, panel.zen.accent.b, 0.2)
        clip: true

        Flickable {
            id: flick
            readonly property real maxOffset: Math.max(0, contentHeight - height)
            anchors.fill: parent
            anchors.margins: 1
            visible: panel.kind === HomeViewModel.TextFormulaPanel
            contentWidth: width
            contentHeight: textColumn.implicitHeight + 2 * panel.zen.spacingMd
            boundsBehavior: Flickable.StopAtBounds
            flickableDirection: Flickable.VerticalFlick
            clip: true
            Accessible.ignored: true

            NumberAnimation {
                id: scroll
                target: panel
                property: "scrollPosition"
                easing.type: Easing.Linear
            }

            Column {
                id: textColumn
                x: panel.zen.spacingMd
                y: panel.zen.spacingMd
                width: flick.width - 2 * panel.zen.spacingMd
                spacing: panel.zen.spacingSm

                Rectangle {
                    anchors.horizontalCenter: parent.horizontalCenter
                    width: 40
                    height: 2
                    radius: 1
                    color: Qt.rgba(panel.zen.accent.r, panel.zen.accent.g, panel.zen.accent.b, 0.4)
                }
                Text {
                    objectName: "formulaText"
                    width: parent.width
                    text: HomeViewModel.formulaText
                    wrapMode: Text.WordWrap
                    horizontalAlignment: Text.AlignHCenter
                    font.italic: true
                    font.pixelSize: 15 * VelamorApp.textScale
                    font.letterSpacing: 0.2
                    lineHeight: 1.7
                    color: Qt.rgba(panel.zen.textPrimary.r, panel.zen.textPrimary.g,
                                   panel.zen.textPrimary.b, 0.85)
                    Accessible.ignored: true
                }
                Rectangle {
                    anchors.horizontalCenter: parent.horizontalCenter
                    width: 40
                    height: 2
                    radius: 1
                    color: Qt.rgba(panel.zen.accent.r, panel.zen.accent.g, panel.zen.accent.b, 0.4)
                }
            }
        }

        Text {
            visible: panel.kind === HomeViewModel.RecordingFormulaPanel
            anchors.centerIn: parent
            width: parent.width - 2 * panel.zen.spacingMd
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.WordWrap
            text: "Se redă înregistrarea personală..."
            font.italic: true
            font.pixelSize: 15 * VelamorApp.textScale
            color: panel.zen.textSecondary
            Accessible.ignored: true
        }
    }
}
