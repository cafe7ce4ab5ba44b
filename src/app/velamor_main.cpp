#include "velamor_main.h"

#include "accessible_item.h"
#include "providers/state_scope.h"
#include "startup.h"
#include "velamor_app.h"

#include "platform/platform_registry.h"
#include "providers/journal_notifier.h"
#include "providers/recording_import_notifier.h"
#include "services/blessing_audio_handler.h"

#include <QFontDatabase>
#include <QQmlApplicationEngine>
#include <QQmlComponent>
#include <QQuickWindow>
#include <QTextStream>
#include <QThreadPool>
#include <QUrl>

#include <utility>

#include <malloc.h>

namespace {

QStringList& filesBeforeStart() {
    static QStringList files;
    return files;
}

} // namespace

void openFiles(const QStringList& paths) {
    if (StateScope* root = StateScope::root())
        recordingImportProvider(*root).openFiles(paths);
    else
        filesBeforeStart() += paths;
}

QCoro::Task<> velamorMain(QQmlApplicationEngine& engine) {
    // The Material style asks for the default font while the loader thread registers it, and the
    // font database then reads fontconfig's configuration and scans the fonts: a fifth of the
    // loader's work before the first frame. Started here, it is done by the time the style asks.
    QThreadPool::globalInstance()->start([] { QFontDatabase::families(); });
    engine.addImportPath(QStringLiteral("qrc:/"));
    AccessibleItem::install();
    const QUrl mainView(QStringLiteral("qrc:/Velamor/Main.qml"));
    // The loader thread compiles the views while the startup sequence runs and the shell is made;
    // the load below waits only for what is left.
    QQmlComponent compiling(&engine);
    compiling.loadUrl(mainView, QQmlComponent::Asynchronous);
    static QTextStream out(stdout);
    Startup startup(PlatformRegistry::instance(), &BlessingAudioHandler::instance, out);
    std::unique_ptr<StateScope> scope = co_await startup.run();
    // The scope lives until velamorEnd().
    StateScope* root = scope.release();
    StateScope::setRoot(root);
    // Its theme is solved and the desktop's settings read beside the loader thread.
    velamorAppProvider(*root);
    engine.load(mainView);
    // What no one needs before the first frame waits for it, as it would slow down the threads
    // that build that frame, even on a core of its own.
    if (auto* window = qobject_cast<QQuickWindow*>(engine.rootObjects().value(0))) {
        QObject::connect(
            window, &QQuickWindow::frameSwapped, root,
            [root] {
                // By default each thread that allocates gets a malloc arena of its own (up to
                // eight a core), which keeps its high-water mark for good. The threads started
                // from now on (the streaming threads, which allocate little and seldom: audio
                // in blocks of a tenth of a second) share the arenas already made instead. Set
                // before the first frame, it made the threads building it wait for each other.
                mallopt(M_ARENA_MAX, 2);
                // GStreamer's registry, well before anyone can start a session.
                BlessingAudioHandler::instance().prepareOutput();
                // The journal opens its database before anyone can start a session too; it hears
                // every session from then on, and one still running when the program ends is
                // closed in it as interrupted.
                journalProvider(*root);
            },
            Qt::SingleShotConnection);
    }
    openFiles(std::exchange(filesBeforeStart(), {}));
}

void velamorEnd() {
    // Its providers end in the reverse order they were made.
    delete StateScope::root();
    PlatformRegistry::instance().clear();
}
