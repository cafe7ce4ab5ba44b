// The yardstick for startup time and memory: a Qt Quick Controls (Material) window of the
// application's size with one label, nothing else. Reports like velamor_bench and exits at its
// first frame.
#include "bench_probe.h"

#include <QGuiApplication>
#include <QQmlApplicationEngine>
#include <QQuickStyle>
#include <QQuickWindow>

int main(int argc, char* argv[]) {
    QGuiApplication app(argc, argv);
    QQuickStyle::setStyle(QStringLiteral("Material"));
    QQmlApplicationEngine engine;
    QObject::connect(
        &engine, &QQmlApplicationEngine::objectCreated, &app, [](QObject* object, const QUrl&) {
            auto* window = qobject_cast<QQuickWindow*>(object);
            if (!window)
                QCoreApplication::exit(EXIT_FAILURE);
            else
                QObject::connect(window, &QQuickWindow::frameSwapped, window, [] {
                    BenchProbe::report("first_frame_ms", BenchProbe::msSinceProcessStart());
                    BenchProbe::report("peak_rss_kib", double(BenchProbe::statusKiB("VmHWM")));
                    std::_Exit(EXIT_SUCCESS);
                });
        });
    engine.loadData(R"(
        import QtQuick
        import QtQuick.Controls.Material
        ApplicationWindow {
            width: 450; height: 900; visible: true
            Material.theme: Material.Light
            Label { anchors.centerIn: parent; text: "Velamor" }
        })");
    return QGuiApplication::exec();
}
