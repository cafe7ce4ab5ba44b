pragma ComponentBehavior: Bound
import QtQuick
import Velamor

// The theme selector's column of colour-preset swatches, each as wide as the column; a tapped
// swatch is reported as chosen.
Column {
    id: swatches

    signal chosen(var preset)

    spacing: VelamorApp.theme.zen.spacingSm

    Repeater {
        model: ThemePresetNotifier.presets

        PresetDot {
            required property var modelData
            objectName: "presetDot_" + modelData.id
            preset: modelData
            size: swatches.width
        }
        // A delegate does not see the column, so the column ties each dot to itself.
        onItemAdded: (index, item) => {
            const dot = item as PresetDot
            dot.tapped.connect(() => swatches.chosen(dot.preset))
        }
    }
}
