import QtQml

// One labelled switch of a ZenToggleGroup; the group asks for a change, the owner applies it.
QtObject {
    property string label
    property bool value

    signal changeRequested(bool newValue)
}
