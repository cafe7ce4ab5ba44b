#include "velamor_main.h"

#include <QQmlApplicationEngine>
#include <QUrl>

QCoro::Task<> velamorMain(QQmlApplicationEngine& engine) {
    engine.addImportPath(QStringLiteral("qrc:/"));
    engine.load(QUrl(QStringLiteral("qrc:/Velamor/Main.qml")));
    co_return;
}
