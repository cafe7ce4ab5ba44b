#pragma once

#include "platform/file_chooser.h"

#include <QList>
#include <QObject>

#include <memory>
#include <optional>
#include <variant>

// The desktop's chooser for tests: unavailable (so the program shows its own) until the test
// says otherwise. Each choice waits until the test answers or fails it; answer() and fail()
// return once the caller has the answer.
class FakeFileChooser : public QObject, public FileChooser {
    Q_OBJECT
public:
    struct Call {
        QString method; // "openFiles" or "saveFile"
        FileChoice choice;
    };

    QCoro::Task<bool> isAvailable() override;
    QCoro::Task<QList<QUrl>> openFiles(FileChoice choice) override;
    QCoro::Task<std::optional<QUrl>> saveFile(FileChoice choice) override;

    void setAvailable(bool available) { m_available = available; }
    const QList<Call>& calls() const { return m_calls; }
    bool pending() const { return m_pending != nullptr; }
    // The files chosen; none for a cancelled choice.
    void answer(QList<QUrl> files) { settle(std::move(files)); }
    void fail(const QString& error) { settle(error); }

signals:
    void settled();

private:
    using Outcome = std::optional<std::variant<QList<QUrl>, QString>>;
    QCoro::Task<QList<QUrl>> wait(Call call);
    void settle(std::variant<QList<QUrl>, QString> outcome);

    bool m_available = false;
    QList<Call> m_calls;
    std::shared_ptr<Outcome> m_pending;
    bool m_delivered = false;
};
