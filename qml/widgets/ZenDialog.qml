import QtQuick
import QtQuick.Controls
import Velamor

// A modal dialog on a theme card over a darkened window, titled in the theme's text. Escape,
// Alt+Left and a tap outside dismiss it.
Dialog {
    id: dialog

    readonly property var zen: VelamorApp.theme.zen

    parent: Overlay.overlay
    anchors.centerIn: parent
    modal: true
    focus: true
    closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside
    // Wide enough for a name of 50 characters to be read, never wider than the window allows.
    width: parent ? Math.min(parent.width - 2 * zen.spacingLg, 420) : 360
    padding: zen.spacingLg
    topPadding: zen.spacingMd
    bottomPadding: zen.spacingMd

    Overlay.modal: Rectangle { color: VelamorApp.theme.zen.scrim }
    background: Rectangle {
        radius: dialog.zen.radiusXl
        color: dialog.zen.surface
        border.width: 1
        border.color: dialog.zen.border
    }
    header: ZenLabel {
        topPadding: dialog.zen.spacingLg
        leftPadding: dialog.zen.spacingLg
        rightPadding: dialog.zen.spacingLg
        text: dialog.title
        wrapMode: Text.WordWrap
        color: dialog.zen.textPrimary
        role: TextRole.TitleSmall
        Accessible.role: Accessible.Heading
        Accessible.name: text
    }
    footer: null

    // Escape is the popup's own; a shortcut takes Alt+Left before the page below sees it.
    Shortcut {
        sequence: "Alt+Left"
        enabled: dialog.opened
        onActivated: dialog.close()
    }
}
