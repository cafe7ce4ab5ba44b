/*
 * A small value class that pairs a preset's id and label with a packed colour and two flags, with
 * no setters. The gadget properties let QML read the same getters that C++ uses.
 */
#pragma once

#include <QColor>
#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

// One colour preset the user can theme the application with.
class ColorPreset {
    Q_GADGET
    QML_VALUE_TYPE(colorPreset)
    Q_PROPERTY(QString id READ id CONSTANT)
    Q_PROPERTY(QString label READ label CONSTANT)
    Q_PROPERTY(QColor color READ color CONSTANT)
    Q_PROPERTY(bool isDark READ isDark CONSTANT)
    Q_PROPERTY(bool isMonochrome READ isMonochrome CONSTANT)
public:
    ColorPreset() = default;
    ColorPreset(QString id, QString label, QRgb color, bool isDark = false,
                bool isMonochrome = false)
        : m_id(std::move(id))
        , m_label(std::move(label))
        , m_color(color)
        , m_isDark(isDark)
        , m_isMonochrome(isMonochrome) {}

    QString id() const { return m_id; }
    QString label() const { return m_label; }
    // fromRgba keeps the alpha byte, which the QColor constructor taking a QRgb would drop and
    // treat as opaque.
    QColor color() const { return QColor::fromRgba(m_color); }
    QRgb rgba() const { return m_color; }
    bool isDark() const { return m_isDark; }
    bool isMonochrome() const { return m_isMonochrome; }

    // Compares all five fields, so two presets sharing one colour but differing in id or isDark
    // stay distinct.
    bool operator==(const ColorPreset&) const = default;

private:
    QString m_id;
    QString m_label;
    // A default-constructed preset is fully transparent black, since the alpha byte is zero too.
    QRgb m_color = 0;
    bool m_isDark = false;
    bool m_isMonochrome = false;
};
