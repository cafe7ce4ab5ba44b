import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Velamor

// Bottom sheet in which the user records, names and saves a formula of his own.
// finished carries the saved recording, or undefined.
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

    readonly property var zen: VelamorApp.theme.zen
    readonly property color accent: zen.accent
    readonly property color textPrimary: zen.textPrimary
    readonly property color textSecondary: zen.textSecondary
    readonly property color errorColor: zen.error

    Overlay.modal: Rectangle { color: VelamorApp.theme.zen.scrim }
    background: Rectangle {
        color: sheet.zen.surface
        radius: sheet.zen.radiusLg
        // Square bottom corners: the sheet stands on the window's lower edge.
        Rectangle {
            anchors.bottom: parent.bottom
            width: parent.width
            height: parent.radius
            color: parent.color
        }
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
        implicitHeight: views.y + views.implicitHeight + sheet.zen.spacingLg
        Keys.onPressed: event => {
            if (NavigationKeys.isBack(event.key, event.modifiers)) {
                sheet.close()
                event.accepted = true
            }
        }

        ZenLabel {
            id: message
            objectName: "messageLabel"
            x: sheet.zen.spacingLg
            y: sheet.zen.spacingLg
            width: parent.width - 2 * sheet.zen.spacingLg
            visible: text.length > 0
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.WordWrap
            text: controller.message
            role: TextRole.BodySmall
            color: sheet.errorColor
            Accessible.role: Accessible.AlertMessage
            Accessible.name: text
        }

        StackLayout {
            id: views
            x: sheet.zen.spacingLg
            y: message.visible ? message.y + message.height + sheet.zen.spacingMd : sheet.zen.spacingLg
            width: parent.width - 2 * sheet.zen.spacingLg
            currentIndex: sheet.viewOrder.indexOf(controller.view)
            implicitHeight: children[currentIndex] ? children[currentIndex].implicitHeight : 0

            // Ready
            ColumnLayout {
                objectName: "readyView"
                spacing: 0
                ZenLabel {
                    objectName: "readyTitle"
                    Layout.alignment: Qt.AlignHCenter
                    text: "Înregistrare nouă"
                    role: TextRole.TitleSmall
                    color: sheet.accent
                    Accessible.role: Accessible.Heading
                }
                ZenLabel {
                    Layout.topMargin: sheet.zen.spacingMd
                    Layout.fillWidth: true
                    horizontalAlignment: Text.AlignHCenter
                    wrapMode: Text.WordWrap
                    text: "Înregistrează propria formulă de binecuvântare (maxim " + controller.maximumText + ")."
                    role: TextRole.BodySmall
                    color: sheet.textSecondary
                }
                RowLayout {
                    Layout.topMargin: sheet.zen.spacingXl
                    Layout.bottomMargin: sheet.zen.spacingMd
                    Layout.fillWidth: true
                    Item { Layout.fillWidth: true }
                    RecordingButton {
                        objectName: "cancelButton"
                        iconSource: "qrc:/assets/icons/close.svg"; label: "Anulează"; color: sheet.textSecondary
                        onTapped: controller.cancel()
                    }
                    Item { Layout.fillWidth: true }
                    RecordingButton {
                        objectName: "startButton"
                        iconSource: "qrc:/assets/icons/mic.svg"; label: "Începe"; color: sheet.accent
                        onTapped: controller.startRecording()
                    }
                    Item { Layout.fillWidth: true }
                }
            }

            // Recorder
            ColumnLayout {
                objectName: "recorderView"
                spacing: 0
                ZenLabel {
                    objectName: "recorderTitle"
                    Layout.alignment: Qt.AlignHCenter
                    text: "Înregistrare"
                    role: TextRole.TitleSmall
                    color: sheet.accent
                    Accessible.role: Accessible.Heading
                }
                ZenLabel {
                    objectName: "elapsedLabel"
                    Layout.topMargin: sheet.zen.spacingLg
                    Layout.alignment: Qt.AlignHCenter
                    text: controller.elapsedText
                    role: TextRole.DisplayMedium
                    color: controller.isPaused ? sheet.textPrimary : sheet.accent
                }
                ZenLabel {
                    objectName: "remainingLabel"
                    Layout.topMargin: sheet.zen.spacingXs
                    Layout.alignment: Qt.AlignHCenter
                    text: "Maxim " + controller.remainingText + " rămas"
                    role: TextRole.Caption
                    color: sheet.textSecondary
                }
                Row {
                    Layout.topMargin: sheet.zen.spacingMd
                    Layout.alignment: Qt.AlignHCenter
                    spacing: sheet.zen.spacingSm
                    visible: !controller.isPaused
                    Rectangle { width: 10; height: 10; radius: width / 2; color: sheet.accent; anchors.verticalCenter: parent.verticalCenter }
                    ZenLabel {
                        objectName: "recordingStatus"
                        text: "Se înregistrează..."
                        role: TextRole.LabelSmall
                        color: sheet.accent
                    }
                }
                ZenLabel {
                    objectName: "pausedStatus"
                    Layout.topMargin: sheet.zen.spacingMd
                    Layout.alignment: Qt.AlignHCenter
                    visible: controller.isPaused
                    text: "Pauză"
                    role: TextRole.LabelSmall
                    color: sheet.textSecondary
                }
                RowLayout {
                    Layout.topMargin: sheet.zen.spacingXl
                    Layout.bottomMargin: sheet.zen.spacingMd
                    Layout.fillWidth: true
                    Item { Layout.fillWidth: true }
                    RecordingButton {
                        objectName: "recorderCancelButton"
                        iconSource: "qrc:/assets/icons/close.svg"; label: "Anulează"; color: sheet.textSecondary
                        onTapped: controller.cancel()
                    }
                    Item { Layout.fillWidth: true }
                    RecordingButton {
                        objectName: "pauseButton"
                        iconSource: controller.isPaused ? "qrc:/assets/icons/mic.svg" : "qrc:/assets/icons/pause.svg"
                        label: controller.isPaused ? "Continuă" : "Pauză"
                        color: sheet.accent
                        onTapped: controller.togglePause()
                    }
                    Item { Layout.fillWidth: true; visible: controller.canStop }
                    RecordingButton {
                        objectName: "stopButton"
                        visible: controller.canStop
                        iconSource: "qrc:/assets/icons/stop.svg"; label: "Oprește"; color: sheet.accent
                        onTapped: controller.stopRecording()
                    }
                    Item { Layout.fillWidth: true }
                }
            }

            // Naming
            ColumnLayout {
                objectName: "namingView"
                spacing: 0
                ZenLabel {
                    objectName: "namingTitle"
                    Layout.alignment: Qt.AlignHCenter
                    text: "Denumește înregistrarea"
                    role: TextRole.TitleSmall
                    color: sheet.accent
                    Accessible.role: Accessible.Heading
                }
                ZenTextField {
                    id: nameField
                    objectName: "nameField"
                    Layout.topMargin: sheet.zen.spacingLg
                    Layout.fillWidth: true
                    placeholderText: "Numele înregistrării"
                    maximumLength: 50
                    text: controller.proposedName
                    focus: controller.view === "naming"
                    onAccepted: controller.saveRecording(text)
                }
                RowLayout {
                    Layout.topMargin: sheet.zen.spacingLg
                    Layout.alignment: Qt.AlignRight
                    spacing: sheet.zen.spacingMd
                    ZenTextButton {
                        objectName: "namingCancelButton"
                        text: "Anulează"
                        textColor: sheet.textSecondary
                        onTapped: controller.cancel()
                    }
                    ZenTextButton {
                        objectName: "saveButton"
                        enabled: !controller.isSaving
                        filled: true
                        text: controller.isSaving ? "" : "Salvează"
                        Accessible.name: "Salvează"
                        ZenBusyIndicator {
                            anchors.centerIn: parent
                            width: 20; height: 20
                            running: controller.isSaving
                            visible: running
                            color: sheet.zen.onAccent
                        }
                        onTapped: controller.saveRecording(nameField.text)
                    }
                }
            }

            // Permission refused
            ColumnLayout {
                objectName: "permissionView"
                spacing: 0
                TintedImage {
                    Layout.alignment: Qt.AlignHCenter
                    Layout.preferredWidth: 48
                    Layout.preferredHeight: 48
                    source: "qrc:/assets/icons/mic_off.svg"
                    color: sheet.errorColor
                }
                ZenLabel {
                    objectName: "permissionTitle"
                    Layout.topMargin: sheet.zen.spacingMd
                    Layout.fillWidth: true
                    horizontalAlignment: Text.AlignHCenter
                    wrapMode: Text.WordWrap
                    text: controller.noMicrophone ? "Nu a fost găsit niciun microfon." : "Acces la microfon refuzat"
                    role: TextRole.TitleSmall
                    color: sheet.textPrimary
                    Accessible.role: Accessible.Heading
                }
                ZenLabel {
                    Layout.topMargin: sheet.zen.spacingSm
                    Layout.fillWidth: true
                    horizontalAlignment: Text.AlignHCenter
                    wrapMode: Text.WordWrap
                    text: controller.noMicrophone
                          ? "Conectează un microfon pentru a înregistra formule."
                          : "Permite accesul la microfon din setările sistemului pentru a înregistra formule."
                    role: TextRole.BodySmall
                    color: sheet.textSecondary
                }
                ZenTextButton {
                    objectName: "closeButton"
                    Layout.topMargin: sheet.zen.spacingLg
                    Layout.alignment: Qt.AlignHCenter
                    text: "Închide"
                    onTapped: sheet.close()
                }
            }
        }
    }
}
