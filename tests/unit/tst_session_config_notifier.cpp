/*
 * Exercises SessionConfigNotifier over a fake preferences store and a fake wake lock. The notifier
 * reads the stored settings while it is being built, so a test must seed the store through the
 * Fixture's constructor. After that a test calls an update or a toggle and compares three things:
 * the state, the number of stateChanged signals and the number of write attempts on the store.
 * Logged messages are counted too, and for those the LogCapture has to exist before the step that
 * logs.
 */
#include "fake_preferences_store.h"
#include "fake_wake_lock.h"
#include "log_capture.h"
#include "session_config_printer.h"

#include "models/session_length.h"
#include "providers/session_config_notifier.h"
#include "services/preferences_service.h"

#include <QSignalSpy>
#include <QTest>

#include <chrono>
#include <functional>
#include <limits>

using namespace std::chrono_literals;

namespace {

// A notifier over a fake store, built the way the provider builds it.
struct Fixture {
    // Without an argument the store is empty and the notifier starts from the defaults.
    explicit Fixture(QVariantMap stored = {})
        : store(std::move(stored))
        , service(store)
        , wakeLock(std::make_shared<FakeWakeLock>())
        , notifier(service, wakeLock)
        , changes(&notifier, &SessionConfigNotifier::stateChanged) {}

    // Members are built in the order they are declared, and the initialisers rely on it: service
    // refers to store, notifier to service and wakeLock, and changes to notifier. Moving one up
    // would hand out a member that is not built yet.
    FakePreferencesStore store;
    PreferencesService service;
    // Shared with the notifier, so a test can read the request counters of the same object the
    // notifier calls.
    std::shared_ptr<FakeWakeLock> wakeLock;
    SessionConfigNotifier notifier;
    // Attached once the notifier is complete, so signals from its construction are not counted.
    QSignalSpy changes;
};

using Operation = std::function<void(SessionConfigNotifier&)>;

} // namespace

// Lets QTest keep an Operation in a data column and QFETCH take it out again. The macro belongs at
// global scope, hence its place after the namespace.
Q_DECLARE_METATYPE(Operation)

class TstSessionConfigNotifier : public QObject {
    Q_OBJECT
private slots:
    void startsFromTheStore() {
        Fixture f(
            {{"cycle_duration_seconds", 120}, {"repetitions", 7}, {"formula_id", "formula4"}});
        // Built from the defaults with three fields changed, so the comparison also proves that
        // settings absent from the store keep their default.
        QCOMPARE(f.notifier.state(),
                 SessionConfig().copyWith(
                     {.cycleDuration = 120s, .repetitions = 7, .formulaId = "formula4"}));
        // Loading is read-only: it neither writes the values back nor asks for the wake lock when
        // keep_screen_on is not stored.
        QCOMPARE(f.store.writeAttempts(), 0);
        QCOMPARE(f.wakeLock->enableRequests(), 0);
    }

    // What the store holds beyond the settings' bounds is brought within them as it is read, so
    // the tiles show what a session would play, and the start starts.
    void storedValuesAreBroughtWithinBounds_data() {
        QTest::addColumn<QVariantMap>("stored");
        QTest::addColumn<SessionConfig>("expected");
        // True when reading had to correct the value, which is expected to log exactly one
        // message.
        QTest::addColumn<bool>("adjusted");
        const SessionConfig defaults;
        const auto with = [&defaults](SessionConfig::Changes changes) {
            return defaults.copyWith(changes);
        };
        QTest::newRow("0 repetitions")
            << QVariantMap{{"repetitions", 0}} << with({.repetitions = 1}) << true;
        QTest::newRow("-1 repetitions")
            << QVariantMap{{"repetitions", -1}} << with({.repetitions = 1}) << true;
        QTest::newRow("50 repetitions")
            << QVariantMap{{"repetitions", 50}} << with({.repetitions = 49}) << true;
        // The limit has to be applied to the full 64-bit value. Narrowed to 32 bits first, this
        // number would become -1 and end at 1 repetition instead of 49.
        QTest::newRow("the largest integer")
            << QVariantMap{{"repetitions", std::numeric_limits<qint64>::max()}}
            << with({.repetitions = 49}) << true;
        QTest::newRow("the smallest integer")
            << QVariantMap{{"repetitions", std::numeric_limits<qint64>::min()}}
            << with({.repetitions = 1}) << true;
        QTest::newRow("a cycle of 44 s")
            << QVariantMap{{"cycle_duration_seconds", 44}} << with({.cycleDuration = 45s}) << true;
        // 100 s lies between the choices 90 s and 120 s and goes to the nearer one, 10 s away
        // against 20 s.
        QTest::newRow("a cycle of 100 s")
            << QVariantMap{{"cycle_duration_seconds", 100}} << with({.cycleDuration = 90s}) << true;
        QTest::newRow("a cycle of a year") << QVariantMap{{"cycle_duration_seconds", 31'536'000}}
                                           << with({.cycleDuration = 180s}) << true;
        // In microseconds this is -9 × 10^18, still inside the 64-bit limit of about -9.22 ×
        // 10^18, so the result is the shortest cycle and not a wrapped number.
        QTest::newRow("a negative cycle")
            << QVariantMap{{"cycle_duration_seconds", -9'000'000'000'000LL}}
            << with({.cycleDuration = 45s}) << true;
        // An unknown id is dropped, which leaves no formula selected; the other settings are
        // untouched.
        QTest::newRow("an unknown formula")
            << QVariantMap{{"formula_id", "formula99"}} << defaults << true;
        // Whether a recording still exists is for the play tap to find out.
        QTest::newRow("a recording id")
            << QVariantMap{{"formula_id", "recording_7"}}
            << with({.formulaId = QStringLiteral("recording_7")}) << false;
        // The upper limits themselves are valid: 49 repetitions and 180 s pass unchanged and log
        // nothing.
        QTest::newRow("all within bounds") << QVariantMap{{"repetitions", 49},
                                                          {"cycle_duration_seconds", 180},
                                                          {"formula_id", "formula8"}}
                                           << with({.cycleDuration = 180s,
                                                    .repetitions = 49,
                                                    .formulaId = QStringLiteral("formula8")})
                                           << false;
    }
    void storedValuesAreBroughtWithinBounds() {
        QFETCH(QVariantMap, stored);
        QFETCH(SessionConfig, expected);
        QFETCH(bool, adjusted);
        // Must come before the Fixture, because values are corrected, and the message logged,
        // inside its constructor.
        LogCapture log;
        Fixture f(stored);
        QCOMPARE(f.notifier.state(), expected);
        QCOMPARE(log.messages().size(), adjusted ? 1 : 0);
        // What is shown is what is stored at the next change, not before.
        QCOMPARE(f.store.writeAttempts(), 0);
        // No recording is passed, so the row with recording_7 also has to give a positive length,
        // from its music alone.
        QVERIFY(SessionLength::total(f.notifier.state(), std::nullopt) > 0s);
    }

    void storedKeepScreenOnTakesTheWakeLock() {
        Fixture f({{"keep_screen_on", true}});
        // The request comes from construction itself, with no toggle, and loading the flag does
        // not save it again.
        QCOMPARE(f.wakeLock->enableRequests(), 1);
        QVERIFY(f.wakeLock->enabled());
        QCOMPARE(f.store.writeAttempts(), 0);
    }

    // Each accepted operation replaces the state once, also when the value is unchanged, and
    // saves the new record; a rejected one changes nothing and writes nothing.
    void operations_data() {
        QTest::addColumn<SessionConfig>("initial");
        QTest::addColumn<Operation>("operation");
        QTest::addColumn<bool>("accepted");
        QTest::addColumn<SessionConfig>("expected");

        // Rows start from the defaults, with a 60 s cycle and no formula, unless the field under
        // test needs another value for its change to show.
        const SessionConfig base;
        auto with = [&](const SessionConfig::Changes& c) { return base.copyWith(c); };
        auto row = [](const char* name) -> QTestData& { return QTest::newRow(name); };

        row("duration 90 s") << base << Operation([](auto& n) { n.updateDuration(90s); }) << true
                             << with({.cycleDuration = 90s});
        // The plain integer counts seconds, so 90 gives the same state as the 90s duration in the
        // row before.
        row("duration 90 s from QML") << base << Operation([](auto& n) { n.updateDuration(90); })
                                      << true << with({.cycleDuration = 90s});
        // A stored duration outside the choices is moved to one of them, but an update with such a
        // duration is refused: 75 s leaves the cycle at 60 s.
        row("duration 75 s") << base << Operation([](auto& n) { n.updateDuration(75s); }) << false
                             << base;
        // Cut to whole seconds this would pass as 90 s. The refusal shows that the comparison uses
        // the full precision.
        row("duration 90 s and 1 µs")
            << base << Operation([](auto& n) { n.updateDuration(90s + 1us); }) << false << base;
        row("duration 0") << base << Operation([](auto& n) { n.updateDuration(0); }) << false
                          << base;
        // 60 s is already the default. Setting it again still counts as one signal and one save.
        row("current duration again")
            << base << Operation([](auto& n) { n.updateDuration(60s); }) << true << base;
        row("repetitions 21") << base << Operation([](auto& n) { n.updateRepetitions(21); }) << true
                              << with({.repetitions = 21});
        // Repetitions are limited, not refused: 0 becomes 1 and the change is accepted. Starting
        // from 5 makes the move visible.
        row("repetitions 0") << with({.repetitions = 5})
                             << Operation([](auto& n) { n.updateRepetitions(0); }) << true
                             << with({.repetitions = 1});
        row("repetitions negative") << with({.repetitions = 5}) << Operation([](auto& n) {
            n.updateRepetitions(std::numeric_limits<qint64>::min());
        }) << true << with({.repetitions = 1});
        row("repetitions 50") << base << Operation([](auto& n) { n.updateRepetitions(50); }) << true
                              << with({.repetitions = 49});
        row("catalogue formula") << base
                                 << Operation([](auto& n) { n.updateFormula(QString("formula6")); })
                                 << true << with({.formulaId = "formula6"});
        row("unknown recording id")
            << base << Operation([](auto& n) { n.updateFormula(QString("recording_1")); }) << true
            << with({.formulaId = "recording_1"});
        // The prefix alone is enough to be accepted as a recording id; nothing has to follow it.
        // The prefix is case-sensitive, as the capitalised row shows.
        row("bare recording prefix")
            << base << Operation([](auto& n) { n.updateFormula(QString("recording_")); }) << true
            << with({.formulaId = "recording_"});
        // The id is neither in the catalogue nor a recording, so the earlier formula2 must
        // survive. Starting from no formula would not tell a refusal from a clear.
        row("unknown catalogue id") << with({.formulaId = "formula2"}) << Operation([](auto& n) {
            n.updateFormula(QString("formula9"));
        }) << false << with({.formulaId = "formula2"});
        row("capitalised recording id")
            << base << Operation([](auto& n) { n.updateFormula(QString("Recording_1")); }) << false
            << base;
        // An optional that holds an empty text is a value, and not a valid id, so it is refused.
        // Clearing from C++ takes std::nullopt.
        row("empty text from C++ is not a clear")
            << with({.formulaId = "formula2"})
            << Operation([](auto& n) { n.updateFormula(std::optional<QString>(QString())); })
            << false << with({.formulaId = "formula2"});
        row("clear formula") << with({.formulaId = "formula2"})
                             << Operation([](auto& n) { n.updateFormula(std::nullopt); }) << true
                             << base;
        // The overload that takes a plain QString reads an empty text as a clear, the opposite of
        // the optional holding one.
        row("clear formula from QML")
            << with({.formulaId = "recording_5"})
            << Operation([](auto& n) { n.updateFormula(QString()); }) << true << base;
        row("clear without formula")
            << base << Operation([](auto& n) { n.updateFormula(std::nullopt); }) << true << base;
        row("gender keeps the formula") << with({.formulaId = "formula6", .isMale = false})
                                        << Operation([](auto& n) { n.toggleGender(); }) << true
                                        << with({.formulaId = "formula6", .isMale = true});
        row("bell") << base << Operation([](auto& n) { n.toggleBell(); }) << true
                    << with({.bellEnabled = true});
        row("thanksgiving") << base << Operation([](auto& n) { n.toggleThanksgivingFormula(); })
                            << true << with({.thanksgivingFormulaEnabled = true});
        row("silent mode") << with({.silentModeEnabled = true})
                           << Operation([](auto& n) { n.toggleSilentMode(); }) << true << base;
    }

    void operations() {
        QFETCH(SessionConfig, initial);
        QFETCH(Operation, operation);
        QFETCH(bool, accepted);
        QFETCH(SessionConfig, expected);

        FakePreferencesStore seed;
        // Saving through the real service turns the initial record into the stored keys. Those
        // values then seed a fresh store, so the seeding write is not in the attempts counted
        // below.
        PreferencesService(seed).saveConfig(initial);
        Fixture f(seed.values());
        // Guards the row itself: if the initial record did not survive saving and loading, the
        // checks below would prove nothing.
        QCOMPARE(f.notifier.state(), initial);

        operation(f.notifier);
        QCOMPARE(f.notifier.state(), expected);
        QCOMPARE(f.changes.size(), accepted ? 1 : 0);
        QCOMPARE(f.store.writeAttempts(), accepted ? 1 : 0);
        // Read back through a second service, so this checks what was stored and not what the
        // notifier remembers. For a refused operation the store still holds the initial record.
        QCOMPARE(PreferencesService(f.store).loadConfig(), expected);
    }

    void toggleGenderTwiceReturns() {
        Fixture f({{"formula_id", "recording_9"}});
        const SessionConfig first = f.notifier.state();
        f.notifier.toggleGender();
        QCOMPARE(f.notifier.state().isMale(), !first.isMale());
        f.notifier.toggleGender();
        QCOMPARE(f.notifier.state(), first);
        QCOMPARE(f.changes.size(), 2);
    }

    void keepScreenOnHoldsThenReleasesTheWakeLock() {
        Fixture f;
        // The request goes out before the new state is published.
        QList<bool> stateAtRequest;
        // The slot runs directly inside the emission, so it records the wake lock as it stood when
        // the signal went out.
        connect(&f.notifier, &SessionConfigNotifier::stateChanged, this,
                [&] { stateAtRequest << f.wakeLock->enabled(); });

        f.notifier.toggleKeepScreenOn();
        QVERIFY(f.notifier.state().keepScreenOn());
        QCOMPARE(f.wakeLock->enableRequests(), 1);
        QCOMPARE(f.store.value("keep_screen_on"), true);

        f.notifier.toggleKeepScreenOn();
        QVERIFY(!f.notifier.state().keepScreenOn());
        QCOMPARE(f.wakeLock->disableRequests(), 1);
        QVERIFY(!f.wakeLock->enabled());
        QCOMPARE(f.store.value("keep_screen_on"), false);
        // With the request made after the signal, the list would be the reverse: false on the
        // first toggle, true on the second.
        QCOMPARE(stateAtRequest, (QList<bool>{true, false}));
    }

    void deletingTheSelectedRecordingClearsIt() {
        Fixture f({{"formula_id", "recording_1"}});
        // The library's rule: clear only when the deleted id is the selected one.
        auto deleteRecording = [&](const QString& id) {
            if (f.notifier.state().formulaId() == id)
                f.notifier.updateFormula(std::nullopt);
        };
        deleteRecording("recording_2");
        QCOMPARE(f.notifier.state().formulaId(), "recording_1");
        deleteRecording("recording_1");
        QCOMPARE(f.notifier.state().formulaId(), std::nullopt);
        // Clearing removes the key from the store; it does not leave an empty value behind.
        QVERIFY(!f.store.values().contains("formula_id"));
    }

    void failedSaveKeepsTheStateAndLogsOnce() {
        Fixture f({{"repetitions", 3}});
        // Set after construction, so loading 3 repetitions works and just the later write of this
        // key fails.
        f.store.setFailingKey("repetitions");
        LogCapture log;

        f.notifier.updateRepetitions(8);
        QCOMPARE(f.notifier.state().repetitions(), 8);
        QCOMPARE(f.changes.size(), 1);
        // State and store now differ: 8 is in use while the store keeps 3. The failed write still
        // counts as one attempt.
        QCOMPARE(f.store.value("repetitions"), 3);
        QCOMPARE(f.store.writeAttempts(), 1);

        const QList<LogEntry> entries = log.from("SessionConfigNotifier");
        QCOMPARE(entries.size(), 1);
        QCOMPARE(entries[0].message, "Failed to persist session config");
        QVERIFY(entries[0].error.has_value());
        QVERIFY2(entries[0].error->contains("repetitions"), qPrintable(*entries[0].error));
        // Counts entries from all sources, so the same failure must not be logged a second time by
        // another class.
        QCOMPARE(log.entries().size(), 1);
    }

    void everyChangeIsSavedWhole() {
        Fixture f;
        f.notifier.toggleBell();
        f.notifier.updateRepetitions(4);
        QCOMPARE(f.store.writeAttempts(), 2);
        // The second save must carry the bell from the first change along with the new
        // repetitions, with all other fields at their defaults.
        QCOMPARE(PreferencesService(f.store).loadConfig(),
                 SessionConfig().copyWith({.repetitions = 4, .bellEnabled = true}));
    }
};

QTEST_GUILESS_MAIN(TstSessionConfigNotifier)
#include "tst_session_config_notifier.moc"
