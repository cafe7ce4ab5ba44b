import QtQuick
import Velamor

// The text of the formula being spoken, scrolled at constant speed so that it reaches its end
// together with the voice. It follows the voice's position: a pause holds it where it is (the
// user may then scroll by hand), a resume goes on from where the voice is. A recording has no
// text: the panel only says that it plays.
Item {
    id: panel

    readonly property var zen: VelamorApp.theme.zen
    readonly property int kind: HomeViewModel.formulaPanelKind

    // How far through its scroll range the text is, 0 at the top, 1 at the end; the offset
    // follows it in whole device pixels, so a slow scroll redraws only when the text has moved,
    // and a resize keeps the text where the voice is.
    property real progress: 0
    // The user has scrolled the paused text himself: his place stays until the voice goes on.
    property bool heldByHand: false
    // Exposed for tests and for a reader following the scroll.
    readonly property alias scrollOffset: flick.contentY
    readonly property alias maxScrollOffset: flick.maxOffset
    readonly property alias scrolling: scroll.running
    readonly property alias scrollAnimation: scroll

    visible: kind !== HomeViewModel.NoFormulaPanel

    Accessible.role: Accessible.StaticText
    Accessible.name: HomeViewModel.formulaPanelLabel

    function followVoice() {
        scroll.stop()
        heldByHand = false
        // Leaving the formula, the panel goes as the text stands.
        if (kind !== HomeViewModel.TextFormulaPanel || !HomeViewModel.formulaTextVisible)
            return
        progress = HomeViewModel.formulaScrollFrom
        placeText()
        if (!HomeViewModel.formulaScrollRunning)
            return
        scroll.from = progress
        scroll.duration = HomeViewModel.formulaScrollRemainingMs
        scroll.start()
    }

    function placeText() {
        const ratio = Screen.devicePixelRatio
        flick.contentY = Math.round(progress * flick.maxOffset * ratio) / ratio
    }

    onProgressChanged: placeText()
    Component.onCompleted: followVoice()

    Connections {
        target: HomeViewModel
        function onSessionChanged() { panel.followVoice() }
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
            // A new height (the text laid out, the window resized) keeps the text where the
            // voice is, unless the user has moved it himself while paused.
            onMaxOffsetChanged: if (!panel.heldByHand) panel.placeText()
            onMovementStarted: panel.heldByHand = true
            anchors.fill: parent
            anchors.margins: 1
            visible: panel.kind === HomeViewModel.TextFormulaPanel
            contentWidth: width
            contentHeight: textColumn.implicitHeight + 2 * panel.zen.spacingMd
            boundsBehavior: Flickable.StopAtBounds
            flickableDirection: Flickable.VerticalFlick
            // While the voice paces the text, a flick would only fight it.
            interactive: !scroll.running
            clip: true
            Accessible.ignored: true

            NumberAnimation {
                id: scroll
                target: panel
                property: "progress"
                to: 1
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
                ZenLabel {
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

        ZenLabel {
            visible: panel.kind === HomeViewModel.RecordingFormulaPanel
            anchors.centerIn: parent
            width: parent.width - 2 * panel.zen.spacingMd
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.WordWrap
            text: "Se redă înregistrarea personală..."
            font.italic: true
            font.pixelSize: 15 * VelamorApp.textScale
            color: panel.zen.textSecondary
        }
    }
}
