#pragma once

#include <QColor>
#include <QFont>
#include <QObject>
#include <QtQml/qqmlregistration.h>

// One role of the text theme: colour, size in logical pixels, weight, line height as a multiple
// of the size, letter spacing in pixels (0 leaves the font's own spacing) and slant.
class TextStyle {
    Q_GADGET
    QML_VALUE_TYPE(textStyle)
    Q_PROPERTY(QColor color READ color CONSTANT)
    Q_PROPERTY(double pixelSize READ pixelSize CONSTANT)
    Q_PROPERTY(int weight READ weight CONSTANT)
    Q_PROPERTY(double lineHeight READ lineHeight CONSTANT)
    Q_PROPERTY(double letterSpacing READ letterSpacing CONSTANT)
    Q_PROPERTY(bool italic READ italic CONSTANT)
public:
    TextStyle() = default;
    TextStyle(QColor color, double pixelSize, int weight, double lineHeight,
              double letterSpacing = 0.0, bool italic = false)
        : m_color(color)
        , m_pixelSize(pixelSize)
        , m_weight(weight)
        , m_lineHeight(lineHeight)
        , m_letterSpacing(letterSpacing)
        , m_italic(italic) {}

    QColor color() const { return m_color; }
    double pixelSize() const { return m_pixelSize; }
    int weight() const { return m_weight; }
    double lineHeight() const { return m_lineHeight; }
    double letterSpacing() const { return m_letterSpacing; }
    bool italic() const { return m_italic; }

    // The platform's default font in this style, its size multiplied by the text scale.
    Q_INVOKABLE QFont font(double textScale) const;

    bool operator==(const TextStyle&) const = default;

private:
    QColor m_color;
    double m_pixelSize = 0;
    int m_weight = QFont::Normal;
    double m_lineHeight = 1.0;
    double m_letterSpacing = 0;
    bool m_italic = false;
};
