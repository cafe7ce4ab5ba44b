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
        radius: panel.zen.radiusMd
        color: panel.zen.panelFill
        border.width: 1
        border.color: panel.zen.panelBorder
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
                    radius: height / 2
                    color: panel.zen.ornament
                }
                ZenLabel {
                    objectName: "formulaText"
                    width: parent.width
                    text: HomeViewModel.formulaText
                    wrapMode: Text.WordWrap
                    horizontalAlignment: Text.AlignHCenter
                    role: TextRole.Formula
                    lineHeight: roleStyle.lineHeight
                    color: panel.zen.readingText
                }
                Rectangle {
                    anchors.horizontalCenter: parent.horizontalCenter
                    width: 40
                    height: 2
                    radius: height / 2
                    color: panel.zen.ornament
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
            role: TextRole.Formula
            color: panel.zen.textSecondary
        }
    }
}
