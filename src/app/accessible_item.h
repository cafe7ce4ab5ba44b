#pragma once

#include <QtQuick/private/qaccessiblequickitem_p.h>

class QQuickItem;

// The node a screen reader gets for an item, as Qt Quick makes it, but a disabled item is told as
// disabled: Qt 6.4 reports every item enabled and focusable, so a screen reader offered a
// disabled button as one to press.
class AccessibleItem : public QAccessibleQuickItem {
public:
    explicit AccessibleItem(QQuickItem* item);

    // From now on every accessible item gets such a node, a text field an EditableTextAccessible.
    static void install();

    QAccessible::State state() const override;
};
