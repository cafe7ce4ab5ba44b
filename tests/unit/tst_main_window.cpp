/*
 * Checks where the main window is put and how small it may become, for screens from roomy to
 * smaller than the wished size. The table test calls the pure calculation geometryFor() with an
 * available area and the frame's margins, so it needs no such screens. The last test applies
 * place() to a real window and compares it with the same calculation for the primary screen. The
 * wished content is 450 x 900 with a minimum of 350 x 700, and both shrink when the area has less
 * room.
 */
#include "main_window.h"

#include <QGuiApplication>
#include <QScreen>
#include <QTest>
#include <QWindow>

namespace {

using Geometry = MainWindow::Geometry;

// What Qt reports for a screen of `pixels` at a scale factor: logical pixels.
QRectF logical(QRectF pixels, double scale) {
    return {pixels.topLeft() / scale, pixels.size() / scale};
}

} // namespace

class TstMainWindow : public QObject {
    Q_OBJECT
private slots:
    void windowFitsTheAvailableArea_data() {
        QTest::addColumn<std::optional<QRectF>>("area");
        QTest::addColumn<QMarginsF>("decorations");
        QTest::addColumn<Geometry>("expected");
        const QMarginsF none;
        // A title bar of 30 and borders of 1, as a desktop draws them around the window.
        const QMarginsF titled(1, 30, 1, 1);
        // The area is 1040 high, so x is (1920 - 450) / 2 = 735 and y is (1040 - 900) / 2 = 70.
        QTest::newRow("tall screen: the wished size, centred")
            << std::optional(QRectF(0, 0, 1920, 1080 - 40)) << none
            << Geometry{QRectF(735, 70, 450, 900), QSizeF(350, 700)};
        // The frame is centred, not the content: (1040 - 931) / 2 = 54.5, plus the 30 of the title
        // bar gives 84.5.
        QTest::newRow("tall screen, decorated: centred with its frame")
            << std::optional(QRectF(0, 0, 1920, 1080 - 40)) << titled
            << Geometry{QRectF(735, 84.5, 450, 900), QSizeF(350, 700)};
        // The area's own origin counts: 1920 + 735 = 2655.
        QTest::newRow("offset screen") << std::optional(QRectF(1920, 0, 1920, 1080)) << none
                                       << Geometry{QRectF(2655, 90, 450, 900), QSizeF(350, 700)};
        // 1366 x 768 with a 32 px panel: 736 high, so the window gets what the frame leaves.
        QTest::newRow("1366 x 768") << std::optional(QRectF(0, 32, 1366, 736)) << titled
                                    << Geometry{QRectF(458, 62, 450, 705), QSizeF(350, 700)};
        QTest::newRow("1366 x 768, undecorated")
            << std::optional(QRectF(0, 32, 1366, 736)) << none
            << Geometry{QRectF(458, 32, 450, 736), QSizeF(350, 700)};
        // Scale factor 2: 960 x 600 logical, less than the minimum height.
        QTest::newRow("1920 x 1200 at scale 2")
            << std::optional(logical(QRectF(0, 0, 1920, 1200 - 64), 2)) << titled
            << Geometry{QRectF(255, 30, 450, 537), QSizeF(350, 537)};
        QTest::newRow("laptop area with a menu bar")
            << std::optional(QRectF(0, 25, 1440, 875)) << none
            << Geometry{QRectF(495, 25, 450, 875), QSizeF(350, 700)};
        // Without a screen the calculation falls back to an 800 x 600 area at the origin.
        QTest::newRow("no screen: 800 x 600")
            << std::optional<QRectF>() << none
            << Geometry{QRectF(175, 0, 450, 600), QSizeF(350, 600)};
        // The minimum width gives way too, as a minimum of 350 could not fit into 320.
        QTest::newRow("narrower than the minimum")
            << std::optional(QRectF(0, 0, 320, 1000)) << none
            << Geometry{QRectF(0, 50, 320, 900), QSizeF(320, 700)};
    }

    void windowFitsTheAvailableArea() {
        QFETCH(std::optional<QRectF>, area);
        QFETCH(QMarginsF, decorations);
        QFETCH(Geometry, expected);
        const Geometry geometry = MainWindow::geometryFor(area, decorations);
        QCOMPARE(geometry.content, expected.content);
        QCOMPARE(geometry.minimumSize, expected.minimumSize);
        if (area) {
            // The expected geometry is the content without its frame, so the margins are added
            // back before testing that nothing sticks out of the area.
            const QRectF frame = geometry.content.marginsAdded(decorations);
            QVERIFY(area->contains(frame));
        }
    }

    void placedWindowCannotShrinkBelowMinimum() {
        QWindow window;
        QScreen* screen = QGuiApplication::primaryScreen();
        MainWindow::place(window, screen);
        const Geometry expected = MainWindow::geometryFor(QRectF(screen->availableGeometry()));
        // The calculation may give halves, such as 84.5 above, while a window takes whole pixels,
        // hence the rounding here.
        QCOMPARE(window.geometry(), expected.content.toRect());
        QCOMPARE(window.minimumSize(), expected.minimumSize.toSize());
    }
};

// A QWindow and the primary screen need a GUI application, so the one without a GUI would not do.
QTEST_MAIN(TstMainWindow)
#include "tst_main_window.moc"
