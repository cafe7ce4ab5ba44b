import QtQuick
import QtTest
import Velamor
import VelamorTest

// The daily reminder's sheet, from the bell on the home screen: what it shows after each change,
// on the sheet and on the bell.
Item {
    id: root
    width: 450
    height: 900

    Component { id: homeComponent; HomeScreen { anchors.fill: parent } }

    TestCase {
        name: "ReminderSheet"
        when: windowShown

        function init() {
            ReminderNotifier.setEnabled(false)
            ReminderNotifier.setTime(7, 0)
            for (let day = 1; day <= 7; ++day)
                ReminderNotifier.setRingsOn(day, true)
        }

        function openSheet() {
            const home = createTemporaryObject(homeComponent, root)
            const bell = Items.find(home, "reminderButton")
            compare(bell.Accessible.name, "Amintire zilnică, oprită")
            bell.Accessible.pressAction()
            tryVerify(() => home.topSheet !== null && home.topSheet.opened)
            return { home: home, bell: bell, sheet: home.topSheet.contentChild }
        }

        function test_turnedOnTheBellSaysWhen() {
            const opened = openSheet()
            compare(opened.home.topSheet.title, "Amintire")
            const toggle = Items.find(opened.sheet, "toggleRow")
            toggle.Accessible.toggleAction()
            verify(ReminderNotifier.enabled)
            compare(opened.bell.Accessible.name, "Amintire zilnică, la 07:00")
            compare(Items.find(opened.bell, "reminderCaption").text, "07:00")
            ReminderNotifier.setEnabled(false)
            compare(Items.find(opened.bell, "reminderCaption").text, "Amintire")

            Items.find(opened.sheet, "reminderDone").Accessible.pressAction()
            tryCompare(opened.home, "topSheet", null)
        }

        function test_daysAreChosenOnTheChips() {
            const opened = openSheet()
            const sunday = Items.find(opened.sheet, "reminderDay7")
            compare(sunday.Accessible.name, "Duminică, selectat")
            sunday.Accessible.pressAction()
            compare(sunday.Accessible.name, "Duminică")
            verify(!sunday.selected)
            compare(ReminderNotifier.ringingDays, [true, true, true, true, true, true, false])
        }

        function test_theWheelsSetTheTime() {
            const opened = openSheet()
            const hours = Items.find(opened.sheet, "reminderHours")
            compare(hours.currentIndex, 7)
            hours.forceActiveFocus()
            keyClick(Qt.Key_Down)
            tryCompare(ReminderNotifier, "hour", 8)
            compare(hours.Accessible.name, "Ora: 8")
            ReminderNotifier.setTime(21, 45)
            compare(Items.find(opened.sheet, "reminderMinutes").currentIndex, 45)
            compare(hours.currentIndex, 21)
        }

        function test_noDayIsSaid() {
            const opened = openSheet()
            ReminderNotifier.setEnabled(true)
            for (let day = 1; day <= 7; ++day)
                Items.find(opened.sheet, "reminderDay" + day).Accessible.pressAction()
            compare(Items.find(opened.sheet, "reminderMessage").text,
                    "Alege cel puțin o zi pentru amintire.")
            verify(Items.find(opened.sheet, "reminderMessage").visible)
        }
    }
}
