/*
 * Chooses between Qt Quick's default renderer and the software one by looking for GPU device
 * nodes. choose() takes the device directory and environment as arguments and changes nothing;
 * apply() feeds it the real ones and acts only on Software.
 */
#include "scene_graph_backend.h"

#include <QDir>
#include <QFileInfo>
#include <QQuickWindow>
#include <QSGRendererInterface>

SceneGraphBackend::Choice SceneGraphBackend::choose(const QString& devRoot,
                                                    const QProcessEnvironment& environment) {
    // One non-empty variable is enough to leave the decision to Qt, before any device is looked
    // for.
    for (const char* name : {"QT_QUICK_BACKEND", "QMLSCENE_DEVICE", "QSG_RHI_BACKEND"})
        if (!environment.value(QString::fromLatin1(name)).isEmpty())
            return Choice::Default;
    // Mesa and the NVIDIA driver expose render nodes; the older NVIDIA setup only its own node.
    const bool renderNode =
        !QDir(devRoot + QStringLiteral("/dri"))
             .entryList({QStringLiteral("renderD*")}, QDir::System | QDir::Files)
             .isEmpty();
    // Either kind of node suffices: /dev/dri/renderD128 alone gives Default.
    const bool nvidia = QFileInfo::exists(devRoot + QStringLiteral("/nvidia0"));
    return renderNode || nvidia ? Choice::Default : Choice::Software;
}

void SceneGraphBackend::apply() {
    if (choose(QStringLiteral("/dev"), QProcessEnvironment::systemEnvironment()) ==
        Choice::Software)
        QQuickWindow::setGraphicsApi(QSGRendererInterface::Software);
}
