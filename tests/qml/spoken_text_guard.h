#pragma once

#include <QObject>
#include <QQuickWindow>
#include <QStringList>
#include <QtQml/qqmlregistration.h>

// What a screen reader cannot hear of a window: every visible text (Text, TextEdit, TextInput
// with something in it) needs an accessible node, its own or an ancestor's, whose name,
// description or value says it. A plain Text has no node in Qt 6.4, nor has one marked
// Accessible.ignored, and an ignored item hides nothing beneath it, so only the nodes on the
// text's own line of ancestors count. Saying means every word and number of the text, in the
// order shown; the symbols between them ("/", "×") may be spoken as words. The parts of a list
// ("1 repetare · 0 min · finalizată") may be said in any order, each part in its own. A text
// of symbols only must be said as it is.
class SpokenTextGuard : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
public:
    using QObject::QObject;

    // Each unspoken text as „text” (where), in the window's item order; empty when all are
    // heard. Needs the accessibility bridge on before the views are made, as a screen reader
    // has it: controls then publish their own names.
    Q_INVOKABLE QStringList unspoken(QQuickWindow* window) const;

    // Whether `spoken` (what a node says) says `shown`, by the rule above.
    Q_INVOKABLE bool says(const QString& spoken, const QString& shown) const;
};
