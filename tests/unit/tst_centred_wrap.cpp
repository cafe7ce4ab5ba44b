/*
 * Checks where a centred wrapping layout places items, given their widths, a common height, the
 * width available and the gap. Each row lists top-left corners in item order and is compared
 * exactly.
 */
#include "app/centred_wrap.h"

#include <QTest>

class TstCentredWrap : public QObject {
    Q_OBJECT
private slots:
    void positions_data() {
        QTest::addColumn<QList<qreal>>("widths");
        // QTest matches a streamed value's type against its column, hence qreal(300) and not a
        // plain 300.
        QTest::addColumn<qreal>("available");
        QTest::addColumn<QList<QPointF>>("expected");
        // Items of height 48 with gaps of 12.
        QTest::newRow("one row, centred")
            << QList<qreal>{80, 100} << qreal(300) << QList<QPointF>{{54, 0}, {146, 0}};
        QTest::newRow("exact fit")
            << QList<qreal>{100, 100} << qreal(212) << QList<QPointF>{{0, 0}, {112, 0}};
        // Two items take 212 of 250, leaving 19 each side; a third would need 324, so it starts at
        // y = 48 + 12.
        QTest::newRow("second row centred on its own")
            << QList<qreal>{100, 100, 100} << qreal(250)
            << QList<QPointF>{{19, 0}, {131, 0}, {75, 60}};
        QTest::newRow("too wide for the width: a row of its own, overhanging both sides")
            << QList<qreal>{300, 50} << qreal(200) << QList<QPointF>{{-50, 0}, {75, 60}};
        QTest::newRow("nothing") << QList<qreal>{} << qreal(200) << QList<QPointF>{};
    }

    void positions() {
        QFETCH(QList<qreal>, widths);
        QFETCH(qreal, available);
        QFETCH(QList<QPointF>, expected);
        QCOMPARE(CentredWrap().positions(widths, 48, available, 12), expected);
    }
};

QTEST_APPLESS_MAIN(TstCentredWrap)
#include "tst_centred_wrap.moc"
