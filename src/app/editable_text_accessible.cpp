/*
 * Lets assistive technology edit a text input by passing each request on to the QQuickTextInput
 * behind the node, after checking that it is not read-only.
 */
#include "editable_text_accessible.h"

#include <QtQuick/private/qquicktextinput_p.h>

EditableTextAccessible::EditableTextAccessible(QQuickTextInput* input)
    : AccessibleItem(input) {}

QQuickTextInput* EditableTextAccessible::input() const {
    // The cast holds because the constructor accepts nothing but a QQuickTextInput.
    return static_cast<QQuickTextInput*>(item());
}

void EditableTextAccessible::deleteText(int startOffset, int endOffset) {
    if (!input()->isReadOnly())
        input()->remove(startOffset, endOffset);
}

void EditableTextAccessible::insertText(int offset, const QString& text) {
    if (!input()->isReadOnly())
        input()->insert(offset, text);
}

void EditableTextAccessible::replaceText(int startOffset, int endOffset, const QString& text) {
    if (input()->isReadOnly())
        return;
    // Removed first, so that in a field already at its maximum length the new text finds room.
    input()->remove(startOffset, endOffset);
    input()->insert(startOffset, text);
}

void* EditableTextAccessible::interface_cast(QAccessible::InterfaceType type) {
    // The cast picks the right base: the caller gets a bare void*, and this base lies at another
    // address than the object's first one.
    if (type == QAccessible::EditableTextInterface)
        return static_cast<QAccessibleEditableTextInterface*>(this);
    return AccessibleItem::interface_cast(type);
}
