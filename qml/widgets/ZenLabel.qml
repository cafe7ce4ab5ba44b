import QtQuick

// Text that a screen reader reads, as it reads a Label: a plain Text stays out of the
// accessibility tree.
Text {
    Accessible.role: Accessible.StaticText
    Accessible.name: text
}
