#include "main_window.h"
#include "platform_plugins.h"

#include "app/velamor_main.h"
#include "platform/platform_registry.h"

#include <QGuiApplication>
#include <QQmlApplicationEngine>
#include <QQuickWindow>
#include <QScreen>

int main(int argc, char* argv[]) {
    QGuiApplication app(argc, argv);
    QGuiApplication::setApplicationName(QStringLiteral("velamor"));
    QGuiApplication::setApplicationDisplayName(QStringLiteral("Velamor"));
    QGuiApplication::setDesktopFileName(QStringLiteral("velamor"));

    registerPlatformPlugins(PlatformRegistry::instance());

    QQmlApplicationEngine engine;
    QObject::connect(&engine, &QQmlApplicationEngine::objectCreated, &app,
                     [](QObject* object, const QUrl&) {
                         if (!object) {
                             QCoreApplication::exit(EXIT_FAILURE);
                             return;
                         }
                         if (auto* window = qobject_cast<QWindow*>(object))
                             MainWindow::place(*window, QGuiApplication::primaryScreen());
                     });
    QCoro::Task<> app_started = velamorMain(engine);
    return QGuiApplication::exec();
}
