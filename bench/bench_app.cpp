/*
 * Fills the platform registry and runs the application's root view in an event loop, handing its
 * window to the caller. The two functions work together only through that registry.
 */
#include "bench_app.h"

#include "main_window.h"
#include "platform_plugins.h"

#include "app/velamor_main.h"
#include "platform/gst_audio_player.h"
#include "platform/platform_registry.h"

#include <QGuiApplication>
#include <QQmlApplicationEngine>
#include <QQuickWindow>

void BenchApp::registerPlatform(const std::optional<QString>& silentAssetRoot) {
    PlatformRegistry& registry = PlatformRegistry::instance();
    registerPlatformPlugins(registry, {});
    if (!silentAssetRoot)
        return;
    // Comes after the host's plugins, since this is the player that sessions must get. The lambda
    // copies the root, so it does not depend on the caller's optional.
    registry.registerPlugin<AudioPlayer>(
        PlatformRegistry::Kind::AudioPlayer, [root = *silentAssetRoot] {
            return std::make_shared<GstAudioPlayer>(root, QStringLiteral("fakesink sync=true"));
        });
}

int BenchApp::exec(const std::function<void(QQuickWindow&)>& shown) {
    MainWindow::chooseRenderer();
    QQmlApplicationEngine engine;
    // Connected before velamorMain runs, so that a window created during that call is not missed.
    QObject::connect(&engine, &QQmlApplicationEngine::objectCreated, &engine,
                     [&shown](QObject* object, const QUrl&) {
                         auto* window = qobject_cast<QQuickWindow*>(object);
                         if (!window) {
                             QCoreApplication::exit(EXIT_FAILURE);
                             return;
                         }
                         MainWindow::place(*window, QGuiApplication::primaryScreen());
                         shown(*window);
                     });
    QCoro::Task<> appStarted = velamorMain(engine);
    return QGuiApplication::exec();
}
