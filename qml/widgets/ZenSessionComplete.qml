import QtQuick
import Velamor

// Shown when a session has finished: a check mark that grows in, the summary, and the way back.
Item {
    id: view
    objectName: "sessionComplete"

    readonly property var zen: VelamorApp.theme.zen
    // Read once when the view appears; a desktop asking for no animations gets none.
    property bool reduceMotion: VelamorApp.reduceMotion
    // Runs 0 -> 1 once per appearance.
    property real progress: 0
    readonly property bool shown: HomeViewModel.layout === HomeViewModel.CompleteLayout
    readonly property int totalCycles: PlaybackStateProvider.state.totalCycles
    readonly property real totalDurationMs: PlaybackStateProvider.state.totalDurationMs

    visible: shown
    implicitWidth: shown ? column.implicitWidth : 0
    implicitHeight: shown ? column.implicitHeight : 0

    Accessible.role: Accessible.Grouping
    Accessible.name: SessionFormatting.completionLabel(totalCycles, totalDurationMs)

    NumberAnimation {
        id: controller
        target: view
        property: "progress"
        from: 0
        to: 1
        duration: view.zen.durationLong
        easing.type: Easing.OutCubic
    }

    Component.onCompleted: {
        if (reduceMotion)
            controller.duration = 0
        controller.start()
    }

    Column {
        id: column
        anchors.centerIn: parent
        spacing: 0

        Rectangle {
            objectName: "checkCircle"
            anchors.horizontalCenter: parent.horizontalCenter
            width: 80
            height: 80
            radius: width / 2
            color: view.zen.accent
            opacity: view.progress
            scale: view.progress
            Accessible.ignored: true

            TintedImage {
                anchors.centerIn: parent
                width: 48
                height: 48
                source: "qrc:/assets/icons/done.png"
                color: view.zen.onAccent
            }
        }
        Item { width: 1; height: 24 }
        ZenLabel {
            objectName: "completeTitle"
            anchors.horizontalCenter: parent.horizontalCenter
            text: "Sesiune completă"
            color: view.zen.textPrimary
            role: TextRole.Headline
            Accessible.role: Accessible.Heading
        }
        Item { width: 1; height: 8 }
        ZenText {
            objectName: "summaryText"
            role: TextRole.BodyMedium
            anchors.horizontalCenter: parent.horizontalCenter
            text: SessionFormatting.summaryText(view.totalCycles, view.totalDurationMs)
            color: view.zen.textSecondary
            Accessible.ignored: true
        }
        Item { width: 1; height: 32 }
        ZenTextButton {
            id: backButton
            objectName: "backButton"
            anchors.horizontalCenter: parent.horizontalCenter
            text: "Înapoi"
            filled: true
            implicitWidth: Math.max(120, implicitContentWidth + 2 * zen.spacingMd)
            onTapped: PlaybackControls.stop()
        }
    }
}
