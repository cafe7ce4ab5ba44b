/*
 * Checks how the scene graph backend is chosen from two inputs, the device nodes found in a
 * directory and the environment variables. Each row builds both from scratch, so the result does
 * not depend on the machine running the test.
 */
#include "platform/scene_graph_backend.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using Choice = SceneGraphBackend::Choice;
// Lets the enum travel through QVariant, which the data columns need.
Q_DECLARE_METATYPE(Choice)

class TstSceneGraphBackend : public QObject {
    Q_OBJECT
private slots:
    void choice_data() {
        QTest::addColumn<QStringList>("nodes");
        QTest::addColumn<QStringList>("environment");
        QTest::addColumn<Choice>("expected");
        const QStringList none;
        QTest::newRow("no device nodes") << none << none << Choice::Software;
        QTest::newRow("only a display card, no render node")
            << QStringList{"dri/card0"} << none << Choice::Software;
        QTest::newRow("render node")
            << QStringList{"dri/card0", "dri/renderD128"} << none << Choice::Default;
        QTest::newRow("NVIDIA node") << QStringList{"nvidia0"} << none << Choice::Default;
        QTest::newRow("user picked a scene graph")
            << none << QStringList{"QT_QUICK_BACKEND=rhi"} << Choice::Default;
        QTest::newRow("user picked a graphics API")
            << none << QStringList{"QSG_RHI_BACKEND=vulkan"} << Choice::Default;
        // The variable is set but empty, so it counts as absent and the missing nodes decide.
        QTest::newRow("empty variable is no choice")
            << none << QStringList{"QT_QUICK_BACKEND="} << Choice::Software;
    }

    void choice() {
        QFETCH(QStringList, nodes);
        QFETCH(QStringList, environment);
        QFETCH(Choice, expected);
        QTemporaryDir dev;
        QVERIFY(dev.isValid());
        for (const QString& node : nodes) {
            // A node such as "dri/card0" needs its parent directory first. Plain empty files are
            // enough to stand for devices.
            QVERIFY(QDir(dev.path()).mkpath(QFileInfo(dev.filePath(node)).path()));
            QFile file(dev.filePath(node));
            QVERIFY(file.open(QIODevice::WriteOnly));
        }
        QProcessEnvironment env;
        // Splits at the first "=", so "QT_QUICK_BACKEND=" gives a key with an empty value.
        for (const QString& entry : environment)
            env.insert(entry.section('=', 0, 0), entry.section('=', 1));
        QCOMPARE(SceneGraphBackend::choose(dev.path(), env), expected);
    }
};

QTEST_GUILESS_MAIN(TstSceneGraphBackend)
#include "tst_scene_graph_backend.moc"
