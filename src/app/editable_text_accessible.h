#pragma once

#include "accessible_item.h"

#include <QAccessible>

class QQuickTextInput;

// A text field as a screen reader sees it, now also writable. Qt Quick reads a field out but
// offers no way to edit it, so over AT-SPI a screen reader could not write a recording's name;
// this node adds AT-SPI's EditableText. An edit is the field's own: a read-only field refuses it,
// and the field keeps to its most characters.
class EditableTextAccessible : public AccessibleItem, public QAccessibleEditableTextInterface {
public:
    explicit EditableTextAccessible(QQuickTextInput* input);

    void deleteText(int startOffset, int endOffset) override;
    void insertText(int offset, const QString& text) override;
    void replaceText(int startOffset, int endOffset, const QString& text) override;

protected:
    void* interface_cast(QAccessible::InterfaceType type) override;

private:
    QQuickTextInput* input() const;
};
