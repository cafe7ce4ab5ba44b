#pragma once

#include "platform/audio_importer.h"

#include <QList>
#include <QObject>

#include <memory>
#include <optional>
#include <variant>

// Importer for tests: each conversion waits until the test finishes or fails it, oldest first;
// finish() and fail() return once the caller has the answer. A finished conversion writes a small
// placeholder target, as the real one writes the file.
class FakeAudioImporter : public QObject, public AudioImporter {
    Q_OBJECT
public:
    struct Request {
        QString source;
        QString target;
        std::chrono::microseconds maxDuration{0};
    };

    QCoro::Task<ImportedAudio> convert(QString source, QString target,
                                       std::chrono::microseconds maxDuration) override;

    // Every conversion asked for, in order.
    const QList<Request>& requests() const { return m_requests; }
    int pending() const { return int(m_pending.size()); }
    void finish(ImportedAudio audio) { settle(std::move(audio)); }
    void fail(ImportFailure failure) { settle(failure); }

signals:
    void settled();

private:
    using Outcome = std::optional<std::variant<ImportedAudio, ImportFailure>>;
    void settle(std::variant<ImportedAudio, ImportFailure> outcome);

    QList<Request> m_requests;
    QList<std::shared_ptr<Outcome>> m_pending;
    bool m_delivered = false;
};
