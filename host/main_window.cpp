#include "main_window.h"

#include <QScreen>
#include <QWindow>

QRectF MainWindow::frameFor(std::optional<QRectF> availableArea) {
    const QRectF area = availableArea.value_or(QRectF(0, 0, 800, 600));
    return {area.x() + (area.width() - width) / 2, area.y() + (area.height() - height) / 2, width,
            height};
}

void MainWindow::place(QWindow& window, QScreen* screen) {
    std::optional<QRectF> area;
    if (screen)
        area = QRectF(screen->availableGeometry());
    const QRectF frame = frameFor(area);
    window.setGeometry(frame.toRect());
    window.setMinimumSize(QSize(int(minimumWidth), int(minimumHeight)));
}
