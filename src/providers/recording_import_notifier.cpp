/*
 * Audio files wait in one queue and pass through a single coroutine that takes them in order, so
 * one notifier converts one file at a time. importFiles() and openFiles() fill the queue,
 * _importQueued() publishes the name of the current file, and _importOne() converts it and adds
 * the library entry, giving back a message when that fails. The entry is added after the
 * conversion has finished, so it does not point to a half-written file. The notifier may be
 * destroyed during a conversion, so both coroutines hold a QPointer to it and test that after the
 * wait.
 */
#include "recording_import_notifier.h"

#include "constants/recording_constants.h"
#include "models/custom_recording.h"
#include "models/duration_text.h"
#include "models/local_date_time.h"
#include "platform/app_log.h"
#include "platform/audio_importer.h"
#include "platform/platform_registry.h"
#include "providers/recording_provider.h"
#include "providers/recordings_notifier.h"
#include "providers/state_scope.h"
#include "services/recording_service.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QJSEngine>
#include <QPointer>

#include <utility>

namespace {

const QString kSource = QStringLiteral("RecordingImportNotifier");
// As long as a name typed in the rename dialog may be.
constexpr qsizetype kMaxNameLength = 50;

// A URL without a file name, such as one ending in a slash, is shown whole, so a message can still
// say what it is about.
QString shownName(const QUrl& file) {
    const QString name = file.fileName();
    return name.isEmpty() ? file.toDisplayString() : name;
}

} // namespace

RecordingImportNotifier::RecordingImportNotifier(StateScope& scope,
                                                 std::shared_ptr<AudioImporter> importer,
                                                 Clock clock, QObject* parent)
    : QObject(parent)
    , m_scope(scope)
    , m_importer(std::move(importer))
    , m_clock(clock ? std::move(clock)
                    : Clock([] { return QDateTime::currentMSecsSinceEpoch(); })) {}

RecordingImportNotifier::~RecordingImportNotifier() = default;

// The scope holds the notifier through a shared_ptr, so the QML engine must not delete it as well.
// The root scope has to exist before QML first asks for the singleton.
RecordingImportNotifier* RecordingImportNotifier::create(QQmlEngine*, QJSEngine*) {
    auto* notifier = &recordingImportProvider(*StateScope::root());
    QJSEngine::setObjectOwnership(notifier, QJSEngine::CppOwnership);
    return notifier;
}

void RecordingImportNotifier::setState(RecordingImportState state) {
    m_state = std::move(state);
    emit stateChanged();
}

// Only the last extension goes: "a.b.mp3" gives "a.b", while ".mp3" leaves nothing and gives
// nullopt.
std::optional<QString> RecordingImportNotifier::nameFor(const QUrl& file) {
    QString name = QFileInfo(file.fileName()).completeBaseName();
    // Each such character becomes a space and simplified() then folds it with its neighbours: "a",
    // a zero-width space, a space and "b" end as "a b". Inside a word it splits the word in two.
    for (QChar& c : name) {
        const QChar::Category category = c.category();
        if (category == QChar::Other_Control || category == QChar::Other_Format ||
            category == QChar::Separator_Line || category == QChar::Separator_Paragraph)
            c = u' ';
    }
    name = name.simplified();
    // The length counts UTF-16 units, and a character outside the basic plane takes two. With 49
    // letters before an emoji, the cut at 50 keeps half of the emoji; that half is dropped and 49
    // letters remain.
    if (name.size() > kMaxNameLength) {
        name.truncate(kMaxNameLength);
        // Never half of a character outside the basic plane.
        if (name.back().isHighSurrogate())
            name.chop(1);
        // The cut may fall right after a space, which would otherwise end the name.
        name = name.trimmed();
    }
    return name.isEmpty() ? std::nullopt : std::optional<QString>(name);
}

QString RecordingImportNotifier::messageFor(ImportFailure failure, const QString& fileName) {
    switch (failure) {
    case ImportFailure::tooLong:
        // Both values go in with one arg() call: with chained calls, a "%2" inside the file name
        // would be replaced by the duration.
        return QStringLiteral("Fișierul „%1” este mai lung de %2.")
            .arg(fileName, formatDuration(maxRecordingDuration));
    case ImportFailure::noAudio:
        return QStringLiteral("Fișierul „%1” nu conține sunet.").arg(fileName);
    case ImportFailure::notWritten:
        return QStringLiteral("Fișierul „%1” nu a putut fi salvat ca înregistrare.").arg(fileName);
    // Leaves the switch for the general message below. With no default label, the compiler can
    // warn about a new failure that has no case.
    case ImportFailure::unreadable:
        break;
    }
    return QStringLiteral("Fișierul „%1” nu poate fi citit.").arg(fileName);
}

void RecordingImportNotifier::importFiles(const QList<QUrl>& files) {
    m_queue += files;
    // A run under way picks up the new files itself, since its loop tests the queue after each
    // one. A second run beside it would convert two files at once.
    if (!m_running && !m_queue.isEmpty())
        _importQueued();
}

void RecordingImportNotifier::openFiles(const QStringList& paths) {
    if (paths.isEmpty())
        return;
    QList<QUrl> files;
    for (const QString& path : paths)
        files << QUrl::fromLocalFile(path);
    // Sent before importFiles(), which runs up to its first wait at once and changes the state on
    // the way.
    emit filesOpened();
    importFiles(files);
}

// Keeps the name of the file being imported. Failures later in the same run start on an empty
// message, since the loop appends to what the state holds.
void RecordingImportNotifier::dismissMessage() {
    setState(RecordingImportState(m_state.importing(), QString()));
}

// Replaces the whole message, whereas a file's failure in _importQueued() is appended to it.
void RecordingImportNotifier::reportProblem(const QString& message) {
    setState(RecordingImportState(m_state.importing(), message));
}

// The coroutine starts running when called, so m_running is set before importFiles() goes on. It
// is cleared with no wait after the last look at the queue, so a file that joins during a wait is
// still taken by this run.
QCoro::Task<> RecordingImportNotifier::_importQueued() {
    m_running = true;
    QPointer<RecordingImportNotifier> self(this);
    // A new batch: what went wrong with the last one is no longer news.
    bool first = true;
    while (!m_queue.isEmpty()) {
        const QUrl file = m_queue.takeFirst();
        // The first file of a run clears the old message; later ones carry along what has
        // gathered. A file that joins during the run counts as a later one.
        setState(RecordingImportState(shownName(file),
                                      std::exchange(first, false) ? QString() : m_state.message()));
        const std::optional<QString> problem = co_await _importOne(file);
        if (!self)
            co_return;
        // Failures gather one to a line: two refused files leave the first message, a line break
        // and the second.
        if (problem)
            setState(RecordingImportState(
                m_state.importing(),
                m_state.message().isEmpty() ? *problem : m_state.message() + u'\n' + *problem));
    }
    m_running = false;
    setState(RecordingImportState(QString(), m_state.message()));
}

// The URL is taken by value because a coroutine does not extend the life of what a reference
// parameter refers to, and the URL is read again after the conversion.
QCoro::Task<std::optional<QString>> RecordingImportNotifier::_importOne(QUrl file) {
    const QString shown = shownName(file);
    const QString source = file.isLocalFile() ? file.toLocalFile() : file.toString();
    // The file name is filled in last, so a "%1" or "%2" within it stays as it is.
    const QString full = QStringLiteral("Biblioteca este plină (%1 înregistrări): fișierul „%2” "
                                        "nu a fost adăugat.")
                             .arg(maxRecordings)
                             .arg(shown);
    StateScope& scope = m_scope;
    RecordingsNotifier& recordings = recordingsProvider(scope);
    // A full library is refused before any conversion work is done or a file written.
    if (!recordings.canAddMore()) {
        AppLog::warning(kSource, QStringLiteral("Import refused, the library is full: ") + source);
        co_return full;
    }
    if (!file.isLocalFile()) {
        AppLog::warning(kSource, QStringLiteral("Import refused, not a local file: ") + source);
        co_return messageFor(ImportFailure::unreadable, shown);
    }

    RecordingService& service = recordingServiceProvider(scope);
    QPointer<RecordingImportNotifier> self(this);
    QString id;
    QString path;
    ImportedAudio audio;
    try {
        // The file is named by the id alone: nothing of the source's name reaches a path.
        qint64 millis = m_clock();
        // Two imports may fall in the same millisecond, or the clock may have been set back, so
        // the number rises until neither the library nor the disk knows it: with 1000 and 1001
        // taken, 1002 is used. The disk is asked too because a file may exist without an entry.
        do {
            id = recordingIdPrefix + QString::number(millis++);
            path = service.generateFilePath(id);
        } while (recordings.findById(id) || QFile::exists(path));
        audio = co_await m_importer->convert(source, path, maxRecordingDuration);
    } catch (const ImportError& e) {
        AppLog::error(kSource, QStringLiteral("Failed to import recording: ") + source, e.text());
        co_return messageFor(e.failure(), shown);
    } catch (const std::exception& e) {
        // Other exceptions carry no ImportFailure, so the user reads that the file could not be
        // saved and the detail goes to the log.
        AppLog::error(kSource, QStringLiteral("Failed to import recording: ") + source,
                      QString::fromUtf8(e.what()));
        co_return messageFor(ImportFailure::notWritten, shown);
    }
    // The caller tests its own pointer before it looks at the result, so this nullopt is not taken
    // for a success.
    if (!self)
        co_return std::nullopt;
    // The recording dialog may have filled the library while the file was converted.
    if (!recordings.canAddMore()) {
        AppLog::warning(kSource, QStringLiteral("Import refused, the library is full: ") + source);
        // The converted file will get no entry, so it is removed before the refusal is reported.
        co_await service.deleteFile(path);
        co_return full;
    }
    const double gain = RecordingService::computeGain(audio.levels);
    // A file name with nothing usable in it gives way to the next default name. The entry carries
    // the time of the import, not the date of the source file.
    recordings.add(CustomRecording(id, nameFor(file).value_or(recordings.nextDefaultName()), path,
                                   audio.duration, LocalDateTime::now(), gain));
    AppLog::info(kSource, QStringLiteral("Recording imported: %1 from %2 (%3 ms, gain %4)")
                              .arg(path, source)
                              .arg(audio.duration.count() / 1000)
                              .arg(gain));
    co_return std::nullopt;
}

RecordingImportNotifier& recordingImportProvider(StateScope& scope) {
    return scope.obtain<RecordingImportNotifier>(
        QStringLiteral("recordingImportProvider"), [](StateScope& s) {
            // No clock is passed, so the ids come from the system time.
            return std::make_shared<RecordingImportNotifier>(
                s, PlatformRegistry::instance().create<AudioImporter>(
                       PlatformRegistry::Kind::AudioImporter));
        });
}
