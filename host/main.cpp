#include "display_loss.h"
#include "main_window.h"
#include "platform_plugins.h"

#include "app/command_line.h"
#include "app/remind_main.h"
#include "app/velamor_main.h"
#include "platform/platform_registry.h"
#include "platform/single_instance.h"
#include "platform/termination_signals.h"

#include <QFileInfo>
#include <QGuiApplication>
#include <QIcon>
#include <QPointer>
#include <QQmlApplicationEngine>
#include <QQuickWindow>
#include <QScreen>

#include <cstdio>
#include <memory>
#include <optional>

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
    // The desktop's timer runs it with no window to show, maybe with no display at all.
    if (commandLine.remind())
        return remindMain(argc, argv);

    QGuiApplication app(argc, argv);
    QGuiApplication::setApplicationName(QStringLiteral("velamor"));
    QGuiApplication::setApplicationDisplayName(QStringLiteral("Velamor"));
    // Wayland compositors match the window to its desktop entry by this name.
    QGuiApplication::setDesktopFileName(QStringLiteral("org.velamor.app"));
    QGuiApplication::setWindowIcon(QIcon::fromTheme(QStringLiteral("velamor")));

    // Relative to where this start was made, which the running instance does not know.
    QStringList files;
    for (const QString& file : commandLine.files())
        files << QFileInfo(file).absoluteFilePath();
    SingleInstance instance(QStringLiteral("velamor"));
    if (!instance.claim(files))
        return EXIT_SUCCESS;
    openFiles(files);

    // The main window once loaded; a second start and the desktop's media controls raise it.
    QPointer<QWindow> window;
    const auto raise = [&window] {
        if (!window)
            return;
        window->showNormal();
        window->raise();
        window->requestActivate();
    };
    QObject::connect(&instance, &SingleInstance::raiseRequested, &app, raise);
    QObject::connect(&instance, &SingleInstance::filesOpened, &app, &openFiles);
    registerPlatformPlugins(PlatformRegistry::instance(),
                            {.raise = raise, .quit = &QCoreApplication::quit});

    // A logout, systemctl --user stop, Ctrl+C, a closed terminal: each ends the program as a
    // closed window does.
    const TerminationSignals terminationSignals;
    QObject::connect(&terminationSignals, &TerminationSignals::received, &app,
                     &QCoreApplication::quit);

    MainWindow::chooseRenderer();
    auto engine = std::make_unique<QQmlApplicationEngine>();
    QObject::connect(engine.get(), &QQmlApplicationEngine::objectCreated, &app,
                     [&window](QObject* object, const QUrl&) {
                         if (!object) {
                             QCoreApplication::exit(EXIT_FAILURE);
                             return;
                         }
                         window = qobject_cast<QWindow*>(object);
                         if (window)
                             MainWindow::place(*window, QGuiApplication::primaryScreen());
                     });
    std::optional<QCoro::Task<>> appStarted(velamorMain(*engine));
    // Every way out ends here: the views first, then App, while the application object and the
    // session bus are still there.
    const auto end = [&appStarted, &engine] {
        appStarted.reset();
        engine.reset();
        velamorEnd();
    };
    int status = EXIT_SUCCESS;
    {
        const DisplayLoss displayLoss(end);
        status = QGuiApplication::exec();
    }
    end();
    return status;
}
