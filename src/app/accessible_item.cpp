#include "accessible_item.h"

#include "editable_text_accessible.h"

#include <QObject>
#include <QQuickItem>
#include <QtQuick/private/qquickitem_p.h>
#include <QtQuick/private/qquicktextinput_p.h>

namespace {

// Qt asks the factories for each of an object's classes, most derived first: a text input is
// matched by its own class before any item is by QQuickItem, where Qt Quick's factory, asked
// after this one, would answer too.
QAccessibleInterface* itemNode(const QString& className, QObject* object) {
    const bool textInput = className == QLatin1String("QQuickTextInput");
    if (!textInput && className != QLatin1String("QQuickItem"))
        return nullptr;
    auto* item = qobject_cast<QQuickItem*>(object);
    // As Qt Quick does: an item no accessible property was set on has no node of its own.
    if (!item || !QQuickItemPrivate::get(item)->isAccessible)
        return nullptr;
    if (textInput)
        return new EditableTextAccessible(static_cast<QQuickTextInput*>(item));
    return new AccessibleItem(item);
}

} // namespace

AccessibleItem::AccessibleItem(QQuickItem* item)
    : QAccessibleQuickItem(item) {
    // A screen reader keeps the states it was told until it hears that they changed.
    QObject::connect(item, &QQuickItem::enabledChanged, item, [item] {
        QAccessible::State changed;
        changed.disabled = true;
        changed.focusable = true;
        QAccessibleStateChangeEvent event(item, changed);
        QAccessible::updateAccessibility(&event);
    });
}

void AccessibleItem::install() {
    QAccessible::installFactory(&itemNode);
}

QAccessible::State AccessibleItem::state() const {
    QAccessible::State state = QAccessibleQuickItem::state();
    if (!item()->isEnabled()) {
        state.disabled = true;
        state.focusable = false;
    }
    return state;
}
