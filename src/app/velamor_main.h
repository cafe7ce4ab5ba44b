#pragma once

#include <QCoro/QCoroTask>
#include <QStringList>

class QQmlApplicationEngine;

// App's entry point: prepares the platform services and state, then mounts the root view.
QCoro::Task<> velamorMain(QQmlApplicationEngine& engine);

// App's end, however the program ends, once the views are gone and before the application object
// goes: the state ends (a running session's journal entry with the time it ran, the stores'
// pending writes made), then the platform services (the media session leaves the bus, the wake
// lock is given back).
void velamorEnd();

// Audio files (absolute paths) the program was asked to open, from its command line or a later
// start: imported as recordings. Files that come before App runs wait for it.
void openFiles(const QStringList& paths);
