#pragma once

#include <QColor>
#include <QImage>
#include <QQuickPaintedItem>
#include <QSvgRenderer>
#include <QUrl>

#include <QtQml/qqmlregistration.h>
#include <memory>

// A single-colour pictogram: the picture's alpha drawn in one colour, scaled to the item. An SVG
// is drawn at the item's own size, so it stays sharp at any size and scale.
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
    QUrl m_source;
    QColor m_color{Qt::black};
    QImage m_image;
    std::unique_ptr<QSvgRenderer> m_svg;
};
