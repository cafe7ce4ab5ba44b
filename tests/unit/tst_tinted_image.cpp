#include "app/tinted_image.h"
#include "log_capture.h"

#include <QGuiApplication>
#include <QImageReader>
#include <QPainter>
#include <QTest>

namespace {

const QColor kTint(200, 40, 90);

// The item painted on a transparent canvas of its own size.
QImage painted(TintedImage& item, QSize size) {
    item.setSize(size);
    QImage canvas(size, QImage::Format_ARGB32);
    canvas.fill(Qt::transparent);
    QPainter painter(&canvas);
    item.paint(&painter);
    return canvas;
}

struct Coverage {
    double mean = 0; // alpha over the whole canvas, 0..1
    int partial = 0; // pixels neither empty nor fully covered
    bool tintOnly = true;
};

Coverage coverageOf(const QImage& image) {
    Coverage c;
    double sum = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QColor pixel = image.pixelColor(x, y);
            sum += pixel.alphaF();
            if (pixel.alpha() > 0 && pixel.alpha() < 255)
                ++c.partial;
            // Edges are blended in premultiplied form: their colour is the tint to rounding.
            if (pixel.alpha() >= 64 &&
                (qAbs(pixel.red() - kTint.red()) > 4 || qAbs(pixel.green() - kTint.green()) > 4 ||
                 qAbs(pixel.blue() - kTint.blue()) > 4))
                c.tintOnly = false;
        }
    c.mean = sum / (image.width() * image.height());
    return c;
}

} // namespace

class TstTintedImage : public QObject {
    Q_OBJECT
private slots:
    // A bitmap drawn smaller keeps its area (averaged, not sampled) and takes the tint.
    void bitmapScaledDownKeepsItsShape_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QSize>("size");
        QTest::newRow("play button, normal") << "play.png" << QSize(36, 42);
        QTest::newRow("play button, compact") << "play.png" << QSize(17, 20);
        QTest::newRow("completion tick") << "done.png" << QSize(48, 48);
        QTest::newRow("journal button") << "journal.png" << QSize(20, 20);
    }
    void bitmapScaledDownKeepsItsShape() {
        QFETCH(QString, name);
        QFETCH(QSize, size);
        const QImage source(QStringLiteral(":/assets/icons/") + name);
        QVERIFY(!source.isNull());
        TintedImage item;
        item.setColor(kTint);
        item.setSource(QUrl(QStringLiteral("qrc:/assets/icons/") + name));
        const Coverage drawn = coverageOf(painted(item, size));
        QVERIFY(drawn.tintOnly);
        QVERIFY2(qAbs(drawn.mean - coverageOf(source).mean) < 0.02,
                 qPrintable(QStringLiteral("%1 covered, source %2")
                                .arg(drawn.mean)
                                .arg(coverageOf(source).mean)));
    }

    // An SVG is rendered at the size it is shown, not drawn up from its own 40 pixels.
    void svgStaysSharpWhenLarge() {
        TintedImage item;
        item.setColor(kTint);
        item.setSource(QUrl(QStringLiteral("qrc:/assets/icons/close.svg")));
        const Coverage drawn = coverageOf(painted(item, QSize(160, 160)));
        QVERIFY(drawn.tintOnly);
        QVERIFY(drawn.mean > 0.02);
        const QImage natural(QStringLiteral(":/assets/icons/close.svg"));
        QCOMPARE(natural.size(), QSize(40, 40));
        const Coverage upscaled =
            coverageOf(natural.scaled(160, 160, Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
        QVERIFY2(drawn.partial * 2 < upscaled.partial,
                 qPrintable(QStringLiteral("%1 soft pixels, drawn up %2")
                                .arg(drawn.partial)
                                .arg(upscaled.partial)));
    }

    // A new source replaces the picture drawn at the same size.
    void newSourceIsDrawn() {
        TintedImage item;
        item.setColor(kTint);
        item.setSource(QUrl(QStringLiteral("qrc:/assets/icons/play.png")));
        const QImage play = painted(item, QSize(48, 48));
        item.setSource(QUrl(QStringLiteral("qrc:/assets/icons/done.png")));
        const QImage done = painted(item, QSize(48, 48));
        QVERIFY(coverageOf(done).mean > 0.02);
        QVERIFY(play != done);
    }

    void unreadableSourceIsReportedAndDrawsNothing() {
        LogCapture log;
        TintedImage item;
        item.setSource(QUrl(QStringLiteral("qrc:/assets/icons/missing.png")));
        QCOMPARE(coverageOf(painted(item, QSize(24, 24))).mean, 0.0);
        // Repainted at the same size, it is not read again.
        QCOMPARE(coverageOf(painted(item, QSize(24, 24))).mean, 0.0);
        QCOMPARE(log.from(QStringLiteral("TintedImage")).size(), 1);
    }
};

QTEST_MAIN(TstTintedImage)
#include "tst_tinted_image.moc"
