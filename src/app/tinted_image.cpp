#include "tinted_image.h"

#include "platform/app_log.h"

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
    m_path = source.scheme() == QLatin1String("qrc") ? QLatin1Char(':') + source.path()
                                                     : source.toLocalFile();
    m_picture = QImage();
    m_pictureSize = QSize();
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

const QImage& TintedImage::pictureAt(QSize size) {
    // Tried once per size, so that a picture that cannot be read is not read again, and
    // reported again, at every repaint.
    if (size == m_pictureSize || m_path.isEmpty())
        return m_picture;
    m_pictureSize = size;
    // Read as its suffix names it: left to guess, the reader loads every image plugin to ask. The
    // SVG plugin (and its renderer) loads only when an SVG is first shown.
    const QByteArray format = QFileInfo(m_path).suffix().toLatin1();
    QImageReader reader(m_path, format);
    reader.setAutoDetectImageFormat(false);
    if (format == "svg")
        reader.setScaledSize(size);
    m_picture = reader.read();
    if (m_picture.isNull())
        AppLog::warning(QStringLiteral("TintedImage"),
                        QStringLiteral("Cannot read %1: %2").arg(m_path, reader.errorString()));
    else if (m_picture.size() != size)
        m_picture = m_picture.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    return m_picture;
}

void TintedImage::paint(QPainter* painter) {
    if (width() <= 0 || height() <= 0)
        return;
    const qreal dpr = window() ? window()->effectiveDevicePixelRatio() : 1.0;
    const QSize size(qCeil(width() * dpr), qCeil(height() * dpr));
    const QImage& picture = pictureAt(size);
    if (picture.isNull())
        return;
    QImage tinted = picture.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    {
        QPainter p(&tinted);
        p.setCompositionMode(QPainter::CompositionMode_SourceIn);
        p.fillRect(tinted.rect(), m_color);
    }
    tinted.setDevicePixelRatio(dpr);
    painter->drawImage(QRectF(0, 0, width(), height()), tinted);
}
