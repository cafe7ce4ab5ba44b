pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Velamor

// The daily reminder's settings: on or off, the time on two wheels, the days it rings on, and
// why it cannot be set where it cannot. Each change goes to the reminder at once.
ColumnLayout {
    id: content

    // "Gata" was pressed: the settings are already taken, the sheet may close.
    signal done()

    readonly property var zen: VelamorApp.theme.zen
    readonly property var dayNames: ["Luni", "Marți", "Miercuri", "Joi", "Vineri", "Sâmbătă",
                                     "Duminică"]
    readonly property var dayShort: ["L", "Ma", "Mi", "J", "V", "S", "D"]

    spacing: content.zen.spacingMd
    Component.onCompleted: ReminderNotifier.checkAvailability()

    ZenToggleGroup {
        Layout.fillWidth: true
        items: [
            ZenToggleItem {
                objectName: "reminderSwitch"
                label: "Amintire zilnică"
                value: ReminderNotifier.enabled
                onChangeRequested: newValue => ReminderNotifier.setEnabled(newValue)
            }
        ]
    }

    // Hours and minutes, each on a wheel; the time is taken once a wheel stops.
    Row {
        Layout.alignment: Qt.AlignHCenter
        spacing: content.zen.spacingSm

        component TimeWheel: Tumbler {
            id: wheel
            property int value
            signal chosen(int value)
            width: 72
            height: 150
            visibleItemCount: 3
            Component.onCompleted: currentIndex = value
            onValueChanged: if (!moving) currentIndex = value
            onMovingChanged: if (!moving && currentIndex !== value) chosen(currentIndex)
            onCurrentIndexChanged: if (!moving && currentIndex !== value) chosen(currentIndex)
            Accessible.role: Accessible.SpinBox
            // Named: an inline component's delegate is not wrapped in a Component for it.
            delegate: Component {
                ZenText {
                    required property int index
                    role: Tumbler.displacement === 0 ? TextRole.TitleMedium : TextRole.Figure
                    horizontalAlignment: Text.AlignHCenter
                    verticalAlignment: Text.AlignVCenter
                    opacity: 1 - Math.min(1, Math.abs(Tumbler.displacement) / 2)
                    text: index < 10 ? "0" + index : index
                }
            }
        }

        TimeWheel {
            objectName: "reminderHours"
            model: 24
            value: ReminderNotifier.hour
            Accessible.name: "Ora: " + ReminderNotifier.hour
            onChosen: hour => ReminderNotifier.setTime(hour, ReminderNotifier.minute)
        }
        ZenText {
            anchors.verticalCenter: parent.verticalCenter
            role: TextRole.TitleMedium
            text: ":"
        }
        TimeWheel {
            objectName: "reminderMinutes"
            model: 60
            value: ReminderNotifier.minute
            Accessible.name: "Minutul: " + ReminderNotifier.minute
            onChosen: minute => ReminderNotifier.setTime(ReminderNotifier.hour, minute)
        }
    }

    // The seven days on one line, Monday first.
    Row {
        id: days
        Layout.alignment: Qt.AlignHCenter
        spacing: content.zen.spacingXs
        readonly property real chipWidth: Math.floor((content.width - 6 * spacing) / 7)
        Repeater {
            model: 7
            delegate: ZenChoiceChip {
                id: chip
                required property int index
                width: days.chipWidth
                implicitWidth: days.chipWidth
                objectName: "reminderDay" + (chip.index + 1)
                text: content.dayShort[chip.index]
                selected: ReminderNotifier.ringingDays[chip.index]
                Accessible.name: content.dayNames[chip.index] + (chip.selected ? ", selectat" : "")
                onClicked: ReminderNotifier.setRingsOn(chip.index + 1, !chip.selected)
            }
        }
    }

    ZenLabel {
        objectName: "reminderMessage"
        Layout.fillWidth: true
        visible: text !== ""
        wrapMode: Text.WordWrap
        text: ReminderNotifier.message
        role: TextRole.BodySmall
        color: content.zen.error
        Accessible.role: Accessible.AlertMessage
    }

    ZenTextButton {
        objectName: "reminderDone"
        Layout.alignment: Qt.AlignRight
        text: "Gata"
        onTapped: content.done()
    }
}
