#include "tinted_image.h"

#include <QFileInfo>
#include <QImageReader>
#include <QPainter>
#include <QQuickWindow>
#include <QtMath>

TintedImage::TintedImage(QQuickItem* parent)
    : QQuickPaintedItem(parent) {
    setAntialiasing(true);
}

void TintedImage::setSource(const QUrl& source) {
    if (source == m_source)
        return;
    m_source = source;
    // Only bundled resources are drawn: "qrc:/x" is read as ":/x".
    const QString path = source.scheme() == QLatin1String("qrc") ? QLatin1Char(':') + source.path()
                                                                 : source.toLocalFile();
    m_svg.reset();
    m_image = QImage();
    if (path.endsWith(QLatin1String(".svg"))) {
        m_svg = std::make_unique<QSvgRenderer>(path);
    } else {
        // Read as its suffix names it: left to guess, the reader loads every image plugin to ask.
        QImageReader reader(path, QFileInfo(path).suffix().toLatin1());
        reader.setAutoDetectImageFormat(false);
        m_image = reader.read();
    }
    emit sourceChanged();
    update();
}

void TintedImage::setColor(const QColor& color) {
    if (color == m_color)
        return;
    m_color = color;
    emit colorChanged();
    update();
}

void TintedImage::paint(QPainter* painter) {
    if ((m_image.isNull() && !(m_svg && m_svg->isValid())) || width() <= 0 || height() <= 0)
        return;
    const qreal dpr = window() ? window()->effectiveDevicePixelRatio() : 1.0;
    QImage tinted(QSize(qCeil(width() * dpr), qCeil(height() * dpr)),
                  QImage::Format_ARGB32_Premultiplied);
    tinted.fill(Qt::transparent);
    {
        QPainter p(&tinted);
        p.setRenderHint(QPainter::SmoothPixmapTransform);
        if (m_svg)
            m_svg->render(&p, QRectF(tinted.rect()));
        else
            p.drawImage(tinted.rect(), m_image);
        p.setCompositionMode(QPainter::CompositionMode_SourceIn);
        p.fillRect(tinted.rect(), m_color);
    }
    tinted.setDevicePixelRatio(dpr);
    painter->drawImage(QRectF(0, 0, width(), height()), tinted);
}
