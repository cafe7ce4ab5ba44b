/*
 * Checks how a session configuration is loaded from and saved to a key-value store, using a fake
 * store that records writes and can fail on a chosen key. Loading replaces a missing or wrongly
 * typed value with its default but does not judge a well-typed one, so odd numbers come through
 * unchanged. Saving is a task that awaitTask() runs to its end before the store is examined. It
 * reaches the store as a single write covering the eight keys in a fixed order, and a failure must
 * leave the old values untouched.
 */
#include "await_task.h"
#include "fake_preferences_store.h"
#include "session_config_printer.h"

#include "platform/platform_error.h"
#include "services/preferences_service.h"

#include <QTest>

#include <chrono>
#include <limits>

using namespace std::chrono_literals;

namespace {

// The order in which a save hands over its keys. The failure test also uses the position in this
// list as its step number, so a new key gets its own failing row.
const QStringList saveOrder = {
    "cycle_duration_seconds",       "repetitions",         "formula_id", "bell_enabled",
    "thanksgiving_formula_enabled", "silent_mode_enabled", "is_male",    "keep_screen_on"};

// The men's variant is the opposite of the other switches, so a save that mixes it up with one of
// them shows. With flags set, each boolean differs from its counterpart in oldValues().
SessionConfig config(std::chrono::microseconds cycle, qint64 repetitions,
                     std::optional<QString> formulaId, bool flags) {
    return SessionConfig(cycle, repetitions, std::move(formulaId), flags, flags, flags, !flags,
                         flags);
}

// Every key of the store with a value no save below writes.
QVariantMap oldValues() {
    return {{"cycle_duration_seconds", 120},
            {"repetitions", 7},
            {"formula_id", "formula3"},
            {"bell_enabled", false},
            {"thanksgiving_formula_enabled", false},
            {"silent_mode_enabled", false},
            {"is_male", true},
            {"keep_screen_on", false}};
}

} // namespace

class TstPreferencesService : public QObject {
    Q_OBJECT
private slots:
    void loadsStoredValuesOrDefaults_data() {
        QTest::addColumn<QVariantMap>("stored");
        QTest::addColumn<SessionConfig>("expected");

        // What an empty store gives: 60 s, one repetition, no formula, the men's variant, and the
        // other switches off.
        const SessionConfig defaults(60s, 1, std::nullopt, false, false, false, true, false);
        QTest::newRow("empty store") << QVariantMap() << defaults;
        QTest::newRow("every key")
            << QVariantMap{{"cycle_duration_seconds", 180},
                           {"repetitions", 49},
                           {"formula_id", "recording_1700000000000"},
                           {"bell_enabled", true},
                           {"thanksgiving_formula_enabled", true},
                           {"silent_mode_enabled", true},
                           {"is_male", false},
                           {"keep_screen_on", true}}
            << SessionConfig(180s, 49, "recording_1700000000000", true, true, true, false, true);
        QTest::newRow("75 s is loaded unvalidated") << QVariantMap{{"cycle_duration_seconds", 75}}
                                                    << defaults.copyWith({.cycleDuration = 75s});
        // A stored zero is kept and is not mistaken for a missing value.
        QTest::newRow("0 repetitions is loaded unvalidated")
            << QVariantMap{{"repetitions", 0}} << defaults.copyWith({.repetitions = 0});
        QTest::newRow("negative repetitions")
            << QVariantMap{{"repetitions", -3}} << defaults.copyWith({.repetitions = -3});
        // Text is not converted, although QVariant could turn "5" into a number.
        QTest::newRow("text under repetitions") << QVariantMap{{"repetitions", "5"}} << defaults;
        // Likewise true must not be read as a cycle of 1 s.
        QTest::newRow("boolean under cycle length")
            << QVariantMap{{"cycle_duration_seconds", true}} << defaults;
        // The configuration holds microseconds, so the largest 64-bit number of seconds would
        // overflow when multiplied by a million; the default is taken instead.
        QTest::newRow("cycle length beyond a time span")
            << QVariantMap{{"cycle_duration_seconds", std::numeric_limits<qint64>::max()}}
            << defaults;
        QTest::newRow("wrong-typed booleans") << QVariantMap{{"bell_enabled", "true"},
                                                             {"thanksgiving_formula_enabled", 1},
                                                             {"silent_mode_enabled", "yes"},
                                                             {"is_male", 0},
                                                             {"keep_screen_on", "true"}}
                                              << defaults;
        QTest::newRow("integer under formula_id") << QVariantMap{{"formula_id", 3}} << defaults;
        // Empty text is still text, so the formula is present but empty, which is not the same as
        // no formula.
        QTest::newRow("empty text under formula_id")
            << QVariantMap{{"formula_id", ""}} << defaults.copyWith({.formulaId = QString()});
    }

    void loadsStoredValuesOrDefaults() {
        QFETCH(QVariantMap, stored);
        QFETCH(SessionConfig, expected);
        FakePreferencesStore store(stored);
        PreferencesService service(store);
        QCOMPARE(service.loadConfig(), expected);
        // Loading must not write the defaults back into the store.
        QCOMPARE(store.writeAttempts(), 0);
    }

    void loadReadsTheStoreEveryTime() {
        FakePreferencesStore store;
        PreferencesService service(store);
        QCOMPARE(service.loadConfig().repetitions(), 1);
        // Changes the store behind the service's back: a value cached by the first load would
        // still read 1.
        store.setValue("repetitions", 12);
        QCOMPARE(service.loadConfig().repetitions(), 12);
    }

    void savesEveryKeyInOrder() {
        FakePreferencesStore store(oldValues());
        PreferencesService service(store);
        // The cycle is cut to whole seconds, not rounded: 90.999999 s is stored as 90.
        awaitTask(service.saveConfig(config(90'999'999us, 21, "formula6", true)));

        // The eight keys count as one attempt, so they go to the store together and not one by
        // one.
        QCOMPARE(store.writeAttempts(), 1);
        QCOMPARE(store.writtenKeys(), saveOrder);
        // Comparing the whole map also catches a stray extra key.
        QCOMPARE(store.values(), (QVariantMap{{"cycle_duration_seconds", qint64(90)},
                                              {"repetitions", qint64(21)},
                                              {"formula_id", "formula6"},
                                              {"bell_enabled", true},
                                              {"thanksgiving_formula_enabled", true},
                                              {"silent_mode_enabled", true},
                                              {"is_male", false},
                                              {"keep_screen_on", true}}));
    }

    void savingWithoutFormulaRemovesTheKey() {
        FakePreferencesStore store(oldValues());
        PreferencesService service(store);
        awaitTask(service.saveConfig(config(60s, 1, std::nullopt, false)));

        // The formula's key keeps its place in the order even though it is removed, not set.
        QCOMPARE(store.writtenKeys(), saveOrder);
        QVERIFY(!store.values().contains("formula_id"));
        // The old "formula3" must not come back on the next load.
        QCOMPARE(service.loadConfig().formulaId(), std::nullopt);
    }

    void saveThenLoadRoundTrips_data() {
        QTest::addColumn<SessionConfig>("saved");
        QTest::newRow("defaults") << SessionConfig();
        QTest::newRow("recording, every switch on")
            << config(45s, 49, "recording_1700000000000", true);
        QTest::newRow("catalogue formula, women's variant") << config(180s, 1, "formula8", false);
        // Neither saving nor loading corrects such values. The cycle is a whole number of seconds,
        // so the cut made when saving loses nothing.
        QTest::newRow("out of range values") << config(61s, 0, std::nullopt, true);
    }

    void saveThenLoadRoundTrips() {
        QFETCH(SessionConfig, saved);
        // Starting from other values shows that the loaded configuration comes from this save,
        // including the missing formula, which has to clear the old one.
        FakePreferencesStore store(oldValues());
        PreferencesService service(store);
        awaitTask(service.saveConfig(saved));
        QCOMPARE(service.loadConfig(), saved);
    }

    // One row for each key, so the failure strikes at every position of the save, first and last
    // included.
    void failedWriteKeepsEveryKey_data() {
        QTest::addColumn<int>("failingStep");
        for (int step = 0; step < saveOrder.size(); ++step)
            QTest::newRow(qPrintable(saveOrder[step])) << step;
    }

    void failedWriteKeepsEveryKey() {
        QFETCH(int, failingStep);
        const QString failingKey = saveOrder[failingStep];
        FakePreferencesStore store(oldValues());
        store.setFailingKey(failingKey);
        PreferencesService service(store);

        try {
            awaitTask(service.saveConfig(config(45s, 3, "formula1", true)));
            // Reached when the save did not throw, meaning that the failure was swallowed on its
            // way through the task.
            QFAIL("the failed write did not reach the caller");
        } catch (const PlatformError& error) {
            // The error has to name the key that could not be written.
            QVERIFY2(error.text().contains(failingKey), qPrintable(error.text()));
        }

        QCOMPARE(store.writeAttempts(), 1);
        // Keys that come before the failing one must be unchanged too: when "keep_screen_on", the
        // last, fails, the seven ahead of it still hold their old values.
        QCOMPARE(store.values(), oldValues());
    }
};

QTEST_GUILESS_MAIN(TstPreferencesService)
#include "tst_preferences_service.moc"
