#pragma once

#include <QByteArray>
#include <QList>

#include <optional>

// The texts between the top-level commas of a JSON array (open '[') or object (open '{'), told
// apart by brackets and quotes alone: the JSON reader refuses a whole document for one bad value
// (a number beyond double range), while this costs only the item that holds it. A text cut
// short still yields the items before the cut; anything after the closing bracket, or a closing
// bracket of the other kind, is one more item that cannot be read. nullopt when the text does
// not open with `open`.
std::optional<QList<QByteArray>> jsonTopLevelItems(const QByteArray& text, char open);
