#pragma once

#include <QList>
#include <QObject>
#include <QString>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

// Texts and numbers the session screens show, kept out of QML so they can be tested. Time spans
// arrive as milliseconds.
class SessionFormatting : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(QList<int> repetitionQuickValues READ repetitionQuickValues CONSTANT)
    // The cycle-length presets in picker order, each as {label, durationMs}.
    Q_PROPERTY(QVariantList durationChoices READ durationChoices CONSTANT)
public:
    explicit SessionFormatting(QObject* parent = nullptr);

    // Cycle length in the completion view: "45s", "3 min", "1:30".
    Q_INVOKABLE QString completionDuration(qint64 ms) const;
    // Running clock of the progress display: minutes (unpadded), ":", two-digit seconds.
    Q_INVOKABLE QString clockDuration(qint64 ms) const;

    // "7 repetări × 1:30".
    Q_INVOKABLE QString summaryText(int totalCycles, qint64 totalDurationMs) const;
    // What a screen reader says for the whole completion view.
    Q_INVOKABLE QString completionLabel(int totalCycles, qint64 totalDurationMs) const;

    // Asked by PlaybackDisplay, once the shown second or cycle changes.
    // Share of the bar to fill at the whole seconds the time shows: 0 for an empty total, never
    // outside 0..1.
    double progressFraction(qint64 positionMs, qint64 totalMs) const;
    QString progressText(qint64 positionMs, qint64 totalMs) const;
    QString progressLabel(qint64 positionMs, qint64 totalMs) const;

    QString cycleCounterText(int currentCycle, int totalCycles) const;
    QString cycleCounterLabel(int currentCycle, int totalCycles) const;

    Q_INVOKABLE QString repetitionsValue(qint64 repetitions) const;
    Q_INVOKABLE QString valueSelectorLabel(const QString& label, const QString& value) const;
    // Short values (a count, "+") are drawn large, longer titles smaller.
    Q_INVOKABLE int valueFontSize(const QString& value) const;

    // Label of the preset matching the cycle length, the 60-second one when none does.
    Q_INVOKABLE QString cycleDurationLabel(qint64 cycleDurationMs) const;
    Q_INVOKABLE QString timeDisplayLabel(qint64 cycleDurationMs) const;

    Q_INVOKABLE QString toggleLabel(const QString& label, bool value) const;
    Q_INVOKABLE QString screenLockLabel(bool keepScreenOn) const;

    Q_INVOKABLE QString chipLabel(const QString& label, bool selected) const;
    Q_INVOKABLE bool isQuickRepetition(qint64 value) const;
    Q_INVOKABLE QString customRepetitionsLabel(qint64 currentValue) const;
    Q_INVOKABLE QString repetitionsWheelLabel(qint64 currentValue) const;

    QList<int> repetitionQuickValues() const;
    QVariantList durationChoices() const;
};
