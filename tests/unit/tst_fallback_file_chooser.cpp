/*
 * Plays the user of FallbackFileChooser without any window. openFiles or saveFile opens the
 * chooser and returns a task; the test then works it through activate, goUp, chooseFilter or
 * setFileName, and accept or cancel closes it and settles the task, which is awaited only after
 * that. The tests share one temporary tree, built once before the first of them. Each test makes
 * its own chooser, so checks and the current folder do not carry over, while anything added to the
 * tree does.
 */
#include "await_task.h"

#include "providers/fallback_file_chooser.h"

#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

namespace {

// The first filter is the one in force when the chooser opens, so c.txt stays out of the listing
// until chooseFilter(1) picks the second.
const QList<FileFilter> audioThenAll{{"Fișiere audio", {"*.mp3"}}, {"Toate fișierele", {"*"}}};

// Gives the row in the listing as it stands now, or -1 for a name not listed. Rows shift when the
// folder or the filter changes, so look the row up again just before each activate.
int rowOf(FallbackFileChooser& chooser, const QString& name) {
    const QList<FolderEntry>& entries = chooser.entries()->entries();
    for (qsizetype row = 0; row < entries.size(); ++row)
        if (entries.at(row).name() == name)
            return int(row);
    return -1;
}

// Keeps the order of the listing, so comparing with it checks the sorting as well as the contents.
QStringList namesIn(FallbackFileChooser& chooser) {
    QStringList names;
    for (const FolderEntry& entry : chooser.entries()->entries())
        names << entry.name();
    return names;
}

} // namespace

class TstFallbackFileChooser : public QObject {
    Q_OBJECT

    QTemporaryDir root;
    QString music;

    // Makes an empty file under root. The parent folders come first, because opening a QFile for
    // writing does not create them. A failed QVERIFY leaves only this helper: the test is marked
    // failed, but its caller runs on.
    void write(const QString& relative) {
        const QString path = QDir(root.path()).filePath(relative);
        QDir().mkpath(QFileInfo(path).absolutePath());
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
    }

private slots:
    // Runs once before all the tests. Colinde and Documente need no step of their own, since write
    // makes the folders on the way to their files.
    void initTestCase() {
        music = root.filePath(QStringLiteral("Muzică"));
        for (const char* file : {"Muzică/a.mp3", "Muzică/b.mp3", "Muzică/c.txt",
                                 "Muzică/Colinde/d.mp3", "Documente/jurnal.csv"})
            write(QString::fromUtf8(file));
    }

    void opensFilesCheckedInTheFolderAskedFor() {
        FallbackFileChooser chooser;
        QSignalSpy changes(&chooser, &FallbackFileChooser::changed);
        // The chooser is already open when the call returns, before anyone awaits the task; the
        // test relies on this to work it in between.
        auto chosen =
            chooser.openFiles({.title = "Importă", .filters = audioThenAll, .folder = music});
        QVERIFY(chooser.isOpen());
        QVERIFY(!chooser.isSave());
        QCOMPARE(chooser.acceptText(), "Deschide");
        QCOMPARE(chooser.folder(), music);
        QCOMPARE(chooser.filterNames(), (QStringList{"Fișiere audio", "Toate fișierele"}));
        QCOMPARE(namesIn(chooser), (QStringList{"Colinde", "a.mp3", "b.mp3"}));
        QVERIFY(!chooser.canAccept());
        chooser.accept(); // nothing checked: nothing happens
        QVERIFY(chooser.isOpen());

        // Checked in the order b, a, while the result below is expected as a, b: the chosen files
        // come back in listing order, not in the order of the clicks.
        chooser.activate(rowOf(chooser, "b.mp3"));
        chooser.activate(rowOf(chooser, "a.mp3"));
        QVERIFY(chooser.canAccept());
        // The number of signals is left open; what matters is that a view hears of the changes at
        // all.
        QVERIFY(changes.count() > 0);
        chooser.accept();
        QVERIFY(!chooser.isOpen());
        QCOMPARE(awaitTask(std::move(chosen)),
                 (QList<QUrl>{QUrl::fromLocalFile(music + "/a.mp3"),
                              QUrl::fromLocalFile(music + "/b.mp3")}));
    }

    void foldersFiltersAndTheWayUp() {
        FallbackFileChooser chooser;
        auto chosen = chooser.openFiles({.filters = audioThenAll, .folder = music});
        chooser.activate(rowOf(chooser, "a.mp3"));
        // Another folder starts with nothing checked.
        chooser.activate(rowOf(chooser, "Colinde"));
        QCOMPARE(chooser.folder(), music + "/Colinde");
        QCOMPARE(namesIn(chooser), QStringList{"d.mp3"});
        QVERIFY(!chooser.canAccept());
        chooser.goUp();
        QCOMPARE(chooser.folder(), music);
        // Changing the filter lists the same folder again: c.txt joins the files and the folder
        // Colinde stays, as filters do not apply to folders.
        chooser.chooseFilter(1);
        QCOMPARE(chooser.filterIndex(), 1);
        QCOMPARE(namesIn(chooser), (QStringList{"Colinde", "a.mp3", "b.mp3", "c.txt"}));
        chooser.goHome();
        QCOMPARE(chooser.folder(), QDir::homePath());
        // The bound of 64 steps ends the test with a failure, not a hang, should canGoUp stay true
        // at the root.
        for (int i = 0; i < 64 && chooser.canGoUp(); ++i)
            chooser.goUp();
        QCOMPARE(chooser.folder(), "/");
        chooser.cancel();
        QVERIFY(awaitTask(std::move(chosen)).isEmpty());
    }

    void aMissingFolderOpensTheHomeFolder() {
        FallbackFileChooser chooser;
        auto chosen = chooser.openFiles({.folder = root.filePath("lipsă")});
        QCOMPARE(chooser.folder(), QDir::homePath());
        chooser.cancel();
        QVERIFY(awaitTask(std::move(chosen)).isEmpty());
    }

    void theNextChoiceCancelsOneStillOpen() {
        FallbackFileChooser chooser;
        auto first = chooser.openFiles({.filters = audioThenAll, .folder = music});
        chooser.activate(rowOf(chooser, "a.mp3"));
        // Opening again settles the first task with an empty list, as cancel would, and drops the
        // check on a.mp3, so the second choice starts with nothing to accept.
        auto second = chooser.openFiles({.filters = audioThenAll, .folder = music});
        QVERIFY(awaitTask(std::move(first)).isEmpty());
        QVERIFY(chooser.isOpen());
        QVERIFY(!chooser.canAccept());
        chooser.activate(rowOf(chooser, "b.mp3"));
        chooser.accept();
        QCOMPARE(awaitTask(std::move(second)), QList<QUrl>{QUrl::fromLocalFile(music + "/b.mp3")});
    }

    // The saved column holds the file name expected in the result and also decides the path of the
    // test: a non-empty one must be accepted, an empty one refused. The extension is added only to
    // a name that has none, so "sesiuni" gives "sesiuni.csv" but "sesiuni.txt" stays.
    void savesUnderTheNameGiven_data() {
        QTest::addColumn<QString>("name");
        // Empty when the name cannot be accepted.
        QTest::addColumn<QString>("saved");
        QTest::newRow("proposed") << "jurnal-velamor.csv"
                                  << "jurnal-velamor.csv";
        QTest::newRow("without extension") << "sesiuni"
                                           << "sesiuni.csv";
        QTest::newRow("another extension kept") << "sesiuni.txt"
                                                << "sesiuni.txt";
        QTest::newRow("spaces around dropped") << "  sesiuni  "
                                               << "sesiuni.csv";
        QTest::newRow("an existing file") << "jurnal.csv"
                                          << "jurnal.csv";
        QTest::newRow("empty") << ""
                               << "";
        QTest::newRow("blank") << "   "
                               << "";
        QTest::newRow("dot") << "."
                             << "";
        QTest::newRow("dot dot") << ".."
                                 << "";
        QTest::newRow("a path") << "alt/jurnal.csv"
                                << "";
        // The name is judged after its extension is added: "Vechi" becomes "Vechi.csv", which is a
        // folder, and is refused.
        QTest::newRow("a folder's name") << "Vechi"
                                         << "";
    }
    void savesUnderTheNameGiven() {
        QFETCH(QString, name);
        QFETCH(QString, saved);
        const QString documents = root.filePath("Documente");
        // mkpath also succeeds when the folder is there already, so every row can repeat it in the
        // shared tree.
        QDir(documents).mkpath("Vechi.csv");
        FallbackFileChooser chooser;
        auto chosen = chooser.saveFile({.title = "Exportă",
                                        .filters = {{"Fișiere CSV", {"*.csv"}}},
                                        .folder = documents,
                                        .fileName = "jurnal-velamor.csv"});
        QVERIFY(chooser.isSave());
        QCOMPARE(chooser.acceptText(), "Salvează");
        QCOMPARE(chooser.fileName(), "jurnal-velamor.csv");
        // The same listing holds for every row because accepting only returns a URL. A file
        // created by an accepted row would show up here in the next one.
        QCOMPARE(namesIn(chooser), (QStringList{"Vechi.csv", "jurnal.csv"}));
        chooser.setFileName(name);
        QCOMPARE(chooser.canAccept(), !saved.isEmpty());
        // Called for refused names too: accept must then leave the chooser open, and cancel is
        // what settles the task before it is awaited.
        chooser.accept();
        QCOMPARE(chooser.isOpen(), saved.isEmpty());
        if (saved.isEmpty())
            chooser.cancel();
        const std::optional<QUrl> file = awaitTask(std::move(chosen));
        QCOMPARE(file.has_value(), !saved.isEmpty());
        if (file)
            QCOMPARE(*file, QUrl::fromLocalFile(documents + "/" + saved));
    }

    void aListedFileGivesItsNameToSave() {
        const QString documents = root.filePath("Documente");
        FallbackFileChooser chooser;
        auto chosen = chooser.saveFile(
            {.filters = {{"Fișiere CSV", {"*.csv"}}}, .folder = documents, .fileName = "nou.csv"});
        // When saving, activating a file copies its name into the file name field, replacing
        // "nou.csv", and checks nothing.
        chooser.activate(rowOf(chooser, "jurnal.csv"));
        QCOMPARE(chooser.fileName(), "jurnal.csv");
        QVERIFY(chooser.entries()->checkedPaths().isEmpty());
        chooser.accept();
        QCOMPARE(awaitTask(std::move(chosen)), QUrl::fromLocalFile(documents + "/jurnal.csv"));
    }
};

QTEST_GUILESS_MAIN(TstFallbackFileChooser)
#include "tst_fallback_file_chooser.moc"
