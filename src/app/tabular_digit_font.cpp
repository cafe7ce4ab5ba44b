/*
 * Chooses the family once, at construction, by measuring the digits of the application's font.
 */
#include "tabular_digit_font.h"

#include <QFont>
#include <QFontDatabase>
#include <QFontMetricsF>
#include <QGuiApplication>

TabularDigitFont::TabularDigitFont(QObject* parent)
    : QObject(parent) {
    const QFont general = QGuiApplication::font();
    m_family = hasTabularDigits(general)
                   ? general.family()
                   : QFontDatabase::systemFont(QFontDatabase::FixedFont).family();
}

bool TabularDigitFont::hasTabularDigits(const QFont& font) {
    const QFontMetricsF metrics(font);
    const qreal width = metrics.horizontalAdvance(QLatin1Char('0'));
    for (char digit = '1'; digit <= '9'; ++digit) {
        // The comparison is relative, so tiny rounding differences between fractional widths still
        // count as equal; one digit that differs rejects the font.
        if (!qFuzzyCompare(metrics.horizontalAdvance(QLatin1Char(digit)), width))
            return false;
    }
    return true;
}
