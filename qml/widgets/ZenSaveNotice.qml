import QtQuick
import Velamor

// Over every page: the settings could not be saved, and a way to close the notice.
Rectangle {
    id: banner

    readonly property var zen: VelamorApp.theme.zen

    implicitHeight: Math.max(message.implicitHeight, close.implicitHeight) + 2 * zen.spacingSm
    radius: zen.radiusMd
    color: zen.surface
    border.width: 1
    border.color: zen.error

    ZenLabel {
        id: message
        objectName: "noticeText"
        anchors.left: parent.left
        anchors.right: close.left
        anchors.verticalCenter: parent.verticalCenter
        anchors.leftMargin: banner.zen.spacingMd
        anchors.rightMargin: banner.zen.spacingSm
        text: SettingsSaveNotice.text
        wrapMode: Text.WordWrap
        color: banner.zen.error
        role: TextRole.BodySmall
        Accessible.role: Accessible.AlertMessage
    }
    ZenTextButton {
        id: close
        objectName: "noticeClose"
        anchors.right: parent.right
        anchors.verticalCenter: parent.verticalCenter
        anchors.rightMargin: banner.zen.spacingSm
        text: "Închide"
        onTapped: SettingsSaveNotice.dismiss()
    }
}
