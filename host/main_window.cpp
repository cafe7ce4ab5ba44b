/*
 * Fits the window into the screen's available area in two passes that share one calculation. The
 * first runs at once with the frame margins reported so far; the second runs from an event filter
 * on first exposure, and only if the frame then sticks out of the area.
 */
#include "main_window.h"

#include <QEvent>
#include <QQuickWindow>
#include <QScreen>
#include <QWindow>

#include <algorithm>

namespace {

void apply(QWindow& window, QScreen* screen) {
    std::optional<QRectF> area;
    if (screen)
        area = QRectF(screen->availableGeometry());
    const MainWindow::Geometry geometry = MainWindow::geometryFor(area, window.frameMargins());
    window.setMinimumSize(geometry.minimumSize.toSize());
    window.setGeometry(geometry.content.toRect());
}

// The desktop decorates a window only once it is shown; until then its frame margins read 0.
class RefitWhenShown : public QObject {
public:
    RefitWhenShown(QWindow& window, QScreen* screen)
        : QObject(&window)
        , m_window(window)
        , m_screen(screen) {
        window.installEventFilter(this);
    }

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        // Expose events also arrive when a window becomes hidden, hence the isExposed() check.
        if (event->type() == QEvent::Expose && m_window.isExposed()) {
            if (m_screen && !m_screen->availableGeometry().contains(m_window.frameGeometry()))
                apply(m_window, m_screen);
            // One shot, even if the frame fitted, so later moves by the user stay untouched.
            // Deletion is deferred because this object's own filter is still running.
            deleteLater();
        }
        return false;
    }

private:
    QWindow& m_window;
    QScreen* m_screen;
};

} // namespace

MainWindow::Geometry MainWindow::geometryFor(std::optional<QRectF> availableArea,
                                             QMarginsF decorations) {
    const QRectF area = availableArea.value_or(QRectF(0, 0, 800, 600));
    const QRectF room = area.marginsRemoved(decorations);
    // With 800 x 600 and no margins this gives 450 x 600 at (175, 0), minimum 350 x 600.
    const QSizeF size(std::min(width, room.width()), std::min(height, room.height()));
    return {.content =
                QRectF(room.x() + (room.width() - size.width()) / 2,
                       room.y() + (room.height() - size.height()) / 2, size.width(), size.height()),
            .minimumSize = QSizeF(std::min(minimumWidth, size.width()),
                                  std::min(minimumHeight, size.height()))};
}

void MainWindow::place(QWindow& window, QScreen* screen) {
    apply(window, screen);
    // The window owns it as its parent.
    new RefitWhenShown(window, screen);
}

void MainWindow::chooseRenderer() {
    // A variable set to an empty value counts as a choice too.
    for (const char* choice : {"QT_QUICK_BACKEND", "QMLSCENE_DEVICE", "QSG_RHI_BACKEND"})
        if (qEnvironmentVariableIsSet(choice))
            return;
    QQuickWindow::setGraphicsApi(QSGRendererInterface::Software);
}
