/*
 * Builds the Romanian texts, screen-reader labels and choice lists of the session screens. Two
 * time formats carry most of it: clockDuration() serves the running progress and
 * completionDuration() the finished session, and the longer sentences are put together from them.
 * The methods change no state, so they can be called in any order.
 */
#include "session_formatting.h"

#include "constants/duration_preset.h"
#include "models/duration_text.h"

#include <QVariantMap>

#include <algorithm>
#include <chrono>

namespace {

// Serves both as the offered list and as the test in isQuickRepetition(), so an edit here also
// changes which counts are labelled as custom.
const QList<int> quickValues{1, 2, 3, 5, 7, 9, 21, 49};

// Pads to a width of 2 in base 10: 5 becomes "05", while a longer number is not cut.
QString twoDigits(qint64 value) {
    return QStringLiteral("%1").arg(value, 2, 10, QLatin1Char('0'));
}

} // namespace

SessionFormatting::SessionFormatting(QObject* parent)
    : QObject(parent) {}

QString SessionFormatting::completionDuration(qint64 ms) const {
    // Milliseconds are cut off, not rounded: 59 999 ms still reads "59s". 90 500 ms gives 90 s,
    // split into 1 and 30, so "1:30"; 180 000 ms leaves no rest and reads "3 min".
    const qint64 seconds = ms / 1000;
    if (seconds < 60)
        return QString::number(seconds) + QLatin1Char('s');
    const qint64 minutes = seconds / 60;
    const qint64 rest = seconds % 60;
    if (rest == 0)
        return QString::number(minutes) + QStringLiteral(" min");
    return QString::number(minutes) + QLatin1Char(':') + twoDigits(rest);
}

// Minutes are not split into hours: 65 000 ms gives "1:05" and 3 600 000 ms gives "60:00".
QString SessionFormatting::clockDuration(qint64 ms) const {
    const qint64 seconds = ms / 1000;
    return QString::number(seconds / 60) + QLatin1Char(':') + twoDigits(seconds % 60);
}

QString SessionFormatting::summaryText(int totalCycles, qint64 totalDurationMs) const {
    // The count fills %1 first; the two strings then go in with a single call, so text inserted
    // for %2 is not searched for further place markers.
    return QStringLiteral("%1 %2 × %3")
        .arg(totalCycles)
        .arg(repetitionWord(totalCycles), completionDuration(totalDurationMs));
}

QString SessionFormatting::completionLabel(int totalCycles, qint64 totalDurationMs) const {
    // The participle has to agree in number with the noun from repetitionWord(): singular for
    // exactly one, plural otherwise.
    const QString done =
        totalCycles == 1 ? QStringLiteral("finalizată") : QStringLiteral("finalizate");
    return QStringLiteral("Sesiune completă. %1 %2 de %3 %4.")
        .arg(totalCycles)
        .arg(repetitionWord(totalCycles), completionDuration(totalDurationMs), done);
}

// The bar moves in whole seconds, with the time beside it: one frame a second instead of one for
// every pixel it grows, which without a GPU costs a redraw of the whole window each.
double SessionFormatting::progressFraction(qint64 positionMs, qint64 totalMs) const {
    // Guards the division below against a zero total and also covers a negative one.
    if (totalMs <= 0)
        return 0.0;
    // 2 700 of 10 000 ms is shown as 2 000, a fraction of 0.2. At the end the exact total is used,
    // since with 10 500 ms whole seconds would stop at 10 000 and the bar would never fill.
    const qint64 shownMs = positionMs >= totalMs ? totalMs : positionMs / 1000 * 1000;
    // The lower bound matters for a negative position, which would otherwise give a negative
    // fraction.
    return std::clamp(static_cast<double>(shownMs) / static_cast<double>(totalMs), 0.0, 1.0);
}

// Unlike the bar, the text does not cap the position at the total.
QString SessionFormatting::progressText(qint64 positionMs, qint64 totalMs) const {
    return clockDuration(positionMs) + QStringLiteral(" / ") + clockDuration(totalMs);
}

QString SessionFormatting::progressLabel(qint64 positionMs, qint64 totalMs) const {
    return QStringLiteral("Timp scurs: %1. Timp total: %2.")
        .arg(clockDuration(positionMs), clockDuration(totalMs));
}

QString SessionFormatting::cycleCounterText(int currentCycle, int totalCycles) const {
    return QStringLiteral("%1 / %2").arg(currentCycle).arg(totalCycles);
}

QString SessionFormatting::cycleCounterLabel(int currentCycle, int totalCycles) const {
    return QStringLiteral("Repetarea curentă %1 din %2").arg(currentCycle).arg(totalCycles);
}

QString SessionFormatting::repetitionsValue(qint64 repetitions) const {
    return QString::number(repetitions) + QStringLiteral("×");
}

QString SessionFormatting::valueSelectorLabel(const QString& label, const QString& value) const {
    return label + QStringLiteral(": ") + value + QStringLiteral(". Apasă pentru a schimba.");
}

int SessionFormatting::valueFontSize(const QString& value) const {
    // The size counts UTF-16 units: "49×" has 3 and is drawn at 36, and from 6 units on the size
    // is 24.
    return value.size() < 6 ? 36 : 24;
}

QString SessionFormatting::cycleDurationLabel(qint64 cycleDurationMs) const {
    const auto preset = findDurationPreset(std::chrono::milliseconds(cycleDurationMs));
    if (preset)
        return preset->label();
    // The result is used without a check, so the presets must keep a 60-second entry.
    return findDurationPreset(std::chrono::seconds(60))->label();
}

QString SessionFormatting::timeDisplayLabel(qint64 cycleDurationMs) const {
    return QStringLiteral("Durata curentă: ") + cycleDurationLabel(cycleDurationMs) +
           QStringLiteral(". Apasă pentru a schimba.");
}

QString SessionFormatting::toggleLabel(const QString& label, bool value) const {
    return label + QStringLiteral(": ") +
           (value ? QStringLiteral("activat") : QStringLiteral("dezactivat")) +
           QStringLiteral(". Apasă pentru a comuta.");
}

QString SessionFormatting::screenLockLabel(bool keepScreenOn) const {
    return QStringLiteral("Menține ecranul activ: ") +
           (keepScreenOn ? QStringLiteral("activat") : QStringLiteral("dezactivat"));
}

QString SessionFormatting::chipLabel(const QString& label, bool selected) const {
    return selected ? label + QStringLiteral(", selectat") : label;
}

bool SessionFormatting::isQuickRepetition(qint64 value) const {
    // The int entries are widened for the comparison, so a large 64-bit value cannot wrap round to
    // a quick one.
    return std::find(quickValues.begin(), quickValues.end(), value) != quickValues.end();
}

QString SessionFormatting::customRepetitionsLabel(qint64 currentValue) const {
    // 7 is a quick value and gives the plain label; 12 is not, so the label names it as the
    // selected count.
    if (isQuickRepetition(currentValue))
        return QStringLiteral("Personalizat");
    return QStringLiteral("Personalizat, selectat: ") + QString::number(currentValue);
}

QString SessionFormatting::repetitionsWheelLabel(qint64 currentValue) const {
    return QStringLiteral("Selector de repetări, valoare curentă: ") +
           QString::number(currentValue);
}

QList<int> SessionFormatting::repetitionQuickValues() const {
    return quickValues;
}

QVariantList SessionFormatting::durationChoices() const {
    QVariantList choices;
    for (const DurationPreset& preset : durationPresets()) {
        // The length is given in milliseconds, the unit cycleDurationLabel() takes, so a choice of
        // 90 s travels as 90 000.
        choices.append(QVariantMap{
            {QStringLiteral("label"), preset.label()},
            {QStringLiteral("durationMs"),
             QVariant::fromValue<qint64>(
                 std::chrono::duration_cast<std::chrono::milliseconds>(preset.duration()).count())},
        });
    }
    return choices;
}
