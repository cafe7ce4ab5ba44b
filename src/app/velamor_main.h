#pragma once

#include <QCoro/QCoroTask>

class QQmlApplicationEngine;

// App's entry point: prepares the platform services and state, then mounts the root view.
QCoro::Task<> velamorMain(QQmlApplicationEngine& engine);
