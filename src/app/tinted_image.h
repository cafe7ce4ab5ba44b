#pragma once

#include <QColor>
#include <QImage>
#include <QQuickPaintedItem>
#include <QUrl>

#include <QtQml/qqmlregistration.h>

// A single-colour pictogram: the picture's alpha drawn in one colour, scaled to the item. An SVG
// is rendered at the item's own size in device pixels, so it stays sharp at any size and scale;
// a bitmap is scaled down to it with averaging.
class TintedImage : public QQuickPaintedItem {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QUrl source READ source WRITE setSource NOTIFY sourceChanged)
    Q_PROPERTY(QColor color READ color WRITE setColor NOTIFY colorChanged)
public:
    explicit TintedImage(QQuickItem* parent = nullptr);

    QUrl source() const { return m_source; }
    void setSource(const QUrl& source);
    QColor color() const { return m_color; }
    void setColor(const QColor& color);

    void paint(QPainter* painter) override;

signals:
    void sourceChanged();
    void colorChanged();

private:
    // The picture at size, read once per size; null when it cannot be read.
    const QImage& pictureAt(QSize size);

    QUrl m_source;
    QString m_path;
    QColor m_color{Qt::black};
    QImage m_picture;
    // The size m_picture was read for.
    QSize m_pictureSize;
};
