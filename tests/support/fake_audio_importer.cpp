/*
 * convert() logs its request, queues a shared outcome slot and suspends. settle() fills the oldest
 * slot, wakes the waiting conversions and runs the event loop until one has picked up its outcome.
 */
#include "fake_audio_importer.h"

#include <QCoro/QCoroSignal>
#include <QFile>
#include <QTest>

QCoro::Task<ImportedAudio> FakeAudioImporter::convert(QString source, QString target,
                                                      std::chrono::microseconds maxDuration) {
    m_requests << Request{source, target, maxDuration};
    auto outcome = std::make_shared<Outcome>();
    m_pending << outcome;
    // settled() wakes every waiting conversion, so each checks its own slot again: with two
    // pending, the second goes back to waiting.
    while (!*outcome)
        co_await qCoro(this, &FakeAudioImporter::settled);
    m_delivered = true;
    if (const auto* failure = std::get_if<ImportFailure>(&**outcome))
        throw ImportError(*failure, QStringLiteral("Simulated import failure"));
    QFile file(target);
    if (file.open(QIODevice::WriteOnly))
        file.write("fake audio");
    co_return std::get<ImportedAudio>(**outcome);
}

void FakeAudioImporter::settle(std::variant<ImportedAudio, ImportFailure> outcome) {
    if (m_pending.isEmpty())
        return;
    *m_pending.takeFirst() = std::move(outcome);
    // Cleared before the signal, or the flag of an earlier conversion would end the wait below at
    // once.
    m_delivered = false;
    emit settled();
    // The conversion resumes from the event loop; the caller has its answer once this returns.
    QVERIFY2(QTest::qWaitFor([this] { return m_delivered; }), "the conversion missed its answer");
}
