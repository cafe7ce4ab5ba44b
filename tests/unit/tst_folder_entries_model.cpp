/*
 * Checks FolderEntriesModel from two sides. The static list reads a real folder into sorted
 * entries, so its tests build small trees in a temporary directory and compare names. The model
 * itself takes entries through setEntries and keeps their check marks, so that test needs no disk
 * and uses made-up paths. Nothing is shared between the tests.
 */
#include "providers/folder_entries_model.h"

#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

namespace {

// Makes each entry under root: a name ending in '/' is a folder, one ending in '@' a link to the
// folder "Muzică", anything else a small file.
void make(const QString& root, const QStringList& entries) {
    // Entries are made in the order given, so a folder has to come before the files inside it, as
    // "închis/" does before "închis/a.mp3".
    for (const QString& entry : entries) {
        const QString path = QDir(root).filePath(entry);
        if (entry.endsWith(u'/')) {
            QVERIFY(QDir().mkpath(path));
        } else if (entry.endsWith(u'@')) {
            // QFile::link takes the target first and the link's own path second; chopped(1)
            // removes the '@', which is a mark for this helper and not part of the name.
            QVERIFY(QFile::link(QDir(root).filePath(QStringLiteral("Muzică")), path.chopped(1)));
        } else {
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write("x");
        }
    }
}

// Marks folders with a trailing '/', as make does, so one comparison of strings checks the order,
// the names and which entries count as folders.
QStringList namesOf(const QList<FolderEntry>& entries) {
    QStringList names;
    for (const FolderEntry& entry : entries)
        names << entry.name() + (entry.isFolder() ? QStringLiteral("/") : QString());
    return names;
}

} // namespace

class TstFolderEntriesModel : public QObject {
    Q_OBJECT

private slots:
    void listsFoldersFirstThenMatchingFilesInOrder_data() {
        QTest::addColumn<QStringList>("entries");
        QTest::addColumn<QStringList>("patterns");
        QTest::addColumn<QStringList>("listed");

        const QStringList audio{"*.mp3", "*.ogg", "*.flac"};
        QTest::newRow("folders first, each group by name")
            << QStringList{"b.mp3", "Zăpadă/", "a.ogg", "Acasă/"} << audio
            << QStringList{"Acasă/", "Zăpadă/", "a.ogg", "b.mp3"};
        QTest::newRow("hidden files and folders left out")
            << QStringList{".ascuns.mp3", ".cache/", "vizibil.mp3"} << audio
            << QStringList{"vizibil.mp3"};
        // The case is ignored, so "*.mp3" takes CANT.MP3. The folder Dosar.txt matches no audio
        // pattern and is listed all the same, so the user can still enter it.
        QTest::newRow("patterns pick the files, whatever their case, never the folders")
            << QStringList{"CANT.MP3", "note.txt", "poza.jpg", "Dosar.txt/", "x.flac"} << audio
            << QStringList{"Dosar.txt/", "CANT.MP3", "x.flac"};
        QTest::newRow("a pattern matches the whole name")
            << QStringList{"a.mp3.part", "a.mp3x", "a.mp3"} << audio << QStringList{"a.mp3"};
        QTest::newRow("\"*\" and no pattern both take every file")
            << QStringList{"a.txt", "b"} << QStringList{"*"} << QStringList{"a.txt", "b"};
        // Comparing characters would put "pista 10" before "pista 9", as '1' comes before '9'.
        // Dropping diacritics would put "țarc" before "tare", as c comes before e; in Romanian ț
        // is a letter of its own after t, so "tare" comes first.
        QTest::newRow("numbers by their value, case and diacritics by Romanian rules")
            << QStringList{"pista 10.mp3", "pista 9.mp3", "Șir.mp3",  "sat.mp3",
                           "ață.mp3",      "Apus.mp3",    "țarc.mp3", "tare.mp3"}
            << audio << QStringList{"Apus.mp3", "ață.mp3", "pista 9.mp3", "pista 10.mp3",
                                    "sat.mp3",  "Șir.mp3", "tare.mp3",    "țarc.mp3"};
        QTest::newRow("a link to a folder is a folder")
            << QStringList{"Muzică/", "scurtătură@", "z.mp3"} << audio
            << QStringList{"Muzică/", "scurtătură/", "z.mp3"};
        QTest::newRow("an empty folder") << QStringList{} << audio << QStringList{};
    }
    void listsFoldersFirstThenMatchingFilesInOrder() {
        QFETCH(QStringList, entries);
        QFETCH(QStringList, patterns);
        QFETCH(QStringList, listed);
        QTemporaryDir dir;
        make(dir.path(), entries);
        // An empty list means a folder with nothing to show, while no value means it could not be
        // read; the empty folder row below must give the former.
        const std::optional<QList<FolderEntry>> found =
            FolderEntriesModel::list(dir.path(), patterns);
        QVERIFY(found);
        QCOMPARE(namesOf(*found), listed);
        for (const FolderEntry& entry : *found)
            QCOMPARE(entry.path(), QDir(dir.path()).filePath(entry.name()));
        // Lists the same folder again with no patterns at all, which must take the same files as
        // "*".
        if (patterns == QStringList{"*"})
            QCOMPARE(namesOf(*FolderEntriesModel::list(dir.path(), {})), listed);
    }

    void aFolderThatCannotBeReadListsNothing() {
        QTemporaryDir dir;
        QVERIFY(!FolderEntriesModel::list(dir.filePath(QStringLiteral("lipsă")), {}));
        make(dir.path(), {"închis/", "închis/a.mp3"});
        const QString locked = dir.filePath(QStringLiteral("închis"));
        // Leaves the owner the right to write but not to read or enter, so the folder exists and
        // yet cannot be listed.
        QFile::setPermissions(locked, QFileDevice::WriteOwner);
        // Root is not bound by permission bits, so the folder stays readable there and the case
        // cannot be set up.
        if (QDir(locked).isReadable())
            QSKIP("root reads any folder");
        QVERIFY(!FolderEntriesModel::list(locked, {}));
    }

    // The rows a view shows, with their check marks and what a screen reader says of them.
    void rowsCarryTheirCheckMarks() {
        FolderEntriesModel model;
        model.setEntries({FolderEntry("Colinde", "/m/Colinde", true),
                          FolderEntry("a.mp3", "/m/a.mp3", false),
                          FolderEntry("b.mp3", "/m/b.mp3", false)},
                         true);
        QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
        const auto role = [&model](int row, FolderEntriesModel::Role r) {
            return model.data(model.index(row), r);
        };
        QCOMPARE(role(0, FolderEntriesModel::AccessibleNameRole).toString(), "Colinde, dosar");
        QCOMPARE(role(0, FolderEntriesModel::IsCheckableRole).toBool(), false);
        QCOMPARE(role(1, FolderEntriesModel::IsCheckableRole).toBool(), true);

        // Checked as rows 2, 0, 1. The two files each send dataChanged once and the folder sends
        // nothing, hence the count of 2, and checkedPaths follows the rows, not the order of
        // checking.
        model.setChecked(2, true);
        model.setChecked(0, true); // a folder carries no mark
        model.setChecked(1, true);
        QCOMPARE(changed.count(), 2);
        QCOMPARE(role(2, FolderEntriesModel::IsCheckedRole).toBool(), true);
        QCOMPARE(role(2, FolderEntriesModel::AccessibleNameRole).toString(),
                 "b.mp3, fișier, bifat");
        QCOMPARE(role(0, FolderEntriesModel::IsCheckedRole).toBool(), false);
        QCOMPARE(model.checkedPaths(), (QStringList{"/m/a.mp3", "/m/b.mp3"}));
        model.setChecked(1, false);
        QCOMPARE(role(1, FolderEntriesModel::AccessibleNameRole).toString(), "a.mp3, fișier");
        QCOMPARE(model.checkedPaths(), QStringList{"/m/b.mp3"});

        // A chooser that saves checks nothing.
        model.setEntries({FolderEntry("a.csv", "/m/a.csv", false)}, false);
        QCOMPARE(role(0, FolderEntriesModel::IsCheckableRole).toBool(), false);
        model.setChecked(0, true);
        QVERIFY(model.checkedPaths().isEmpty());
    }
};

QTEST_GUILESS_MAIN(TstFolderEntriesModel)
#include "tst_folder_entries_model.moc"
