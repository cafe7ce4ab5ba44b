#include "await_task.h"
#include "fake_audio_player.h"
#include "log_capture.h"
#include "loop_stall_meter.h"
#include "small_filesystem.h"

#include "platform/platform_error.h"
#include "platform/sqlite_journal_store.h"
#include "providers/journal_notifier.h"
#include "services/blessing_audio_handler.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <iostream>
#include <string>

#include <signal.h>
#include <sqlite3.h>

using namespace std::chrono;

namespace {

const QString source = QStringLiteral("SqliteJournalStore");

// The migration test inserts a row by position, without column names, so the order of the columns
// here must match the order of its values.
const QString version1Schema = QStringLiteral(
    "CREATE TABLE sessions (id TEXT PRIMARY KEY, started_at INTEGER NOT NULL, ended_at INTEGER "
    "NOT NULL, title TEXT NOT NULL, is_male INTEGER NOT NULL, cycle_seconds INTEGER NOT NULL, "
    "repetitions_asked INTEGER NOT NULL, repetitions_completed INTEGER NOT NULL, silent INTEGER "
    "NOT NULL, bell INTEGER NOT NULL, thanksgiving INTEGER NOT NULL, paused_ms INTEGER NOT NULL, "
    "end_kind TEXT NOT NULL)");

// A file that cannot be opened gives the same empty array as an empty file, so a caller that
// relies on the content has to check the size.
QByteArray readAll(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Opening for writing creates the file or truncates it. With empty bytes the write returns 0,
// which equals the size, so this also makes an empty file and returns true.
bool writeAll(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

// Runs statements on the file through a connection of the test's own, closed afterwards; the
// first value of the last statement's first row comes back, as text.
QString rawSql(const QString& path, const QStringList& statements) {
    QString result;
    sqlite3* db = nullptr;
    if (sqlite3_open(QFile::encodeName(path).constData(), &db) == SQLITE_OK) {
        for (const QString& statement : statements) {
            sqlite3_stmt* query = nullptr;
            result.clear();
            if (sqlite3_prepare_v2(db, statement.toUtf8().constData(), -1, &query, nullptr) ==
                    SQLITE_OK &&
                sqlite3_step(query) == SQLITE_ROW)
                result =
                    QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(query, 0)));
            sqlite3_finalize(query);
        }
    }
    sqlite3_close(db);
    return result;
}

// Times are fixed, not taken from the clock: a larger startSeconds means a newer entry, and the
// end comes 618 s after the start. The title mixes quotes, a comma and non-ASCII letters so that a
// comparison of fields also covers how text is stored.
JournalEntry entry(const QString& id, qint64 startSeconds,
                   JournalEndKind kind = JournalEndKind::Completed) {
    const QDateTime start = QDateTime::fromSecsSinceEpoch(1'765'000'000 + startSeconds, Qt::UTC);
    return JournalEntry({.id = id,
                         .startedAt = start,
                         .endedAt = start.addSecs(618),
                         .title = QStringLiteral("Înregistrare \"ș,ț\""),
                         .isMale = false,
                         .cycleDuration = 180s,
                         .repetitionsAsked = 3,
                         .repetitionsCompleted = 2,
                         .silent = true,
                         .bell = true,
                         .thanksgiving = true,
                         .paused = 12'345ms,
                         .endKind = kind});
}

QStringList asideFiles(const QDir& dir) {
    return dir.entryList({QStringLiteral("journal.sqlite.corrupt-*")}, QDir::Files);
}

QList<JournalEntry> byId(QList<JournalEntry> entries) {
    std::sort(entries.begin(), entries.end(), [](const JournalEntry& a, const JournalEntry& b) {
        return a.fields().id < b.fields().id;
    });
    return entries;
}

// A journal of three finished sessions, closed.
void writeThreeEntries(const QString& path) {
    SqliteJournalStore store(path);
    for (int i = 0; i < 3; ++i)
        awaitTask(store.save(entry(QStringLiteral("old%1").arg(i), i)));
}

// A one-cycle session of music only: it ends with the first sound.
SessionConfig oneCycle() {
    return SessionConfig(45s, 1, std::nullopt, false, false, false, true, false);
}

// Another program holding the journal's lock: the sqlite3 tool, which keeps what the statements
// took until it ends.
class LockHolder {
public:
    LockHolder(const QString& path, const QString& statements) {
        m_tool.setProcessChannelMode(QProcess::MergedChannels);
        m_tool.start(QStringLiteral("sqlite3"), {path});
        m_tool.write((statements + QStringLiteral("\n.print locked\n")).toUtf8());
    }
    ~LockHolder() {
        if (m_tool.state() != QProcess::NotRunning) {
            m_tool.kill();
            m_tool.waitForFinished();
        }
    }

    // Once the statements have run; what the tool printed otherwise.
    QByteArray waitUntilHeld() {
        QByteArray printed;
        while (m_tool.waitForReadyRead(5000)) {
            printed += m_tool.readAll();
            if (printed.endsWith("locked\n"))
                return "locked";
        }
        return printed;
    }
    bool release() {
        m_tool.closeWriteChannel();
        return m_tool.waitForFinished() && m_tool.exitCode() == 0;
    }
    // Lets the lock go that long from now, without waiting for it.
    void releaseAfter(milliseconds delay) {
        m_tool.write(
            QStringLiteral(".shell sleep %1\n").arg(double(delay.count()) / 1000).toUtf8());
        // Written now: the caller's thread may not return to its event loop for a while.
        m_tool.waitForBytesWritten();
        m_tool.closeWriteChannel();
    }

private:
    QProcess m_tool;
};

const QString lockedText = QStringLiteral(
    "Jurnalul este folosit de alt program. Sesiunile vor fi salvate după ce acesta îl eliberează.");

// Child side of the kill test: a real journal on the given file hears a real sequencer run a
// session through its first cycle, then the process waits to be killed.
int runSessionUntilKilled(const QString& path) {
    auto player = std::make_shared<FakeAudioPlayer>();
    BlessingAudioHandler handler(player);
    auto store = std::make_shared<SqliteJournalStore>(path);
    JournalNotifier journal(handler, store);
    handler.startSession(
        SessionConfig(45s, 3, QStringLiteral("formula2"), false, false, false, true, false),
        std::nullopt);
    player->complete(); // the formula
    player->complete(); // the music: one repetition done
    // Queued after the session's writes: they are in the file once it is done.
    awaitTask(store->entries());
    std::cout << "running" << std::endl;
    return QCoreApplication::exec();
}

// Child side of the clock test: a real journal with the system's clocks hears a one-cycle
// session that starts, waits for a line on the standard input and ends.
int runSessionAcrossAClockChange(const QString& path) {
    auto player = std::make_shared<FakeAudioPlayer>();
    BlessingAudioHandler handler(player);
    auto store = std::make_shared<SqliteJournalStore>(path);
    JournalNotifier journal(handler, store);
    handler.startSession(oneCycle(), std::nullopt);
    awaitTask(store->entries());
    std::cout << "started" << std::endl;
    std::string line;
    std::getline(std::cin, line);
    player->complete();
    awaitTask(store->entries());
    std::cout << "finished" << std::endl;
    return 0;
}

} // namespace

class TestSqliteJournalStore : public QObject {
    Q_OBJECT

private slots:
    // Qt Test calls this before each test function and each data row, so every case starts in an
    // empty directory. Replacing m_dir deletes the previous directory with its files.
    void init() {
        m_dir = std::make_unique<QTemporaryDir>();
        m_path = m_dir->filePath(QStringLiteral("journal.sqlite"));
    }

    // A missing file and an empty one both become the current schema, in WAL mode, and keep
    // every field of an entry.
    void newAndEmptyFilesGetTheCurrentSchema_data() {
        QTest::addColumn<bool>("emptyFileFirst");
        QTest::newRow("missing file") << false;
        QTest::newRow("empty file") << true;
    }
    void newAndEmptyFilesGetTheCurrentSchema() {
        QFETCH(bool, emptyFileFirst);
        if (emptyFileFirst)
            QVERIFY(writeAll(m_path, {}));
        {
            SqliteJournalStore store(m_path);
            const JournalEntry saved = entry(QStringLiteral("a"), 0, JournalEndKind::Error);
            awaitTask(store.save(saved));
            const QList<JournalEntry> read = awaitTask(store.entries());
            QCOMPARE(read.size(), 1);
            QCOMPARE(read.first().fields(), saved.fields());
            QCOMPARE(rawSql(m_path, {QStringLiteral("PRAGMA journal_mode")}),
                     QStringLiteral("wal"));
        }
        QCOMPARE(rawSql(m_path, {QStringLiteral("PRAGMA user_version")}).toInt(),
                 SqliteJournalStore::schemaVersion);
        QCOMPARE(asideFiles(m_dir->path()), QStringList());
    }

    void aVersion1JournalIsMigratedWithItsEntries() {
        rawSql(m_path, {version1Schema,
                        QStringLiteral("INSERT INTO sessions VALUES ('old', 1765000000000, "
                                       "1765000300000, 'Ființe defuncte', 1, 60, 5, 5, 0, 1, 0, 0, "
                                       "'completed')"),
                        QStringLiteral("PRAGMA user_version=1")});
        LogCapture log;
        {
            SqliteJournalStore store(m_path);
            const QList<JournalEntry> read = awaitTask(store.entries());
            QCOMPARE(read.size(), 1);
            const JournalEntry::Fields& old = read.first().fields();
            QCOMPARE(old.title, QStringLiteral("Ființe defuncte"));
            QCOMPARE(read.first().practisedTime(), 300s);
            QCOMPARE(old.repetitionsCompleted, 5);
            QCOMPARE(old.endKind, JournalEndKind::Completed);
        }
        QCOMPARE(rawSql(m_path, {QStringLiteral("PRAGMA user_version")}).toInt(),
                 SqliteJournalStore::schemaVersion);
        QCOMPARE(rawSql(m_path, {QStringLiteral("SELECT count(*) FROM sqlite_master WHERE "
                                                "name = 'sessions_by_start'")})
                     .toInt(),
                 1);
        QCOMPARE(log.messages(), (QStringList{"Journal schema brought to version 2",
                                              "Journal schema brought to version 3"}));
        QCOMPARE(asideFiles(m_dir->path()), QStringList());
    }

    void entriesComeNewestFirstAndSaveReplacesById() {
        SqliteJournalStore store(m_path);
        // The saves run in the order 100, 200, 0, so neither insertion order nor sorting by id
        // would give the expected list. The fourth save reuses an id and must leave three entries,
        // with the later end kind.
        awaitTask(store.save(entry(QStringLiteral("middle"), 100)));
        awaitTask(store.save(entry(QStringLiteral("newest"), 200, JournalEndKind::Open)));
        awaitTask(store.save(entry(QStringLiteral("oldest"), 0)));
        awaitTask(store.save(entry(QStringLiteral("newest"), 200, JournalEndKind::Stopped)));
        QStringList order;
        for (const JournalEntry& e : awaitTask(store.entries()))
            order << e.fields().id + QLatin1Char(':') + endKindText(e.fields().endKind);
        QCOMPARE(order, (QStringList{"newest:oprită", "middle:finalizată", "oldest:finalizată"}));
        awaitTask(store.clear());
        QVERIFY(awaitTask(store.entries()).isEmpty());
    }

    // A file SQLite finds damaged is renamed, untouched, with one log line, and a new journal
    // starts in its place; the status names the file it was kept as.
    void aDamagedFileIsMovedAside_data() {
        QTest::addColumn<QString>("kind");
        QTest::newRow("not a database") << "text";
        QTest::newRow("damaged pages") << "damaged";
    }
    void aDamagedFileIsMovedAside() {
        QFETCH(QString, kind);
        if (kind == QLatin1String("text")) {
            QVERIFY(writeAll(m_path, "Început,Sfârșit\r\nnot a database at all\r\n"));
        } else {
            {
                SqliteJournalStore store(m_path);
                for (int i = 0; i < 300; ++i)
                    awaitTask(store.save(entry(QString::number(i), i)));
            }
            QByteArray bytes = readAll(m_path);
            QVERIFY(bytes.size() > 4 * 4096);
            // Page 3 and the start of page 4 turn to noise.
            for (int i = 2 * 4096; i < 3 * 4096 + 64; ++i)
                bytes[i] = char(0xA5 ^ (i & 0xFF));
            QVERIFY(writeAll(m_path, bytes));
        }
        const QByteArray before = readAll(m_path);

        LogCapture log;
        SqliteJournalStore store(m_path);
        QVERIFY(awaitTask(store.entries()).isEmpty());
        awaitTask(store.save(entry(QStringLiteral("fresh"), 0)));
        QCOMPARE(awaitTask(store.entries()).size(), 1);

        const QStringList aside = asideFiles(m_dir->path());
        QCOMPARE(aside.size(), 1);
        QCOMPARE(readAll(m_dir->filePath(aside.first())), before);
        const QList<LogEntry> lines = log.from(source);
        // Set aside, then the new file's migrations.
        QCOMPARE(lines.size(), 1 + SqliteJournalStore::schemaVersion);
        QCOMPARE(lines.first().message,
                 QStringLiteral("Damaged journal kept as %1, starting a new one")
                     .arg(m_dir->filePath(aside.first())));
        QVERIFY(lines.first().error.has_value());
        QCOMPARE(store.status(),
                 (JournalStoreStatus{.access = JournalStoreStatus::Access::ReadWrite,
                                     .setAsidePath = m_dir->filePath(aside.first())}));
    }

    // A journal only read (the daily reminder's) reads what a whole file holds and changes no
    // file at all: a damaged one is not set aside, an older one is not brought up to date.
    void aJournalOnlyReadChangesNothing_data() {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<int>("entries");
        QTest::newRow("whole") << "whole" << 3;
        QTest::newRow("not a database") << "text" << -1;
        QTest::newRow("an older layout") << "version 1" << -1;
    }
    void aJournalOnlyReadChangesNothing() {
        QFETCH(QString, kind);
        QFETCH(int, entries);
        if (kind == QLatin1String("whole"))
            writeThreeEntries(m_path);
        else if (kind == QLatin1String("text"))
            QVERIFY(writeAll(m_path, "not a database at all\r\n"));
        else
            rawSql(m_path, {version1Schema, QStringLiteral("PRAGMA user_version=1")});
        const QByteArray before = readAll(m_path);
        const QStringList files = QDir(m_dir->path()).entryList(QDir::Files);

        {
            SqliteJournalStore store(m_path, true);
            if (entries < 0)
                QVERIFY_THROWS_EXCEPTION(PlatformError, awaitTask(store.entries()));
            else
                QCOMPARE(awaitTask(store.entries()).size(), entries);
            QVERIFY_THROWS_EXCEPTION(PlatformError,
                                     awaitTask(store.save(entry(QStringLiteral("new"), 9))));
        }
        QCOMPARE(readAll(m_path), before);
        QCOMPARE(QDir(m_dir->path()).entryList(QDir::Files), files);
    }

    // A newer version's journal is shown as it is, and nothing this build does changes it: going
    // back a version keeps the history.
    void aNewerVersionsJournalIsReadButNeverWritten() {
        writeThreeEntries(m_path);
        rawSql(m_path, {QStringLiteral("PRAGMA user_version=99")});
        const QByteArray before = readAll(m_path);

        LogCapture log;
        auto store = std::make_shared<SqliteJournalStore>(m_path);
        auto player = std::make_shared<FakeAudioPlayer>();
        BlessingAudioHandler handler(player);
        JournalNotifier journal(handler, store);
        QTRY_COMPARE(journal.state().size(), 3);
        QCOMPARE(store->status().access, JournalStoreStatus::Access::ReadOnly);
        QCOMPARE(journal.availabilityText(),
                 QStringLiteral("Jurnalul a fost scris de o versiune mai nouă a programului: "
                                "poate fi citit, dar sesiunile noi nu se salvează în el."));
        QVERIFY(log.contains(source, "Journal written by a newer version (schema 99), opened "
                                     "read-only"));

        handler.startSession(oneCycle(), std::nullopt);
        player->complete();
        QCOMPARE(journal.state().size(), 4);
        QVERIFY(journal.message().isEmpty());
        QVERIFY_THROWS_EXCEPTION(PlatformError, awaitTask(store->save(entry("new", 10))));
        QVERIFY_THROWS_EXCEPTION(PlatformError, awaitTask(store->clear()));
        QCOMPARE(awaitTask(store->entries()).size(), 3);
        store.reset();
        QCOMPARE(asideFiles(m_dir->path()), QStringList());
        QCOMPARE(readAll(m_path), before);
    }

    // Another program holding the journal's lock at the start and through a session: the file
    // is kept, the window never waits, the journal screen says why nothing is saved, and the
    // session's entry lands as soon as the lock goes, beside the history.
    void aLockedJournalIsWaitedForWithoutHoldingUpTheWindow_data() {
        QTest::addColumn<bool>("rollbackMode");
        QTest::addColumn<QString>("statements");
        QTest::newRow("a write transaction")
            << false << "BEGIN EXCLUSIVE; DELETE FROM sessions WHERE id = 'old0';";
        QTest::newRow("exclusive locking mode")
            << false << "PRAGMA locking_mode=EXCLUSIVE; BEGIN EXCLUSIVE; COMMIT;";
        QTest::newRow("a read transaction in rollback mode")
            << true << "BEGIN; SELECT count(*) FROM sessions;";
    }
    void aLockedJournalIsWaitedForWithoutHoldingUpTheWindow() {
        QFETCH(bool, rollbackMode);
        QFETCH(QString, statements);
        writeThreeEntries(m_path);
        if (rollbackMode)
            QCOMPARE(rawSql(m_path, {QStringLiteral("PRAGMA journal_mode=DELETE")}),
                     QStringLiteral("delete"));
        LockHolder holder(m_path, statements);
        QCOMPARE(holder.waitUntilHeld(), QByteArray("locked"));

        LogCapture log;
        LoopStallMeter meter;
        auto store = std::make_shared<SqliteJournalStore>(m_path);
        auto player = std::make_shared<FakeAudioPlayer>();
        BlessingAudioHandler handler(player);
        JournalNotifier journal(handler, store);
        handler.startSession(oneCycle(), std::nullopt);
        player->complete();
        const JournalEntry::Fields session = journal.state().first().fields();
        QCOMPARE(session.endKind, JournalEndKind::Completed);
        // Two seconds of the lock held, with the writes of the session waiting for it.
        QTest::qWait(2000);
        qInfo("longest stall of the event loop while locked: %lld ms",
              qlonglong(meter.longest().count()));
        QVERIFY2(meter.longest() < 100ms, qPrintable(QString::number(meter.longest().count())));
        QCOMPARE(store->status().access, JournalStoreStatus::Access::Locked);
        QCOMPARE(journal.availabilityText(), lockedText);
        QVERIFY(log.contains(source, "Journal locked by another program, waiting for it"));

        QVERIFY(holder.release());
        QElapsedTimer sinceRelease;
        sinceRelease.start();
        // Queued after the session's writes, this read ends once they have landed.
        const QList<JournalEntry> stored = awaitTask(store->entries());
        qInfo("the session's entry landed %lld ms after the lock went",
              qlonglong(sinceRelease.elapsed()));
        QVERIFY2(sinceRelease.elapsed() < 500, qPrintable(QString::number(sinceRelease.elapsed())));
        QCOMPARE(stored.size(), 4);
        QCOMPARE(stored.first().fields(), session);
        QCOMPARE(journal.state(), stored);
        QVERIFY(journal.availabilityText().isEmpty());
        QVERIFY(log.contains(source, "Journal lock released"));
        QCOMPARE(asideFiles(m_dir->path()), QStringList());
    }

    // The journal closing with the session's writes still waiting for another program's lock:
    // they land if the lock goes within the wait allowed, and fail after it; the close is never
    // held up longer than that.
    void writesStillWaitingWhenTheJournalClosesGetAShortWait_data() {
        QTest::addColumn<int>("lockGoesAfterMs");
        QTest::addColumn<bool>("lands");
        QTest::newRow("lock gone within the wait") << 500 << true;
        QTest::newRow("lock held past the wait") << 3000 << false;
    }
    void writesStillWaitingWhenTheJournalClosesGetAShortWait() {
        QFETCH(int, lockGoesAfterMs);
        QFETCH(bool, lands);
        writeThreeEntries(m_path);
        LockHolder holder(m_path, QStringLiteral("BEGIN EXCLUSIVE;"));
        QCOMPARE(holder.waitUntilHeld(), QByteArray("locked"));

        LogCapture log;
        auto player = std::make_shared<FakeAudioPlayer>();
        BlessingAudioHandler handler(player);
        // The journal holds the only reference to its store: they go together.
        auto journal = std::make_unique<JournalNotifier>(
            handler, std::make_shared<SqliteJournalStore>(m_path));
        handler.startSession(oneCycle(), std::nullopt);
        player->complete();
        QTRY_COMPARE(journal->availabilityText(), lockedText);

        holder.releaseAfter(milliseconds(lockGoesAfterMs));
        QElapsedTimer closing;
        closing.start();
        journal.reset();
        const milliseconds closeTook{closing.elapsed()};
        qInfo("closing took %lld ms", qlonglong(closeTook.count()));
        QVERIFY(holder.release());

        const QList<JournalEntry> stored = awaitTask(SqliteJournalStore(m_path).entries());
        if (lands) {
            QVERIFY(closeTook >= milliseconds(lockGoesAfterMs));
            QVERIFY(closeTook < SqliteJournalStore::closingLockWait);
            QCOMPARE(stored.size(), 4);
            QCOMPARE(stored.first().fields().endKind, JournalEndKind::Completed);
        } else {
            QVERIFY(closeTook >= SqliteJournalStore::closingLockWait);
            QVERIFY(closeTook < SqliteJournalStore::closingLockWait + 500ms);
            QCOMPARE(stored.size(), 3);
            QVERIFY(log.contains(QStringLiteral("JournalNotifier"),
                                 QStringLiteral("Failed to persist journal entry")));
        }
    }

    // A full disk at the start leaves the journal as it is, says so, and the first operation
    // after room is made opens it: the history comes back and this run's sessions go in.
    void aJournalOnAFullDiskIsKeptAndOpenedOnceThereIsRoom() {
        const QString dir = m_dir->filePath(QStringLiteral("data"));
        SmallFilesystem fs(dir, QStringLiteral("256k"));
        if (!fs.mounted())
            QSKIP("cannot mount a small filesystem here");
        const QString path = dir + QStringLiteral("/journal.sqlite");
        writeThreeEntries(path);
        QVERIFY(fs.fill());
        const QByteArray before = readAll(path);

        LogCapture log;
        auto store = std::make_shared<SqliteJournalStore>(path);
        auto player = std::make_shared<FakeAudioPlayer>();
        BlessingAudioHandler handler(player);
        JournalNotifier journal(handler, store);
        QTRY_COMPARE(store->status().access, JournalStoreStatus::Access::DiskFull);
        QCOMPARE(journal.availabilityText(),
                 QStringLiteral("Jurnalul nu poate fi deschis: discul este plin. Sesiunile nu "
                                "pot fi salvate acum."));
        handler.startSession(oneCycle(), std::nullopt);
        player->complete();
        QVERIFY_THROWS_EXCEPTION(PlatformError, awaitTask(store->entries()));
        QCOMPARE(journal.state().size(), 1);
        // The availability text says why: no second message repeats it.
        QVERIFY(journal.message().isEmpty());
        QCOMPARE(readAll(path), before);
        QCOMPARE(asideFiles(dir), QStringList());

        QVERIFY(fs.makeRoom());
        handler.startSession(oneCycle(), std::nullopt);
        player->complete();
        QTRY_COMPARE(journal.state().size(), 5);
        // The two sessions may start within the same millisecond: their order is not the point.
        QCOMPARE(byId(awaitTask(store->entries())), byId(journal.state()));
        QCOMPARE(store->status().access, JournalStoreStatus::Access::ReadWrite);
        QVERIFY(journal.availabilityText().isEmpty());
        QVERIFY(log.contains(source, "Journal opened after all"));
        QCOMPARE(asideFiles(dir), QStringList());
    }

    // Where no file can be made, the journal fails each operation instead of the program.
    void anUnwritablePlaceFailsEveryOperation() {
        // A regular file stands where a directory is needed, so creating the journal fails
        // whatever rights the user has.
        QVERIFY(writeAll(m_dir->filePath(QStringLiteral("a-file")), "x"));
        // Construction itself must not throw here; the error is expected from each awaited
        // operation.
        SqliteJournalStore store(m_dir->filePath(QStringLiteral("a-file/journal.sqlite")));
        QVERIFY_THROWS_EXCEPTION(PlatformError, awaitTask(store.entries()));
        QVERIFY_THROWS_EXCEPTION(PlatformError, awaitTask(store.save(entry("a", 0))));
        QVERIFY_THROWS_EXCEPTION(PlatformError, awaitTask(store.clear()));
    }

    // A session whose process is killed stays open in the file; the next start closes it as
    // interrupted at the moment it was last known to run, with the repetition it had done.
    void aSessionKilledMidwayIsClosedAtTheNextStart() {
        QProcess child;
        child.start(QCoreApplication::applicationFilePath(), {"--session-until-killed", m_path});
        QVERIFY(child.waitForStarted());
        QVERIFY(child.waitForReadyRead(15'000));
        QCOMPARE(child.readLine().trimmed(), QByteArray("running"));
        ::kill(static_cast<pid_t>(child.processId()), SIGKILL);
        QVERIFY(child.waitForFinished());
        QCOMPARE(child.exitStatus(), QProcess::CrashExit);

        auto store = std::make_shared<SqliteJournalStore>(m_path);
        const QList<JournalEntry> left = awaitTask(store->entries());
        QCOMPARE(left.size(), 1);
        QCOMPARE(left.first().fields().endKind, JournalEndKind::Open);

        auto player = std::make_shared<FakeAudioPlayer>();
        BlessingAudioHandler handler(player);
        JournalNotifier journal(handler, store);
        QTRY_COMPARE(journal.state().size(), 1);
        const JournalEntry::Fields closed = journal.state().first().fields();
        QCOMPARE(closed.endKind, JournalEndKind::Interrupted);
        QCOMPARE(closed.title, QStringLiteral("Ființe defuncte"));
        QCOMPARE(closed.repetitionsAsked, 3);
        QCOMPARE(closed.repetitionsCompleted, 1);
        QCOMPARE(closed.endedAt, left.first().fields().endedAt);
        QCOMPARE(awaitTask(store->entries()).first().fields(), closed);
    }

    // The wall clock set back a day in the middle of a session, as libfaketime does it to the
    // process: the start and the end are stored as the clock gave them, and the session counts
    // the time it really ran.
    void aClockSetBackDuringASessionKeepsItsLength() {
        const QString faketime =
            QStringLiteral("/usr/lib/x86_64-linux-gnu/faketime/libfaketime.so.1");
        QVERIFY2(QFile::exists(faketime), "libfaketime is missing: run scripts/install-deps");
        const QString offsetFile = m_dir->filePath(QStringLiteral("clock-offset"));
        QVERIFY(writeAll(offsetFile, "+0\n"));
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("LD_PRELOAD"), faketime);
        environment.insert(QStringLiteral("FAKETIME_TIMESTAMP_FILE"), offsetFile);
        environment.insert(QStringLiteral("FAKETIME_NO_CACHE"), QStringLiteral("1"));
        // The kernel's monotonic clock does not jump with the wall clock.
        environment.insert(QStringLiteral("FAKETIME_DONT_FAKE_MONOTONIC"), QStringLiteral("1"));
        // In the sanitizer build the preloaded library comes before the sanitizer's runtime.
        environment.insert(QStringLiteral("ASAN_OPTIONS"),
                           environment.value(QStringLiteral("ASAN_OPTIONS")) +
                               QStringLiteral(":verify_asan_link_order=0"));
        QProcess child;
        child.setProcessEnvironment(environment);
        child.start(QCoreApplication::applicationFilePath(),
                    {"--session-across-a-clock-change", m_path});
        QVERIFY(child.waitForStarted());
        QVERIFY(child.waitForReadyRead(15'000));
        QCOMPARE(child.readLine().trimmed(), QByteArray("started"));
        QElapsedTimer ran;
        ran.start();
        QTest::qWait(1000);
        QVERIFY(writeAll(offsetFile, "-1d\n"));
        QTest::qWait(1000);
        child.write("end\n");
        QVERIFY(child.waitForReadyRead(15'000));
        QCOMPARE(child.readLine().trimmed(), QByteArray("finished"));
        const milliseconds measured{ran.elapsed()};
        QVERIFY(child.waitForFinished());
        QCOMPARE(child.exitCode(), 0);

        const QList<JournalEntry> stored = awaitTask(SqliteJournalStore(m_path).entries());
        QCOMPARE(stored.size(), 1);
        const JournalEntry::Fields& session = stored.first().fields();
        QCOMPARE(session.endKind, JournalEndKind::Completed);
        qInfo("practised %lld ms, the test saw %lld ms; end minus start on the wall clock: %lld s",
              qlonglong(stored.first().practisedTime().count()), qlonglong(measured.count()),
              qlonglong(session.startedAt.secsTo(session.endedAt)));
        QVERIFY(abs(stored.first().practisedTime() - measured) < 100ms);
        QVERIFY(abs(milliseconds(session.startedAt.addDays(-1).msecsTo(session.endedAt)) -
                    measured) < 100ms);
    }

    // Each write is one transaction: it must stay well inside a frame.
    void aWriteTakesFarLessThanAFrame() {
        SqliteJournalStore store(m_path);
        // Fills the journal before timing starts, so the writes measured go to a table that
        // already has rows.
        for (int i = 0; i < 500; ++i)
            awaitTask(store.save(entry(QString::number(i), i)));
        QElapsedTimer timer;
        timer.start();
        constexpr int writes = 200;
        for (int i = 0; i < writes; ++i)
            awaitTask(
                store.save(entry(QStringLiteral("progress"), 1000 + i, JournalEndKind::Open)));
        // Nanoseconds over the number of writes, then to milliseconds: 100,000,000 ns for 200
        // writes gives 0.5 ms each. The limit of 4 ms is about a quarter of a frame at 60 Hz.
        const double perWriteMs = double(timer.nsecsElapsed()) / writes / 1e6;
        qInfo("one journal write: %.3f ms", perWriteMs);
        QVERIFY2(perWriteMs < 4.0, qPrintable(QString::number(perWriteMs)));
    }

private:
    std::unique_ptr<QTemporaryDir> m_dir;
    QString m_path;
};

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    if (argc == 3 && qstrcmp(argv[1], "--session-until-killed") == 0)
        return runSessionUntilKilled(QString::fromLocal8Bit(argv[2]));
    if (argc == 3 && qstrcmp(argv[1], "--session-across-a-clock-change") == 0)
        return runSessionAcrossAClockChange(QString::fromLocal8Bit(argv[2]));
    TestSqliteJournalStore test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_sqlite_journal_store.moc"
