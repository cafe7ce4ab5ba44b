#include "main_window.h"
#include "platform_plugins.h"

#include "app/command_line.h"
#include "app/velamor_main.h"
#include "platform/platform_registry.h"
#include "platform/single_instance.h"

#include <QGuiApplication>
#include <QIcon>
#include <QQmlApplicationEngine>
#include <QQuickWindow>
#include <QScreen>

#include <cstdio>

#include <unistd.h>

int main(int argc, char* argv[]) {
    // Before the application object: --help must work where no display can be opened.
    QStringList arguments;
    for (int i = 0; i < argc; ++i)
        arguments << QString::fromLocal8Bit(argv[i]);
    const CommandLine commandLine = CommandLine::parse(arguments);
    if (const std::optional<int> status = commandLine.exitCode()) {
        std::fputs(commandLine.text().toUtf8().constData(), *status == 0 ? stdout : stderr);
        return *status;
    }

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
