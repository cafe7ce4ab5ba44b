#pragma once

#include <QRectF>

#include <optional>

class QWindow;
class QScreen;

// Sizes and places the main window the way the host wants it at start.
class MainWindow {
public:
    static constexpr double width = 450;
    static constexpr double height = 900;
    static constexpr double minimumWidth = 350;
    static constexpr double minimumHeight = 700;

    // The frame centred in the available area (800 x 600 at the origin when there is no screen).
    static QRectF frameFor(std::optional<QRectF> availableArea);
    static void place(QWindow& window, QScreen* screen);
};
