#include "spoken_text_guard.h"

#include <QAccessible>
#include <QQuickItem>
#include <QQuickWindow>
#include <QRegularExpression>

#include <algorithm>

namespace {

// Words and numbers, a clock time or a decimal being one number.
QStringList words(const QString& text) {
    static const QRegularExpression word(QStringLiteral(R"([\p{L}\p{M}\p{N}]+(?:[:.,]\p{N}+)*)"));
    QStringList found;
    for (const QRegularExpressionMatch& m : word.globalMatch(text.toCaseFolded()))
        found << m.captured();
    return found;
}

QString shownText(const QQuickItem& item) {
    if (item.inherits("QQuickTextInput"))
        return item.property("displayText").toString();
    if (item.inherits("QQuickText") || item.inherits("QQuickTextEdit"))
        return item.property("text").toString();
    return {};
}

// What a screen reader says for a node: its name and description, and an editable text's value.
QStringList spokenBy(QAccessibleInterface& node) {
    QStringList spoken{node.text(QAccessible::Name), node.text(QAccessible::Description)};
    if (node.role() == QAccessible::EditableText)
        spoken << node.text(QAccessible::Value);
    return spoken;
}

// Whether the bridge reaches the node from the window, as it walks the tree: an item marked
// ignored after its node was made keeps the node, but no parent lists it any more.
bool inTree(QAccessibleInterface* node, const QQuickWindow& window) {
    while (node->object() != &window) {
        QAccessibleInterface* parent = node->parent();
        if (!parent || parent->indexOfChild(node) < 0)
            return false;
        node = parent;
    }
    return true;
}

// The node of the item itself, else of its nearest ancestor that has one, and so on up.
bool heard(QQuickItem* item, const QString& shown, const SpokenTextGuard& guard) {
    const QQuickWindow& window = *item->window();
    for (; item; item = item->parentItem()) {
        QAccessibleInterface* node = QAccessible::queryAccessibleInterface(item);
        if (!node || !inTree(node, window))
            continue;
        const QStringList spoken = spokenBy(*node);
        if (std::any_of(spoken.begin(), spoken.end(),
                        [&](const QString& s) { return guard.says(s, shown); }))
            return true;
    }
    return false;
}

QString where(const QQuickItem* item) {
    for (const QQuickItem* i = item; i; i = i->parentItem()) {
        if (!i->objectName().isEmpty())
            return i == item ? i->objectName() : QStringLiteral("in ") + i->objectName();
    }
    // A QML type's class is named after it, with a serial number.
    static const QRegularExpression serial(QStringLiteral("_QML(TYPE)?_\\d+$"));
    return QString::fromLatin1(item->metaObject()->className()).remove(serial);
}

void collect(QQuickItem* item, qreal opacity, const SpokenTextGuard& guard, QStringList& out) {
    opacity *= item->opacity();
    if (!item->isVisible() || qFuzzyIsNull(opacity))
        return;
    const QString shown = shownText(*item);
    if (!shown.trimmed().isEmpty() && !heard(item, shown, guard))
        out << QStringLiteral("„%1” (%2)").arg(shown, where(item));
    for (QQuickItem* child : item->childItems())
        collect(child, opacity, guard, out);
}

} // namespace

QStringList SpokenTextGuard::unspoken(QQuickWindow* window) const {
    if (!window)
        return {QStringLiteral("no window to look at")};
    if (!QAccessible::isActive())
        return {QStringLiteral("the accessibility bridge is off: switch it on before the views "
                               "are made, as a screen reader does")};
    QStringList out;
    collect(window->contentItem(), 1.0, *this, out);
    return out;
}

bool SpokenTextGuard::says(const QString& spoken, const QString& shown) const {
    const QStringList spokenWords = words(spoken);
    const auto saysPart = [&](const QString& part) {
        const QStringList shownWords = words(part);
        if (shownWords.isEmpty())
            return spoken.simplified().toCaseFolded().contains(part.simplified().toCaseFolded());
        auto next = spokenWords.begin();
        for (const QString& w : shownWords) {
            next = std::find(next, spokenWords.end(), w);
            if (next == spokenWords.end())
                return false;
            ++next;
        }
        return true;
    };
    const QStringList parts = shown.split(u'·', Qt::SkipEmptyParts);
    return !parts.isEmpty() && std::all_of(parts.begin(), parts.end(), saysPart);
}
