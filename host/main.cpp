#include "main_window.h"
#include "platform_plugins.h"

#include "app/velamor_main.h"
#include "platform/platform_registry.h"
#include "platform/single_instance.h"

#include <QGuiApplication>
#include <QIcon>
#include <QQmlApplicationEngine>
#include <QQuickWindow>
#include <QScreen>

#include <unistd.h>

int main(int argc, char* argv[]) {
    QGuiApplication app(argc, argv);
    QGuiApplication::setApplicationName(QStringLiteral("velamor"));
    QGuiApplication::setApplicationDisplayName(QStringLiteral("Velamor"));
    QGuiApplication::setDesktopFileName(QStringLiteral("velamor"));
    QGuiApplication::setWindowIcon(QIcon::fromTheme(QStringLiteral("velamor")));

    SingleInstance instance(QStringLiteral("velamor-%1").arg(getuid()));
    if (!instance.claim())
        return EXIT_SUCCESS;

    registerPlatformPlugins(PlatformRegistry::instance());

    QQmlApplicationEngine engine;
    QObject::connect(&engine, &QQmlApplicationEngine::objectCreated, &app,
                     [&instance](QObject* object, const QUrl&) {
                         if (!object) {
                             QCoreApplication::exit(EXIT_FAILURE);
                             return;
                         }
                         auto* window = qobject_cast<QWindow*>(object);
                         if (!window)
                             return;
                         MainWindow::place(*window, QGuiApplication::primaryScreen());
                         QObject::connect(&instance, &SingleInstance::raiseRequested, window,
                                          [window] {
                                              window->showNormal();
                                              window->raise();
                                              window->requestActivate();
                                          });
                     });
    QCoro::Task<> appStarted = velamorMain(engine);
    return QGuiApplication::exec();
}
