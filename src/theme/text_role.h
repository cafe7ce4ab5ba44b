#pragma once

#include <QObject>
#include <QtQml/qqmlregistration.h>

// The parts a view's text plays, each with its own size, weight and letter spacing in the text
// theme (TextTheme::style). A view names the role; the theme decides how it looks.
namespace TextRole {
Q_NAMESPACE
QML_ELEMENT

enum Role {
    Counter,       // the cycle number of a running session
    DisplayLarge,  // the session's length on a tall window
    DisplayMedium, // the session's length, the recording's elapsed time
    Headline,      // the session's completion
    TitleLarge,    // the program's name on the home screen
    Subheading,    // the name of the formula being spoken
    TitleMedium,   // screen titles, summary figures
    Figure,        // numbers read at a glance: the progress, a wheel's entries
    TitleSmall,    // dialog and sheet titles, a chosen chip
    BodyLarge,     // a chip, a file name
    LabelLarge,    // row titles, headings inside a screen
    BodyMedium,    // running text, text fields
    LabelMedium,   // button labels
    CounterLabel,  // the word under the cycle number
    MenuItem,      // menu entries
    Formula,       // the spoken formula's text
    LabelSmall,    // chips, status lines
    BodySmall,     // secondary lines
    Overline,      // section headers
    Hint,          // a short explanation under a choice
    Caption,       // captions under values and icons
    Mark,          // a check mark drawn in a box of fixed size
};
Q_ENUM_NS(Role)

inline constexpr int count = Mark + 1;

} // namespace TextRole
