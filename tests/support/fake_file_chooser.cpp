#include "fake_file_chooser.h"

#include "platform/platform_error.h"

#include <QCoro/QCoroSignal>
#include <QTest>

QCoro::Task<bool> FakeFileChooser::isAvailable() {
    co_return m_available;
}

QCoro::Task<QList<QUrl>> FakeFileChooser::openFiles(FileChoice choice) {
    return wait({QStringLiteral("openFiles"), std::move(choice)});
}

QCoro::Task<std::optional<QUrl>> FakeFileChooser::saveFile(FileChoice choice) {
    // Named, not a temporary inside the co_await: GCC 12 destroyed that temporary twice, and
    // the second release of its strings freed them under their other owners.
    Call call{QStringLiteral("saveFile"), std::move(choice)};
    const QList<QUrl> files = co_await wait(std::move(call));
    if (files.isEmpty())
        co_return std::nullopt;
    co_return files.constFirst();
}

QCoro::Task<QList<QUrl>> FakeFileChooser::wait(Call call) {
    m_calls << std::move(call);
    auto outcome = std::make_shared<Outcome>();
    m_pending = outcome;
    while (!*outcome)
        co_await qCoro(this, &FakeFileChooser::settled);
    m_delivered = true;
    if (const auto* error = std::get_if<QString>(&**outcome))
        throw PlatformError(*error);
    co_return std::get<QList<QUrl>>(**outcome);
}

void FakeFileChooser::settle(std::variant<QList<QUrl>, QString> outcome) {
    if (!m_pending)
        return;
    *std::exchange(m_pending, nullptr) = std::move(outcome);
    m_delivered = false;
    emit settled();
    // The choice resumes from the event loop; the caller has its answer once this returns.
    QVERIFY2(QTest::qWaitFor([this] { return m_delivered; }), "the choice missed its answer");
}
