// Opens the preferences store on an arbitrary file, reads every key as every
// type and writes one value. Whatever the file holds, nothing crashes and
// nothing the user had is lost: an unusable file is kept aside byte for byte, a
// usable one keeps all its other keys across the write.
#include "platform/json_preferences_store.h"
#include "platform/platform_error.h"

#include <QCoreApplication>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QStringList>
#include <QTemporaryDir>
#include <QtGlobal>

#include <cstddef>
#include <cstdint>
#include <exception>
#include <optional>

namespace {

// The store writes on a worker thread and answers on this one, so the event loop
// runs until the write is answered.
bool writeSucceeds(QCoro::Task<> write) {
    std::optional<bool> stored;
    QEventLoop loop;
    write.then(
        [&] {
            stored = true;
            loop.quit();
        },
        [&](const std::exception&) {
            stored = false;
            loop.quit();
        });
    if (!stored)
        loop.exec();
    return *stored;
}

void check(bool condition) {
    if (!condition)
        __builtin_trap();
}

template <class Read> bool readSucceeds(Read read) {
    try {
        read();
        return true;
    } catch (const PlatformError&) {
        return false;
    }
}

const QStringList knownKeys = {
    QStringLiteral("cycle_duration_seconds"),
    QStringLiteral("repetitions"),
    QStringLiteral("formula_id"),
    QStringLiteral("bell_enabled"),
    QStringLiteral("thanksgiving_formula_enabled"),
    QStringLiteral("silent_mode_enabled"),
    QStringLiteral("is_male"),
    QStringLiteral("keep_screen_on"),
    QStringLiteral("custom_recordings"),
    QStringLiteral("theme_preset_id"),
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static int argc = 1;
    static char name[] = "fuzz_preferences_file";
    static char* argv[] = {name, nullptr};
    static QCoreApplication app(argc, argv);
    static QTemporaryDir scratch;
    // The store logs every unusable file; thousands of lines a second only slow the fuzzer.
    static const bool quiet =
        (qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString&) {}), true);
    (void)quiet;
    QDir dir(scratch.path());
    for (const QString& name : dir.entryList(QDir::Files | QDir::Hidden))
        dir.remove(name);

    const QByteArray input(reinterpret_cast<const char*>(data), qsizetype(size));
    const QString path = dir.filePath(QStringLiteral("preferences.json"));
    {
        QFile file(path);
        check(file.open(QIODevice::WriteOnly) && file.write(input) == input.size());
    }

    QJsonParseError parseError;
    const QJsonDocument parsed = QJsonDocument::fromJson(input, &parseError);
    const bool usable = parseError.error == QJsonParseError::NoError && parsed.isObject();
    const QJsonObject before = parsed.object();

    JsonPreferencesStore store(path);

    if (!usable) {
        // Kept aside under another name, with exactly the bytes it had.
        check(!QFile::exists(path));
        const QStringList aside = dir.entryList({QStringLiteral("preferences.json.corrupt-*")});
        check(aside.size() == 1);
        QFile kept(dir.filePath(aside.first()));
        check(kept.open(QIODevice::ReadOnly) && kept.readAll() == input);
    }

    QStringList keys = before.keys();
    keys += knownKeys;
    for (const QString& key : keys) {
        const QJsonValue value = before.value(key);
        const bool present = !value.isUndefined();
        check(readSucceeds([&] { check(store.getBool(key).has_value() == present); }) ==
              (!present || value.isBool()));
        check(readSucceeds([&] { check(store.getString(key).has_value() == present); }) ==
              (!present || value.isString()));
        readSucceeds([&] {
            if (const auto n = store.getInt(key))
                check(value.isDouble() && double(*n) == value.toDouble());
        });
    }

    check(writeSucceeds(store.setString(QStringLiteral("formula_id"), QStringLiteral("formula3"))));
    check(store.getString(QStringLiteral("formula_id")) == QStringLiteral("formula3"));

    // What was written reads back from the file, next to every key that was there
    // before.
    JsonPreferencesStore reopened(path);
    check(reopened.getString(QStringLiteral("formula_id")) == QStringLiteral("formula3"));
    QFile written(path);
    check(written.open(QIODevice::ReadOnly));
    const QJsonObject after = QJsonDocument::fromJson(written.readAll()).object();
    QStringList expectedKeys = before.keys();
    if (!expectedKeys.contains(QStringLiteral("formula_id")))
        expectedKeys.append(QStringLiteral("formula_id"));
    expectedKeys.sort();
    check(after.keys() == expectedKeys);
    for (const QString& key : before.keys())
        if (key != QStringLiteral("formula_id") && before.value(key).isString())
            check(after.value(key) == before.value(key));
    return 0;
}
