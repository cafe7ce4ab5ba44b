import QtQuick
import QtQuick.Controls.Material

// Stands in for the formula selection screen until it is part of the build.
Page {
    id: page
    title: "Formulă specială"

    header: ToolBar {
        Material.background: "transparent"
        Material.elevation: 0
        ToolButton {
            objectName: "backButton"
            text: "←"
            font.pixelSize: 22 * VelamorApp.textScale
            Accessible.name: "Înapoi"
            onClicked: page.StackView.view.pop()
        }
    }

    Label {
        anchors.centerIn: parent
        text: page.title
    }
}
