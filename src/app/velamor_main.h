#pragma once

#include <QCoro/QCoroTask>
#include <QStringList>

class QQmlApplicationEngine;

// App's entry point: prepares the platform services and state, then mounts the root view.
QCoro::Task<> velamorMain(QQmlApplicationEngine& engine);

// Audio files (absolute paths) the program was asked to open, from its command line or a later
// start: imported as recordings. Files that come before App runs wait for it.
void openFiles(const QStringList& paths);
