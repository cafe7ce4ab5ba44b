#pragma once

#include <QColor>
#include <QFont>
#include <QObject>
#include <QtQml/qqmlregistration.h>

// One role of the text theme: colour, size in logical pixels, weight, line height as a multiple
// of the size, and letter spacing in pixels (0 leaves the font's own spacing).
class TextStyle {
    Q_GADGET
    QML_VALUE_TYPE(textStyle)
    Q_PROPERTY(QColor color READ color CONSTANT)
    Q_PROPERTY(double pixelSize READ pixelSize CONSTANT)
    Q_PROPERTY(int weight READ weight CONSTANT)
    Q_PROPERTY(double lineHeight READ lineHeight CONSTANT)
    Q_PROPERTY(double letterSpacing READ letterSpacing CONSTANT)
public:
    TextStyle() = default;
    TextStyle(QColor color, double pixelSize, int weight, double lineHeight,
              double letterSpacing = 0.0)
        : m_color(color)
        , m_pixelSize(pixelSize)
        , m_weight(weight)
        , m_lineHeight(lineHeight)
        , m_letterSpacing(letterSpacing) {}

    QColor color() const { return m_color; }
    double pixelSize() const { return m_pixelSize; }
    int weight() const { return m_weight; }
    double lineHeight() const { return m_lineHeight; }
    double letterSpacing() const { return m_letterSpacing; }

    // The platform's default font in this style, its size multiplied by the text scale.
    Q_INVOKABLE QFont font(double textScale) const;

    bool operator==(const TextStyle&) const = default;

private:
    QColor m_color;
    double m_pixelSize = 0;
    int m_weight = QFont::Normal;
    double m_lineHeight = 1.0;
    double m_letterSpacing = 0;
};
