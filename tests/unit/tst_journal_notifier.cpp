/*
 * Drives JournalNotifier through whole sessions and checks the entries it writes, the texts it
 * shows and the files it exports. A test starts a session on the handler, moves the two clocks and
 * ends sounds by hand; the handler's progress reaches the journal, which saves to the fake store,
 * and the test compares the store with the journal's own state. Time stands still unless a test
 * moves it, so every expected length is a plain sum of the seconds passed in. Store failures and
 * status changes are switched on in the fake, before or after the journal opens it.
 */
#include "fake_audio_player.h"
#include "fake_journal_store.h"
#include "log_capture.h"

#include "models/journal_text.h"
#include "providers/journal_notifier.h"
#include "services/blessing_audio_handler.h"
#include "small_filesystem.h"

#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

using namespace std::chrono;

namespace {

// Given to the journal and to the CSV comparison, so results don't depend on the time zone of the
// machine running the tests. It must stay above start, which is built from it: globals in one
// source file are initialised in order.
const QTimeZone zone("Europe/Bucharest");
// Nine in the morning local time in winter, so 07:00 UTC. The hour is far from midnight, and
// sessions of a few minutes stay within one local day.
const QDateTime start = QDateTime(QDate(2026, 12, 15), QTime(9, 0), zone).toUTC();

// Cycles last 45 s. The fixed flags read back from the journal as silent and bell on and
// thanksgiving off, so a cycle without a formula is two sounds: the music, then the gong.
SessionConfig config(qint64 repetitions, std::optional<QString> formulaId = std::nullopt,
                     bool male = true) {
    return SessionConfig(45s, repetitions, std::move(formulaId), true, false, true, male, false);
}

// An entry from an earlier run, begun one day before start with one of three repetitions done.
// Only the id, the end kind and the end time vary; fields not named here keep their defaults.
JournalEntry stored(const QString& id, JournalEndKind kind, const QDateTime& endedAt) {
    return JournalEntry({.id = id,
                         .startedAt = start.addDays(-1),
                         .endedAt = endedAt,
                         .title = QStringLiteral("Fără formulă"),
                         .repetitionsAsked = 3,
                         .repetitionsCompleted = 1,
                         .endKind = kind});
}

// Runs prepare on the store before handing it over, so a failure or status set there is already in
// force when the journal first reads. An empty function is skipped, which is what the default
// argument of Fixture passes.
std::shared_ptr<FakeJournalStore> fakeStore(QList<JournalEntry> entries,
                                            const std::function<void(FakeJournalStore&)>& prepare) {
    auto store = std::make_shared<FakeJournalStore>(std::move(entries));
    if (prepare)
        prepare(*store);
    // The fixture and the journal hold the same store, so a test can change its behaviour in the
    // middle of a session and read back what was written.
    return store;
}

} // namespace

// A real sequencer on a fake player feeds the journal; the store and the clocks are the test's.
struct Fixture {
    // Members are built in this order whatever the initialiser list says: the player before the
    // handler that uses it, and the store and both clock values before the journal, which may read
    // them while it is constructed.
    std::shared_ptr<FakeAudioPlayer> player = std::make_shared<FakeAudioPlayer>();
    BlessingAudioHandler handler{player};
    std::shared_ptr<FakeJournalStore> store;
    // The wall clock, in UTC. The journal reads it through a lambda at each call, so a test may
    // also assign it directly to imitate a clock that was changed.
    QDateTime now = start;
    // Starts at the clock's zero point; only the differences between two readings matter to the
    // tests.
    steady_clock::time_point steadyNow;
    // Its clock lambdas capture this, so a Fixture must stay where it was built: a copy or a move
    // would leave the journal reading the clocks of the old object.
    JournalNotifier journal;
    // Built last, so it doesn't exist yet while the journal is being constructed; it serves for
    // messages logged during the test body.
    LogCapture log;

    // The store is prepared before the journal opens it.
    explicit Fixture(QList<JournalEntry> entries = {},
                     const std::function<void(FakeJournalStore&)>& prepare = {})
        : store(fakeStore(std::move(entries), prepare))
        , journal(handler, store,
                  {.wall = [this] { return now; }, .monotonic = [this] { return steadyNow; }},
                  zone) {}

    // Both clocks move on.
    void later(seconds span) {
        now = now.addSecs(span.count());
        steadyNow += span;
    }
    // The sound playing now ends after the given time.
    void finishSound(seconds after) {
        // The clocks move before the player reports the end, so whatever the journal saves in
        // response carries the time at which the sound ended. In the reverse order each save would
        // be stamped with the time before the sound.
        later(after);
        player->complete();
    }
    // Reads the newest entry, which comes first. The store must hold at least one, since first()
    // on an empty list is an error.
    JournalEntry::Fields saved() const { return store->stored().first().fields(); }
};

// Qt Test runs each private slot as a test of its own, and a slot ending in _data supplies the
// rows for the slot of the same name. Tests that need a journal build their own Fixture, so
// neither entries nor clocks carry over.
class TestJournalNotifier : public QObject {
    Q_OBJECT

private slots:
    void aSessionIsJournalledFromItsStart() {
        Fixture f;
        f.handler.startSession(config(2, QStringLiteral("formula1"), false), std::nullopt);

        // Written before the first sound ends, so a killed process leaves it behind.
        QCOMPARE(f.store->stored().size(), 1);
        const JournalEntry::Fields opened = f.saved();
        QCOMPARE(opened.endKind, JournalEndKind::Open);
        QCOMPARE(opened.startedAt, start);
        QCOMPARE(opened.title, QStringLiteral("Dumnezeu Tatăl"));
        QVERIFY(!opened.isMale);
        QCOMPARE(opened.cycleDuration, 45s);
        QCOMPARE(opened.repetitionsAsked, 2);
        QCOMPARE(opened.repetitionsCompleted, 0);
        QVERIFY(opened.silent);
        QVERIFY(opened.bell);
        QVERIFY(!opened.thanksgiving);

        // The repetition counts when its music ends, before the gong: 57 + 45 = 102 s, and the
        // running entry is saved then with that time as its provisional end.
        f.finishSound(57s); // formula
        f.finishSound(45s); // music: the first repetition is done
        QCOMPARE(f.saved().repetitionsCompleted, 1);
        QCOMPARE(f.saved().endedAt, start.addSecs(102));
        QCOMPARE(f.saved().endKind, JournalEndKind::Open);

        // The gong closes the first cycle and the second runs the same way, so the end falls at
        // 102 + 7 + 57 + 45 + 7 = 218 s, which the texts below show as 3 min 38 s.
        f.finishSound(7s);  // gong
        f.finishSound(57s); // formula
        f.finishSound(45s); // music
        f.finishSound(7s);  // gong
        const JournalEntry::Fields done = f.saved();
        QCOMPARE(done.endKind, JournalEndKind::Completed);
        QCOMPARE(done.repetitionsCompleted, 2);
        QCOMPARE(done.endedAt, start.addSecs(218));
        // The list in memory must match the store field by field, not just in length.
        QCOMPARE(f.journal.state().size(), 1);
        QCOMPARE(f.journal.state().first().fields(), done);
        QCOMPARE(f.journal.todayText(), QStringLiteral("3 min 38 s"));
        QCOMPARE(f.journal.streakText(), QStringLiteral("1 zi"));
    }

    // Without a gong or thanksgiving, only the completion shows the last cycle done.
    void theCompletionCountsTheLastRepetition() {
        Fixture f;
        // The same 45 s cycle as config() makes, but with one sound in the whole session. The end
        // of the music is then also the end of the session, with no later sound to announce that
        // the repetition is done.
        SessionConfig musicOnly(45s, 1, std::nullopt, false, false, false, true, false);
        f.handler.startSession(musicOnly, std::nullopt);
        f.finishSound(45s);
        QCOMPARE(f.saved().endKind, JournalEndKind::Completed);
        QCOMPARE(f.saved().repetitionsCompleted, 1);
    }

    // The end kind and the repetitions done, for each way a three-cycle session can end.
    void endings_data() {
        // The end kind travels as an int and is turned back into the enum at the comparison. Every
        // row expects one repetition, because the cycle cut short doesn't count.
        QTest::addColumn<QString>("how");
        QTest::addColumn<int>("kind");
        QTest::addColumn<int>("completed");
        QTest::newRow("stopped in the second cycle") << "stop" << int(JournalEndKind::Stopped) << 1;
        QTest::newRow("player error in the second cycle")
            << "error" << int(JournalEndKind::Error) << 1;
        QTest::newRow("program closed in the second cycle")
            << "close" << int(JournalEndKind::Interrupted) << 1;
        QTest::newRow("a new session replaces it")
            << "restart" << int(JournalEndKind::Stopped) << 1;
    }
    // Brings each row to the same point, 10 s into the music of the second of three cycles, then
    // ends the session in the way the row names.
    void endings() {
        QFETCH(QString, how);
        QFETCH(int, kind);
        QFETCH(int, completed);
        Fixture f;
        f.handler.startSession(config(3), std::nullopt);
        f.finishSound(45s); // music of cycle 1
        f.finishSound(7s);  // gong: cycle 2's music starts
        f.later(10s);
        // Taken before the session ends, because the restart row adds a second entry and the first
        // in the store may then be the new one.
        const QString id = f.saved().id;
        if (how == QLatin1String("stop"))
            f.handler.stopPlayback();
        else if (how == QLatin1String("error"))
            f.player->reportError(QStringLiteral("decoder gone"), {});
        else if (how == QLatin1String("close"))
            f.journal.closeOpenEntry();
        else
            f.handler.startSession(config(1), std::nullopt);

        const auto it = std::find_if(f.store->stored().begin(), f.store->stored().end(),
                                     [&](const JournalEntry& e) { return e.fields().id == id; });
        QVERIFY(it != f.store->stored().end());
        QCOMPARE(it->fields().endKind, JournalEndKind(kind));
        QCOMPARE(it->fields().repetitionsCompleted, completed);
        // Music 45 s, gong 7 s and 10 s of the second cycle: the end is when the session was cut
        // off, not the last save at a sound's end.
        QCOMPARE(it->fields().endedAt, start.addSecs(62));
        // Nothing after the end touches the entry.
        const int saves = f.store->saves();
        // After a restart the second session is still running, so this stop ends its entry and
        // costs exactly one save. In the other rows the entry is already closed, and neither call
        // may write it again; in the close row this stop comes after the entry was marked
        // Interrupted.
        f.handler.stopPlayback();
        f.journal.closeOpenEntry();
        QCOMPARE(f.store->saves(), how == QLatin1String("restart") ? saves + 1 : saves);
    }

    // The wall clock set back a day in mid-session (and forward again in a pause): the start and
    // the end are what the wall clock said, the length and the pauses what the monotonic clock
    // measured.
    void aWallClockJumpChangesNeitherTheLengthNorThePauses() {
        // By the monotonic clock the session takes 30 + 10 + 20 + 5 = 65 s, 20 s of them paused,
        // which leaves 45 s practised.
        Fixture f;
        f.handler.startSession(config(1), std::nullopt);
        f.later(30s);
        f.now = f.now.addDays(-1);
        f.later(10s);
        f.handler.pausePlayback();
        f.later(20s);
        f.now = f.now.addSecs(3600);
        f.handler.resumePlayback();
        f.later(5s);
        f.handler.stopPlayback();
        const JournalEntry entry = f.store->stored().first();
        QCOMPARE(entry.fields().startedAt, start);
        // The recorded end lies before the start: one day back, plus 65 s and the hour added in
        // the pause. Subtracting the two would give -82735 s, so the length has to be kept as a
        // field of its own.
        QCOMPARE(entry.fields().endedAt, start.addDays(-1).addSecs(65 + 3600));
        QCOMPARE(entry.fields().elapsed, 65s);
        QCOMPARE(entry.fields().paused, 20s);
        QCOMPARE(entry.practisedTime(), 45s);
        QCOMPARE(f.journal.totalText(), QStringLiteral("45 s"));
    }

    // The sound server lost in mid-session holds the session until the user resumes it: the
    // entry goes on, the time without sound counted as a pause, and ends as the session does.
    void aLostOutputIsAPauseNotTheEnd() {
        Fixture f;
        f.handler.startSession(config(1), std::nullopt);
        f.later(10s);
        // Unlike reportError in the endings test, which closes the entry as Error, this failure
        // leaves it open.
        f.player->reportOutputFailure(QStringLiteral("Audio output failed: gone"), {});
        QVERIFY(f.store->stored().first().isOpen());
        f.later(30s);
        f.handler.resumePlayback();
        // The music goes on from where it was lost: 10 s before and 35 s after make the full 45 s.
        // With the gong that is 52 s practised out of 82 s elapsed.
        f.finishSound(35s); // the music
        f.finishSound(7s);  // the gong
        const JournalEntry entry = f.store->stored().first();
        QCOMPARE(entry.fields().endKind, JournalEndKind::Completed);
        QCOMPARE(entry.fields().repetitionsCompleted, 1);
        QCOMPARE(entry.fields().paused, 30s);
        QCOMPARE(entry.practisedTime(), 52s);
    }

    // Two pauses add up, 30 s ended by a resume and 20 s ended by the stop. Of 65 s elapsed, 50 s
    // are paused and 10 + 5 = 15 s practised.
    void pausesAreLeftOutOfThePractisedTime() {
        Fixture f;
        f.handler.startSession(config(1), std::nullopt);
        f.later(10s);
        f.handler.pausePlayback();
        f.later(30s);
        f.handler.resumePlayback();
        // The pause is already in the store once playback resumes, without waiting for a sound or
        // the session to end.
        QCOMPARE(f.saved().paused, 30s);
        f.later(5s);
        f.handler.pausePlayback();
        f.later(20s);
        // Stopped while paused: the pause lasts until the stop.
        f.handler.stopPlayback();
        const JournalEntry entry = f.store->stored().first();
        QCOMPARE(entry.fields().paused, 50s);
        QCOMPARE(entry.practisedTime(), 15s);
    }

    // The last row names a recording that isn't supplied: the title falls back to the one for no
    // formula instead of showing the bare id. The catalogue row expects a title of two lines
    // joined into one.
    void titles_data() {
        QTest::addColumn<QString>("formulaId");
        QTest::addColumn<bool>("male");
        QTest::addColumn<bool>("withRecording");
        QTest::addColumn<QString>("title");
        QTest::newRow("none") << QString() << true << false << "Fără formulă";
        QTest::newRow("catalogue, two-line title")
            << "formula5" << false << false << "Comuniune cu Maha Shakti";
        QTest::newRow("recording") << "recording_1" << true << true << "Seara, cu \"pace\"";
        QTest::newRow("recording gone") << "recording_1" << true << false << "Fără formulă";
    }
    void titles() {
        QFETCH(QString, formulaId);
        QFETCH(bool, male);
        QFETCH(bool, withRecording);
        QFETCH(QString, title);
        std::optional<CustomRecording> recording;
        // The title is to come from the recording's name, quotation marks included; the path,
        // length and date are fillers that the comparison doesn't look at.
        if (withRecording)
            recording =
                CustomRecording(QStringLiteral("recording_1"), QStringLiteral("Seara, cu \"pace\""),
                                QStringLiteral("/x"), 12s, LocalDateTime::now());
        // An empty id in a row stands for no formula at all, so it becomes nullopt rather than an
        // id of no characters.
        const auto id = formulaId.isEmpty() ? std::nullopt : std::optional(formulaId);
        QCOMPARE(JournalNotifier::titleFor(config(1, id, male), recording), title);
    }

    // A process killed mid-session left its entry open: the next start ends it where it was last
    // known to run, and leaves finished entries alone.
    void entriesLeftOpenAreClosedAsInterrupted() {
        // One hour before the clock of this run. The closed entry must keep this time: ending it
        // at the present would count the hour in which nothing ran.
        const QDateTime lastSeen = start.addSecs(-3600);
        const JournalEntry finished =
            stored(QStringLiteral("done"), JournalEndKind::Completed, start.addSecs(-7200));
        Fixture f({stored(QStringLiteral("open"), JournalEndKind::Open, lastSeen), finished});

        QCOMPARE(f.journal.state().size(), 2);
        const JournalEntry::Fields closed = f.journal.state().first().fields();
        QCOMPARE(closed.endKind, JournalEndKind::Interrupted);
        QCOMPARE(closed.endedAt, lastSeen);
        QCOMPARE(f.store->stored().first().fields(), closed);
        QCOMPARE(f.store->stored().last(), finished);
        // One save for two entries shows that only the open one was rewritten.
        QCOMPARE(f.store->saves(), 1);
    }

    // Writes start failing after the journal has opened normally. The entry stays in the list for
    // this run although it isn't stored, and the failure goes both to the user's message and to
    // the log.
    void aFailedSaveIsLoggedAndShown() {
        Fixture f;
        f.store->setWritesFail(true);
        f.handler.startSession(config(1), std::nullopt);
        QCOMPARE(f.journal.state().size(), 1);
        QCOMPARE(f.journal.message(), QStringLiteral("Jurnalul nu a putut fi salvat."));
        QVERIFY(f.journal.messageIsError());
        QCOMPARE(f.log.from(QStringLiteral("JournalNotifier")).first().message,
                 QStringLiteral("Failed to persist journal entry"));
    }

    // What the journal screen says of a store it cannot use as it should; nothing while all is
    // well.
    void availabilityFollowsTheStore_data() {
        using Access = JournalStoreStatus::Access;
        QTest::addColumn<JournalStoreStatus>("status");
        QTest::addColumn<QString>("text");
        QTest::newRow("read and written") << JournalStoreStatus{} << QString();
        QTest::newRow("locked by another program")
            << JournalStoreStatus{.access = Access::Locked}
            << "Jurnalul este folosit de alt program. Sesiunile vor fi salvate după ce acesta îl "
               "eliberează.";
        QTest::newRow("on a full disk")
            << JournalStoreStatus{.access = Access::DiskFull}
            << "Jurnalul nu poate fi deschis: discul este plin. Sesiunile nu pot fi salvate acum.";
        QTest::newRow("cannot be opened")
            << JournalStoreStatus{.access = Access::Unavailable}
            << "Jurnalul nu poate fi deschis acum. Sesiunile nu pot fi salvate.";
        QTest::newRow("from a newer version")
            << JournalStoreStatus{.access = Access::ReadOnly}
            << "Jurnalul a fost scris de o versiune mai nouă a programului: poate fi citit, dar "
               "sesiunile noi nu se salvează în el.";
        // The store gives a full path, but the text shows only the file name.
        QTest::newRow("damaged, set aside")
            << JournalStoreStatus{.setAsidePath = "/data/journal.sqlite.corrupt-20261215-090000"}
            << "Jurnalul era deteriorat: a fost păstrat deoparte ca "
               "„journal.sqlite.corrupt-20261215-090000” și a fost început unul nou.";
        // With both a path and an access problem, the access text wins: whether sessions can be
        // saved now matters more than the file set aside.
        QTest::newRow("locked after a damaged one was set aside")
            << JournalStoreStatus{.access = Access::Locked,
                                  .setAsidePath = "/data/journal.sqlite.corrupt-20261215-090000"}
            << "Jurnalul este folosit de alt program. Sesiunile vor fi salvate după ce acesta îl "
               "eliberează.";
    }
    void availabilityFollowsTheStore() {
        QFETCH(JournalStoreStatus, status);
        QFETCH(QString, text);
        Fixture f;
        // The spy is attached after the journal is built, so it counts only what setStatus causes.
        // One signal is expected for each row, including the first, whose text is empty.
        QSignalSpy changes(&f.journal, &JournalNotifier::availabilityChanged);
        f.store->setStatus(status);
        QCOMPARE(changes.size(), 1);
        QCOMPARE(f.journal.availabilityText(), text);
        // Returning to the default status must clear the text, even after a damaged file was set
        // aside.
        f.store->setStatus({});
        QVERIFY(f.journal.availabilityText().isEmpty());
    }

    // A store that cannot be opened at the start (a full disk): what this run records is shown;
    // once the store can be used, the history is read and this run's entries are saved.
    void aJournalOpenedLateKeepsWhatThisRunRecorded() {
        const JournalEntry earlier =
            stored(QStringLiteral("earlier"), JournalEndKind::Completed, start.addDays(-1));
        // The failures are set in the prepare function because the journal reads its history while
        // it is constructed; set afterwards, they would come too late to hide the earlier entry.
        Fixture f({earlier}, [](FakeJournalStore& store) {
            store.setReadsFail(true);
            store.setWritesFail(true);
            store.setStatus({.access = JournalStoreStatus::Access::DiskFull});
        });
        QCOMPARE(f.journal.availabilityText(),
                 QStringLiteral("Jurnalul nu poate fi deschis: discul este plin. Sesiunile nu "
                                "pot fi salvate acum."));
        f.handler.startSession(config(1), std::nullopt);
        f.finishSound(45s); // music
        f.finishSound(7s);  // gong
        // Only this run's entry is listed, since the earlier one couldn't be read.
        QCOMPARE(f.journal.state().size(), 1);
        const JournalEntry thisRun = f.journal.state().first();
        QCOMPARE(thisRun.fields().endKind, JournalEndKind::Completed);
        // The availability text already says why nothing is saved.
        QVERIFY(f.journal.message().isEmpty());

        // Reads and writes are restored before the status changes, because the status change is
        // what makes the journal read the history and save what it holds. Announced first, it
        // would meet a store that still fails.
        f.store->setReadsFail(false);
        f.store->setWritesFail(false);
        f.store->setStatus({});
        // Newest first: this run's entry goes ahead of the history that was read after it, and the
        // store ends up with the same list in the same order.
        QCOMPARE(f.journal.state(), (QList<JournalEntry>{thisRun, earlier}));
        QCOMPARE(f.store->stored(), f.journal.state());
        QVERIFY(f.journal.availabilityText().isEmpty());
    }

    // A journal only this build's successor can write is shown and never written to.
    void aNewerVersionsJournalIsNotWritten() {
        // An entry left open would normally be closed and saved at the start. Here it must stay
        // open in the store, as even that repair would be a write.
        const JournalEntry leftOpen = stored(QStringLiteral("open"), JournalEndKind::Open, start);
        Fixture f({leftOpen}, [](FakeJournalStore& store) {
            store.setStatus({.access = JournalStoreStatus::Access::ReadOnly});
        });
        f.handler.startSession(config(1), std::nullopt);
        // The end of the music completes a repetition, which would save the entry in a writable
        // journal. The count below therefore covers opening, starting the session and its
        // progress.
        f.finishSound(45s);
        QCOMPARE(f.journal.state().size(), 2);
        QCOMPARE(f.store->saves(), 0);
        QCOMPARE(f.store->stored(), QList<JournalEntry>{leftOpen});
    }

    // The store is emptied first and the list follows only on success. Otherwise the screen would
    // show an empty journal whose entries return at the next start.
    void clearEmptiesTheJournalOnlyWhenTheStoreDoes() {
        Fixture f({stored(QStringLiteral("a"), JournalEndKind::Completed, start)});
        f.store->setWritesFail(true);
        f.journal.clear();
        QCOMPARE(f.journal.state().size(), 1);
        QCOMPARE(f.journal.message(), QStringLiteral("Jurnalul nu a putut fi șters."));

        f.store->setWritesFail(false);
        f.journal.clear();
        QVERIFY(f.journal.isEmpty());
        QVERIFY(f.store->stored().isEmpty());
        // The model behind the screen must be emptied along with the list, not only the list
        // itself.
        QCOMPARE(f.journal.sessions()->rowCount(), 0);
        QCOMPARE(f.journal.message(), QStringLiteral("Jurnalul a fost șters."));
        QVERIFY(!f.journal.messageIsError());
    }

    void exportWritesTheWholeJournal() {
        Fixture f({stored(QStringLiteral("a"), JournalEndKind::Completed, start)});
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("jurnal.csv"));
        f.journal.exportCsv(QUrl::fromLocalFile(path));
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        // Compared as raw bytes, as the file is opened without text translation, so encoding and
        // line endings count too.
        QCOMPARE(file.readAll(), journalCsv(f.journal.state(), zone));
        QCOMPARE(f.journal.message(), QStringLiteral("Jurnal exportat în jurnal.csv"));

        // A missing folder isn't created: the export fails, and its message replaces the one left
        // by the export that worked.
        f.journal.exportCsv(QUrl::fromLocalFile(dir.filePath(QStringLiteral("no/such/dir/j.csv"))));
        QVERIFY(f.journal.messageIsError());
        QVERIFY(f.journal.message().startsWith(QStringLiteral("Exportul nu a reușit: ")));
    }

    // A small export on a full disk fails only at the flush: it is reported, and an earlier
    // export of the same name stays whole.
    void exportOnAFullDiskKeepsTheEarlierFile() {
        Fixture f({stored(QStringLiteral("a"), JournalEndKind::Completed, start)});
        // Declared before the small filesystem, so the folder that holds the mount point outlives
        // it.
        QTemporaryDir scratch;
        const QString dir = scratch.filePath(QStringLiteral("exports"));
        SmallFilesystem fs(dir, QStringLiteral("256k"));
        // Mounting depends on what the system allows, so the test is skipped rather than failed
        // where that isn't possible.
        if (!fs.mounted())
            QSKIP("cannot mount a small filesystem here");
        const QString path = dir + QStringLiteral("/jurnal.csv");
        f.journal.exportCsv(QUrl::fromLocalFile(path));
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray before = file.readAll();
        // Closed so that the same object can open the path again later. A handle kept open could
        // go on reading the old contents even if the file at that path had been replaced.
        file.close();
        // Without this, an empty first export would match a file truncated by the failed one, and
        // the last comparison would prove nothing.
        QVERIFY(!before.isEmpty());

        QVERIFY(fs.fill());
        f.journal.exportCsv(QUrl::fromLocalFile(path));
        QVERIFY(f.journal.messageIsError());
        QVERIFY(f.journal.message().startsWith(QStringLiteral("Exportul nu a reușit: ")));
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), before);
    }
};

// Runs the tests with a QCoreApplication, so no display is needed. The moc file is included below
// because the Q_OBJECT class is declared in this source file and not in a header.
QTEST_GUILESS_MAIN(TestJournalNotifier)
#include "tst_journal_notifier.moc"
