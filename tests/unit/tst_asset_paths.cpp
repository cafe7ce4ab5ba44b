/*
 * Checks that the asset root is the source tree until an assets folder exists in ../share/velamor
 * beside the program, which then wins.
 */
#include "platform/asset_paths.h"

#include <QCoreApplication>
#include <QDir>
#include <QTest>

class TstAssetPaths : public QObject {
    Q_OBJECT
    QString installed() const {
        return QDir::cleanPath(QCoreApplication::applicationDirPath() + "/../share/velamor");
    }

private slots:
    void fallsBackToTheSourceTree() {
        QVERIFY(!QFileInfo::exists(installed() + "/assets"));
        QCOMPARE(AssetPaths::root(), QStringLiteral(VELAMOR_SOURCE_DIR));
    }

    void prefersAnInstalledCopyBesideTheProgram() {
        QVERIFY(QDir().mkpath(installed() + "/assets"));
        const QString root = AssetPaths::root();
        // Removed before the comparison, because a failing QCOMPARE returns at once and the
        // leftover folder would break the fallback test.
        QDir(installed()).removeRecursively();
        QCOMPARE(root, installed());
    }
};

QTEST_GUILESS_MAIN(TstAssetPaths)
#include "tst_asset_paths.moc"
