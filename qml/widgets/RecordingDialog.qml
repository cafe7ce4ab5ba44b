import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Velamor

// Bottom sheet in which the user records, names and saves a formula of his own.
// Open it with showRecordingDialog(); finished carries the saved recording or undefined.
Drawer {
    id: sheet
    edge: Qt.BottomEdge
    modal: true
    width: parent ? parent.width : 400
    height: content.implicitHeight + VelamorApp.keyboardHeight

    // The views of the stack below, in their order.
    readonly property var viewOrder: ["ready", "recorder", "naming", "permission"]

    property var result
    property alias controller: controller
    property alias body: content
    signal finished(var result)

    readonly property color accent: Material.accent
    readonly property color textPrimary: Material.foreground
    readonly property color textSecondary: Material.secondaryTextColor
    readonly property color errorColor: Material.color(Material.Red)

    background: Rectangle { color: sheet.Material.dialogColor; radius: 16 }

    function showRecordingDialog() {
        open()
    }

    onClosed: {
        finished(result)
        destroy()
    }

    RecordingDialogController {
        id: controller
        onCloseRequested: function (value) {
            sheet.result = value
            sheet.close()
        }
    }

    Item {
        id: content
        width: parent.width
        implicitHeight: views.y + views.implicitHeight + 24

        Label {
            id: message
            objectName: "messageLabel"
            x: 24
            y: 24
            width: parent.width - 48
            visible: text.length > 0
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.WordWrap
            text: controller.message
            font.pixelSize: 14 * VelamorApp.textScale
            color: sheet.errorColor
            Accessible.role: Accessible.AlertMessage
            Accessible.name: text
        }

        StackLayout {
            id: views
            x: 24
            y: message.visible ? message.y + message.height + 16 : 24
            width: parent.width - 48
            currentIndex: sheet.viewOrder.indexOf(controller.view)
            implicitHeight: children[currentIndex] ? children[currentIndex].implicitHeight : 0

            // Ready
            ColumnLayout {
                objectName: "readyView"
                spacing: 0
                Label {
                    Layout.alignment: Qt.AlignHCenter
                    text: "Înregistrare nouă"
                    font.pixelSize: 18; font.weight: Font.Medium
                    color: sheet.accent
                }
                Label {
                    Layout.topMargin: 16
                    Layout.fillWidth: true
                    horizontalAlignment: Text.AlignHCenter
                    wrapMode: Text.WordWrap
                    text: "Înregistrează propria formulă de binecuvântare (maxim " + controller.maximumText + ")."
                    font.pixelSize: 14 * VelamorApp.textScale
                    color: sheet.textSecondary
                }
                RowLayout {
                    Layout.topMargin: 32
                    Layout.bottomMargin: 16
                    Layout.fillWidth: true
                    Item { Layout.fillWidth: true }
                    RecordingButton {
                        objectName: "cancelButton"
                        icon: "✕"; label: "Anulează"; color: sheet.textSecondary
                        onTapped: controller.cancel()
                    }
                    Item { Layout.fillWidth: true }
                    RecordingButton {
                        objectName: "startButton"
                        icon: "🎤"; label: "Începe"; color: sheet.accent
                        onTapped: controller.startRecording()
                    }
                    Item { Layout.fillWidth: true }
                }
            }

            // Recorder
            ColumnLayout {
                objectName: "recorderView"
                spacing: 0
                Label {
                    Layout.alignment: Qt.AlignHCenter
                    text: "Înregistrare"
                    font.pixelSize: 18; font.weight: Font.Medium
                    color: sheet.accent
                }
                Label {
                    objectName: "elapsedLabel"
                    Layout.topMargin: 24
                    Layout.alignment: Qt.AlignHCenter
                    text: controller.elapsedText
                    font.pixelSize: 48; font.weight: Font.Light
                    color: controller.isPaused ? sheet.textPrimary : sheet.accent
                }
                Label {
                    objectName: "remainingLabel"
                    Layout.topMargin: 4
                    Layout.alignment: Qt.AlignHCenter
                    text: "Maxim " + controller.remainingText + " rămas"
                    font.pixelSize: 12 * VelamorApp.textScale
                    color: sheet.textSecondary
                }
                Row {
                    Layout.topMargin: 16
                    Layout.alignment: Qt.AlignHCenter
                    spacing: 8
                    visible: !controller.isPaused
                    Rectangle { width: 10; height: 10; radius: 5; color: sheet.accent; anchors.verticalCenter: parent.verticalCenter }
                    Label {
                        objectName: "recordingStatus"
                        text: "Se înregistrează..."
                        font.pixelSize: 14; font.weight: Font.Medium
                        color: sheet.accent
                    }
                }
                Label {
                    objectName: "pausedStatus"
                    Layout.topMargin: 16
                    Layout.alignment: Qt.AlignHCenter
                    visible: controller.isPaused
                    text: "Pauză"
                    font.pixelSize: 14; font.weight: Font.Medium
                    color: sheet.textSecondary
                }
                RowLayout {
                    Layout.topMargin: 32
                    Layout.bottomMargin: 16
                    Layout.fillWidth: true
                    Item { Layout.fillWidth: true }
                    RecordingButton {
                        objectName: "recorderCancelButton"
                        icon: "✕"; label: "Anulează"; color: sheet.textSecondary
                        onTapped: controller.cancel()
                    }
                    Item { Layout.fillWidth: true }
                    RecordingButton {
                        objectName: "pauseButton"
                        icon: controller.isPaused ? "🎤" : "⏸"
                        label: controller.isPaused ? "Continuă" : "Pauză"
                        color: sheet.accent
                        onTapped: controller.togglePause()
                    }
                    Item { Layout.fillWidth: true; visible: controller.canStop }
                    RecordingButton {
                        objectName: "stopButton"
                        visible: controller.canStop
                        icon: "⏹"; label: "Oprește"; color: sheet.accent
                        onTapped: controller.stopRecording()
                    }
                    Item { Layout.fillWidth: true }
                }
            }

            // Naming
            ColumnLayout {
                objectName: "namingView"
                spacing: 0
                Label {
                    Layout.alignment: Qt.AlignHCenter
                    text: "Denumește înregistrarea"
                    font.pixelSize: 18; font.weight: Font.Medium
                    color: sheet.accent
                }
                TextField {
                    id: nameField
                    objectName: "nameField"
                    Layout.topMargin: 24
                    Layout.fillWidth: true
                    placeholderText: "Numele înregistrării"
                    maximumLength: 50
                    text: controller.proposedName
                    Material.accent: sheet.accent
                    focus: controller.view === "naming"
                    onAccepted: controller.saveRecording(text)
                }
                Label {
                    Layout.alignment: Qt.AlignRight
                    text: nameField.length + "/50"
                    font.pixelSize: 12 * VelamorApp.textScale
                    color: sheet.textSecondary
                }
                RowLayout {
                    Layout.topMargin: 24
                    Layout.alignment: Qt.AlignRight
                    spacing: 16
                    Button {
                        objectName: "namingCancelButton"
                        flat: true
                        text: "Anulează"
                        font.capitalization: Font.MixedCase
                        Material.foreground: sheet.textSecondary
                        // The control's own press action does not click: a screen reader's would
                        // be lost.
                        Accessible.onPressAction: clicked()
                        onClicked: controller.cancel()
                    }
                    Button {
                        objectName: "saveButton"
                        enabled: !controller.isSaving
                        highlighted: true
                        Material.accent: sheet.accent
                        font.capitalization: Font.MixedCase
                        text: controller.isSaving ? "" : "Salvează"
                        BusyIndicator {
                            anchors.centerIn: parent
                            width: 20; height: 20
                            running: controller.isSaving
                            visible: running
                        }
                        Accessible.onPressAction: clicked()
                        onClicked: controller.saveRecording(nameField.text)
                    }
                }
            }

            // Permission refused
            ColumnLayout {
                objectName: "permissionView"
                spacing: 0
                Label {
                    Layout.alignment: Qt.AlignHCenter
                    text: "🎙"
                    font.pixelSize: 48 * VelamorApp.textScale
                    font.strikeout: true
                    color: sheet.errorColor
                }
                Label {
                    Layout.topMargin: 16
                    Layout.fillWidth: true
                    horizontalAlignment: Text.AlignHCenter
                    wrapMode: Text.WordWrap
                    text: controller.noMicrophone ? "Nu a fost găsit niciun microfon." : "Acces la microfon refuzat"
                    font.pixelSize: 18; font.weight: Font.Medium
                    color: sheet.textPrimary
                }
                Label {
                    Layout.topMargin: 8
                    Layout.fillWidth: true
                    horizontalAlignment: Text.AlignHCenter
                    wrapMode: Text.WordWrap
                    text: controller.noMicrophone
                          ? "Conectează un microfon pentru a înregistra formule."
                          : "Permite accesul la microfon din setările sistemului pentru a înregistra formule."
                    font.pixelSize: 14 * VelamorApp.textScale
                    color: sheet.textSecondary
                }
                Button {
                    objectName: "closeButton"
                    Layout.topMargin: 24
                    Layout.alignment: Qt.AlignHCenter
                    flat: true
                    text: "Închide"
                    font.capitalization: Font.MixedCase
                    Material.foreground: sheet.accent
                    Accessible.onPressAction: clicked()
                    onClicked: sheet.close()
                }
            }
        }
    }
}
