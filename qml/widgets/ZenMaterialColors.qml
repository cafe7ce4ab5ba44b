import QtQuick
import QtQuick.Controls.Material
import Velamor

// The application's theme for the Material controls of the views shown later (menus, dialogs,
// text fields, busy indicators): set on the window, from which they and their popups take it.
// Loaded once the first frame is up, which has no Material control and so does not wait for the
// style to load.
Item {
    id: colors

    readonly property var appTheme: VelamorApp.theme

    Binding {
        target: colors.Window.window
        property: "Material.theme"
        value: VelamorApp.isDark ? Material.Dark : Material.Light
    }
    Binding {
        target: colors.Window.window
        property: "Material.primary"
        value: colors.appTheme.primary
    }
    Binding {
        target: colors.Window.window
        property: "Material.accent"
        value: colors.appTheme.accent
    }
    Binding {
        target: colors.Window.window
        property: "Material.background"
        value: colors.appTheme.background
    }
    Binding {
        target: colors.Window.window
        property: "Material.foreground"
        value: colors.appTheme.foreground
    }
}
