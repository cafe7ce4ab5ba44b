#include "navigation_keys.h"

bool NavigationKeys::isBack(int key, int modifiers) const {
    // The keypad flag comes with arrows on some keyboards and changes nothing.
    const Qt::KeyboardModifiers held =
        Qt::KeyboardModifiers(modifiers) & ~Qt::KeyboardModifiers(Qt::KeypadModifier);
    switch (key) {
    case Qt::Key_Escape:
        return held == Qt::NoModifier;
    case Qt::Key_Left:
        return held == Qt::AltModifier;
    case Qt::Key_Back:
        return true;
    default:
        return false;
    }
}
