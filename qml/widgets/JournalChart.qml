pragma ComponentBehavior: Bound

import QtQuick
import Velamor

// Minutes per day over the last 30 days as bars, oldest at the left, today at the right.
Item {
    id: chart

    required property var model

    readonly property var zen: VelamorApp.theme.zen
    readonly property textStyle caption: VelamorApp.theme.text.style(TextRole.Caption)
    readonly property real labelHeight: caption.pixelSize * VelamorApp.textScale * caption.lineHeight
    readonly property real barGap: 2

    implicitHeight: 120 + labelHeight

    Accessible.role: Accessible.Chart
    Accessible.name: "Minute pe zi, ultimele 30 de zile"

    // The baseline under the bars.
    Rectangle {
        x: 0
        y: chart.height - chart.labelHeight - height
        width: chart.width
        height: 1
        color: chart.zen.border
    }

    Row {
        anchors.fill: parent
        spacing: chart.barGap

        Repeater {
            model: chart.model
            delegate: Item {
                id: day
                required property real fraction
                required property string label
                required property string accessibleName

                width: (chart.width - chart.barGap * 29) / 30
                height: chart.height
                Accessible.role: Accessible.StaticText
                Accessible.name: accessibleName

                Rectangle {
                    anchors.bottom: parent.bottom
                    anchors.bottomMargin: chart.labelHeight
                    width: parent.width
                    height: day.fraction > 0 ? Math.max(3, day.fraction * (chart.height - chart.labelHeight)) : 0
                    radius: Math.min(3, width / 2)
                    color: chart.zen.accent
                }
                ZenText {
                    anchors.horizontalCenter: parent.horizontalCenter
                    anchors.bottom: parent.bottom
                    role: TextRole.Caption
                    text: day.label
                    Accessible.ignored: true
                }
            }
        }
    }
}
