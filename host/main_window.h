#pragma once

#include <QMarginsF>
#include <QRectF>
#include <QSizeF>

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

    struct Geometry {
        // The window's content, without the desktop's decorations.
        QRectF content;
        QSizeF minimumSize;
        bool operator==(const Geometry&) const = default;
    };

    // The wished size, shrunk where the available area (800 x 600 at the origin when there is
    // no screen) is smaller, so that the whole frame, decorations included, stays inside it;
    // centred in the area. The minimum size never exceeds what fits either.
    static Geometry geometryFor(std::optional<QRectF> availableArea, QMarginsF decorations = {});
    // Applies it now, and once more when the window is first shown and the desktop's
    // decorations are known, if they push the frame out of the area.
    static void place(QWindow& window, QScreen* screen);
    // Before the window is made: Qt Quick's software renderer, unless the user chose a graphics
    // backend. The views are flat, and it repaints only the part of the window that changed;
    // the OpenGL renderer redraws the whole window every frame, through the CPU where there is
    // no GPU.
    static void chooseRenderer();
};
