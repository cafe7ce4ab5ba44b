#include "main_window.h"

#include <QGuiApplication>
#include <QTest>
#include <QWindow>

class TstMainWindow : public QObject {
    Q_OBJECT
private slots:
    void frameIsCentredInTheArea_data() {
        QTest::addColumn<std::optional<QRectF>>("area");
        QTest::addColumn<QRectF>("frame");
        QTest::newRow("laptop") << std::optional<QRectF>(QRectF(0, 25, 1440, 875))
                                << QRectF(495, 12.5, 450, 900);
        QTest::newRow("no screen") << std::optional<QRectF>() << QRectF(175, -150, 450, 900);
        QTest::newRow("offset screen")
            << std::optional<QRectF>(QRectF(1920, 0, 1920, 1080)) << QRectF(2655, 90, 450, 900);
    }
    void frameIsCentredInTheArea() {
        QFETCH(std::optional<QRectF>, area);
        QFETCH(QRectF, frame);
        QCOMPARE(MainWindow::frameFor(area), frame);
    }

    void windowCannotShrinkBelowMinimum() {
        QWindow window;
        MainWindow::place(window, QGuiApplication::primaryScreen());
        QCOMPARE(window.size(), QSize(450, 900));
        QCOMPARE(window.minimumSize(), QSize(350, 700));
    }
};

QTEST_MAIN(TstMainWindow)
#include "tst_main_window.moc"
