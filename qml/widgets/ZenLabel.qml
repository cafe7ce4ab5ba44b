import QtQuick

// Text that a screen reader reads, as it reads a Label: a plain Text (and ZenText) stays out of
// the accessibility tree.
ZenText {
    Accessible.role: Accessible.StaticText
    Accessible.name: text
}
