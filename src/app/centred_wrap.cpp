/*
 * Breaks items into rows greedily, measuring each row before placing it, and returns one point for
 * each width.
 */
#include "centred_wrap.h"

QList<QPointF> CentredWrap::positions(const QList<qreal>& widths, qreal itemHeight, qreal available,
                                      qreal spacing) const {
    QList<QPointF> result;
    result.reserve(widths.size());
    qsizetype rowStart = 0;
    qreal y = 0;
    while (rowStart < widths.size()) {
        // As many items as fit, and always at least one.
        qsizetype rowEnd = rowStart + 1;
        qreal rowWidth = widths[rowStart];
        while (rowEnd < widths.size() && rowWidth + spacing + widths[rowEnd] <= available) {
            rowWidth += spacing + widths[rowEnd];
            ++rowEnd;
        }
        // For widths 40, 40, 30, spacing 10 and 100 available, the first row is 90 wide and starts
        // at 5; the third item starts the next at 35.
        qreal x = (available - rowWidth) / 2;
        for (qsizetype i = rowStart; i < rowEnd; ++i) {
            result.append(QPointF(x, y));
            x += widths[i] + spacing;
        }
        y += itemHeight + spacing;
        rowStart = rowEnd;
    }
    return result;
}
