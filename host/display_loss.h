#pragma once

#include <QtGlobal>

#include <functional>

// Qt's X11 platform ends the program with exit(1) when its connection to the X server breaks (the
// server exited: a logout, a restart of the desktop). It does so from inside the event loop, right
// after it logs why; the static destructors then run while the application object, the views and
// the platform services are all still up, the services after the session bus's own statics.
//
// While an instance lives, the first message logged on the main thread once the connection is
// broken (Qt's own warning, just before its exit) runs the end there and then, while everything
// is still in place, and the process ends with status 0: a display that goes away ends the program
// as a closed window does. An atexit() hook would come too late: the statics first used after it
// was registered are gone by then. Qt's Wayland platform ends with _exit(1), which runs nothing.
// Without an X11 connection (Wayland, offscreen) it does nothing.
class DisplayLoss {
public:
    explicit DisplayLoss(std::function<void()> end);
    ~DisplayLoss();

    Q_DISABLE_COPY_MOVE(DisplayLoss)

private:
    std::function<void()> m_end;
};
