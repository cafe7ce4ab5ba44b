#pragma once

#include <QList>
#include <QObject>
#include <QPointF>
#include <QtQml/qqmlregistration.h>

// Lays items of equal height out left to right, wrapping onto further rows, each row centred
// in the available width.
class CentredWrap : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
public:
    using QObject::QObject;

    // Top-left corner of each item, in order. An item wider than the width gets a row of its own.
    Q_INVOKABLE QList<QPointF> positions(const QList<qreal>& widths, qreal itemHeight,
                                         qreal available, qreal spacing) const;
};
