pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Layouts
import Velamor

// The program's own file chooser, for a desktop without one: the way through the folders, the
// folder's contents, the filters, the name to save under and the two answers, on a theme card.
// It shows what its chooser says and hands every action to it; closing it any other way
// (Escape, Alt+Left, a tap outside) cancels.
ZenDialog {
    id: dialog

    required property FallbackFileChooser chooser

    readonly property bool shown: chooser.isOpen

    objectName: "fileChooser"
    title: chooser.title
    width: parent ? Math.min(parent.width - 2 * zen.spacingLg, 560) : 360
    height: parent ? Math.min(parent.height - 2 * zen.spacingLg, 640) : 480

    onShownChanged: shown ? open() : close()
    onOpened: (chooser.isSave ? nameField : entryList).forceActiveFocus(Qt.TabFocusReason)
    onClosed: chooser.cancel()
    // A page that goes away with its chooser open takes the choice with it.
    Component.onDestruction: chooser.cancel()

    ColumnLayout {
        anchors.fill: parent
        spacing: dialog.zen.spacingSm

        // Flows wrap where the window is too narrow for a row.
        Flow {
            Layout.fillWidth: true
            spacing: dialog.zen.spacingSm
            ZenTextButton {
                objectName: "parentFolderButton"
                text: "Dosarul părinte"
                enabled: dialog.chooser.canGoUp
                opacity: enabled ? 1 : 0.5
                onTapped: dialog.chooser.goUp()
            }
            ZenTextButton {
                objectName: "homeFolderButton"
                text: "Acasă"
                onTapped: dialog.chooser.goHome()
            }
        }

        ZenLabel {
            objectName: "folderLabel"
            Layout.fillWidth: true
            text: dialog.chooser.folder
            elide: Text.ElideMiddle
            color: dialog.zen.textSecondary
            Accessible.name: "Dosarul curent: " + text
        }

        Flow {
            Layout.fillWidth: true
            spacing: dialog.zen.spacingSm
            visible: dialog.chooser.filterNames.length > 1
            Repeater {
                model: dialog.chooser.filterNames
                delegate: ZenChoiceChip {
                    required property int index
                    required property string modelData
                    objectName: "filter_" + index
                    text: modelData
                    selected: index === dialog.chooser.filterIndex
                    onClicked: dialog.chooser.chooseFilter(index)
                }
            }
        }

        ListView {
            id: entryList
            objectName: "entryList"
            Layout.fillWidth: true
            Layout.fillHeight: true
            clip: true
            model: dialog.chooser.entries
            keyNavigationEnabled: true
            activeFocusOnTab: true
            boundsBehavior: Flickable.StopAtBounds
            Accessible.role: Accessible.List
            Accessible.name: "Conținutul dosarului"

            // Rows that come into an empty list leave none current: the first is, so that the
            // keyboard starts on it.
            onCountChanged: if (currentIndex < 0 && count > 0) currentIndex = 0

            Keys.onSpacePressed: dialog.chooser.activate(currentIndex)
            Keys.onReturnPressed: dialog.chooser.activate(currentIndex)
            Keys.onEnterPressed: dialog.chooser.activate(currentIndex)
            Keys.onPressed: event => {
                if (event.key === Qt.Key_Backspace) {
                    dialog.chooser.goUp()
                    event.accepted = true
                }
            }

            // The list is one stop of the Tab chain; the arrows move through its rows.
            delegate: ZenPressable {
                id: row

                required property int index
                required property string name
                required property bool isFolder
                required property bool isCheckable
                required property bool isChecked
                required property string accessibleName

                objectName: "entry_" + name
                width: ListView.view.width
                focusPolicy: Qt.NoFocus
                ringShown: ListView.isCurrentItem && entryList.activeFocus
                // A press only tints the row: the list does not shrink under the pointer.
                scale: 1
                topPadding: dialog.zen.spacingSm
                bottomPadding: dialog.zen.spacingSm
                leftPadding: dialog.zen.spacingSm
                rightPadding: dialog.zen.spacingSm
                implicitHeight: Math.max(48, implicitContentHeight + topPadding + bottomPadding)
                Accessible.role: isCheckable ? Accessible.CheckBox : Accessible.Button
                Accessible.name: accessibleName
                Accessible.checkable: isCheckable
                Accessible.checked: isChecked
                Accessible.onToggleAction: tapped()
                onTapped: {
                    ListView.view.currentIndex = index
                    dialog.chooser.activate(index)
                }

                background: Rectangle {
                    radius: row.zen.radiusMd
                    color: row.pressed || row.ListView.isCurrentItem ? row.zen.accentTint
                                                                     : "transparent"
                }
                contentItem: RowLayout {
                    spacing: row.zen.spacingMd
                    Rectangle {
                        objectName: "checkBox"
                        visible: row.isCheckable
                        implicitWidth: 20
                        implicitHeight: 20
                        radius: row.zen.radiusSm
                        color: row.isChecked ? row.zen.accent : "transparent"
                        border.width: 2
                        border.color: row.isChecked ? row.zen.accent : row.zen.textSecondary
                        ZenText {
                            anchors.centerIn: parent
                            visible: row.isChecked
                            text: "✓"
                            role: TextRole.Mark
                            textScale: 1
                            color: row.zen.onAccent
                            Accessible.ignored: true
                        }
                    }
                    ZenText {
                        Layout.fillWidth: true
                        text: row.name
                        elide: Text.ElideMiddle
                        role: row.isFolder ? TextRole.TitleSmall : TextRole.BodyLarge
                        color: row.zen.textPrimary
                        Accessible.ignored: true
                    }
                    ZenText {
                        visible: row.isFolder
                        text: "›"
                        role: TextRole.Figure
                        color: row.zen.textSecondary
                        Accessible.ignored: true
                    }
                }
            }
        }

        ZenLabel {
            objectName: "chooserMessage"
            Layout.fillWidth: true
            visible: text !== ""
            wrapMode: Text.WordWrap
            text: dialog.chooser.message
            color: dialog.zen.textSecondary
        }

        ZenLabel {
            visible: dialog.chooser.isSave
            text: "Nume fișier"
            color: dialog.zen.textSecondary
            Accessible.ignored: true
        }
        ZenTextField {
            id: nameField
            objectName: "fileNameField"
            visible: dialog.chooser.isSave
            Layout.fillWidth: true
            maximumLength: 255
            text: dialog.chooser.fileName
            placeholderText: "Nume fișier"
            Accessible.name: "Nume fișier"
            onTextEdited: dialog.chooser.fileName = text
            onAccepted: dialog.chooser.accept()
        }

        RowLayout {
            Layout.alignment: Qt.AlignRight
            spacing: dialog.zen.spacingSm
            ZenTextButton {
                objectName: "chooserCancel"
                text: "Anulează"
                textColor: dialog.zen.textSecondary
                onTapped: dialog.chooser.cancel()
            }
            ZenTextButton {
                objectName: "chooserAccept"
                text: dialog.chooser.acceptText
                filled: true
                enabled: dialog.chooser.canAccept
                opacity: enabled ? 1 : 0.5
                onTapped: dialog.chooser.accept()
            }
        }
    }
}
