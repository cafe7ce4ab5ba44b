#include "recording_service.h"

#include "platform/app_directories.h"
#include "platform/app_log.h"
#include "platform/audio_recorder.h"
#include "platform/platform_error.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <cmath>
#include <optional>

namespace {

const QString kSource = QStringLiteral("RecordingService");

QString describe(const std::exception& e) {
    return QString::fromUtf8(e.what());
}

// "recording_" and decimal digits: the only names the service makes, and so the only ones it
// will build a path from or delete. Checked by hand: a regular expression would load and
// compile PCRE at startup for this alone.
bool isRecordingId(QStringView id) {
    const QLatin1String prefix("recording_");
    if (!id.startsWith(prefix) || id.size() == prefix.size())
        return false;
    return std::all_of(id.begin() + prefix.size(), id.end(),
                       [](QChar c) { return c >= u'0' && c <= u'9'; });
}

// The extension of every file the service makes, and of every file it takes as its own.
constexpr QLatin1String kFileSuffix(".m4a");

bool isRecordingFileName(QStringView name) {
    return name.endsWith(kFileSuffix) && isRecordingId(name.chopped(kFileSuffix.size()));
}

struct Box {
    QByteArray type;
    qint64 contentStart = 0;
    qint64 end = 0;
};

// The MP4 box at offset, which must end by end; nullopt when it does not (a file cut off).
std::optional<Box> boxAt(QFile& file, qint64 offset, qint64 end) {
    if (offset + 8 > end || !file.seek(offset))
        return std::nullopt;
    const QByteArray header = file.read(16);
    if (header.size() < 8)
        return std::nullopt;
    const auto bigEndian = [&](int from, int count) {
        quint64 value = 0;
        for (int i = from; i < from + count; ++i)
            value = value << 8 | quint8(header[i]);
        return value;
    };
    quint64 size = bigEndian(0, 4);
    qint64 headerSize = 8;
    if (size == 1 && header.size() == 16) {
        size = bigEndian(8, 8);
        headerSize = 16;
    }
    if (size < quint64(headerSize) || size > quint64(end - offset))
        return std::nullopt;
    return Box{header.mid(4, 4), offset + headerSize, offset + qint64(size)};
}

// A finished MP4 file has one index ("moov" box) for all its audio. A recording in progress
// writes fragments, each indexed on its own ("moof") after a first index that says more follow
// ("mvex"); the stop joins them under one index. A file cut off while recording is not joined.
bool isFinishedMp4(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return true; // unreadable: not ours to judge
    const qint64 end = file.size();
    bool oneIndex = false;
    for (qint64 offset = 0; offset < end;) {
        const std::optional<Box> box = boxAt(file, offset, end);
        if (!box || box->type == "moof")
            return false;
        if (box->type == "moov") {
            oneIndex = true;
            for (qint64 inner = box->contentStart; inner < box->end;) {
                const std::optional<Box> child = boxAt(file, inner, box->end);
                if (!child || child->type == "mvex")
                    return false;
                inner = child->end;
            }
        }
        offset = box->end;
    }
    return oneIndex;
}

// Not a member: the service may be gone before the recorder has finished the file.
QCoro::Task<> recoverSavedFile(std::shared_ptr<AudioRecorder> recorder, QString path) {
    try {
        co_await recorder->recoverUnfinished(path);
        AppLog::info(kSource, QStringLiteral("Finished unfinished recording file: ") + path);
    } catch (const std::exception& e) {
        AppLog::error(kSource, QStringLiteral("Failed to finish recording file ") + path,
                      describe(e));
    }
}

} // namespace

RecordingService::RecordingService(std::shared_ptr<AudioRecorder> recorder,
                                   std::shared_ptr<AppDirectories> directories, QObject* parent)
    : QObject(parent)
    , m_recorder(std::move(recorder))
    , m_directories(std::move(directories)) {
    connect(m_recorder.get(), &AudioRecorder::amplitudeSampled, this,
            &RecordingService::amplitudeSampled);
    connect(m_recorder.get(), &AudioRecorder::interrupted, this, [this](const QString& reason) {
        AppLog::error(kSource, QStringLiteral("Recording interrupted"), reason);
        emit interrupted();
    });
}

RecordingService::~RecordingService() = default;

QCoro::Task<MicrophoneAccess> RecordingService::microphoneAccess() {
    co_return co_await m_recorder->microphoneAccess();
}

std::chrono::microseconds RecordingService::recorded() const {
    return m_recorder->recorded();
}

QString RecordingService::_getRecordingsDir() const {
    const QString dir = m_directories->documentsDirectory() + QStringLiteral("/recordings");
    if (!QDir(dir).exists() && !QDir().mkpath(dir))
        throw PlatformError(QStringLiteral("Cannot create the directory %1").arg(dir));
    return dir;
}

QString RecordingService::generateFilePath(const QString& id) {
    if (!isRecordingId(id))
        throw PlatformError(QStringLiteral("Not a recording id: %1").arg(id));
    return _getRecordingsDir() + QLatin1Char('/') + id + kFileSuffix;
}

QCoro::Task<> RecordingService::startRecording(QString path) {
    try {
        co_await m_recorder->start(path);
        AppLog::info(kSource, QStringLiteral("Recording started: ") + path);
    } catch (const std::exception& e) {
        AppLog::error(kSource, QStringLiteral("Failed to start recording"), describe(e));
        throw;
    }
}

QCoro::Task<> RecordingService::pauseRecording() {
    try {
        co_await m_recorder->pause();
        AppLog::info(kSource, QStringLiteral("Recording paused"));
    } catch (const std::exception& e) {
        AppLog::error(kSource, QStringLiteral("Failed to pause recording"), describe(e));
        throw;
    }
}

QCoro::Task<> RecordingService::resumeRecording() {
    try {
        co_await m_recorder->resume();
        AppLog::info(kSource, QStringLiteral("Recording resumed"));
    } catch (const std::exception& e) {
        AppLog::error(kSource, QStringLiteral("Failed to resume recording"), describe(e));
        throw;
    }
}

QCoro::Task<std::optional<QString>> RecordingService::stopRecording() {
    try {
        const std::optional<QString> path = co_await m_recorder->stop();
        AppLog::info(kSource,
                     QStringLiteral("Recording stopped: ") + path.value_or(QStringLiteral("null")));
        co_return path;
    } catch (const std::exception& e) {
        AppLog::error(kSource, QStringLiteral("Failed to stop recording"), describe(e));
        throw;
    }
}

QCoro::Task<> RecordingService::cancelRecording(QString path) {
    try {
        co_await m_recorder->stop();
    } catch (const std::exception&) {
        // The file goes away anyway; a recorder that was not recording is no concern here.
    }
    co_await deleteFile(path);
}

bool RecordingService::isRecordingFile(const QString& path) const {
    QString dir;
    try {
        dir = QFileInfo(_getRecordingsDir()).canonicalFilePath();
    } catch (const std::exception&) {
        return false;
    }
    const QFileInfo file(path);
    if (dir.isEmpty() || !file.isAbsolute() || !isRecordingFileName(file.fileName()))
        return false;
    // A symbolic link could point anywhere; only a real file (or none yet) is ours.
    if (file.isSymLink())
        return false;
    return QFileInfo(file.absolutePath()).canonicalFilePath() == dir;
}

QCoro::Task<> RecordingService::deleteFile(QString path) {
    if (!isRecordingFile(path)) {
        AppLog::warning(
            kSource,
            QStringLiteral("Refused to delete a file outside the recordings directory: ") + path);
        co_return;
    }
    QFile file(path);
    if (!file.exists())
        co_return;
    if (file.remove())
        AppLog::info(kSource, QStringLiteral("Deleted recording file: ") + path);
    else
        AppLog::error(kSource, QStringLiteral("Failed to delete recording file"),
                      file.errorString());
}

void RecordingService::removeUnfinishedFiles(const QStringList& savedPaths) {
    QString dir;
    try {
        dir = _getRecordingsDir();
    } catch (const std::exception& e) {
        AppLog::error(kSource, QStringLiteral("Failed to look for unfinished recordings"),
                      describe(e));
        return;
    }
    QStringList saved;
    for (const QString& path : savedPaths)
        saved << QFileInfo(path).absoluteFilePath();
    // Filtered here, not by a name filter: QDir turns one into a regular expression.
    const QStringList names = QDir(dir).entryList(QDir::Files);
    for (const QString& name : names) {
        const QString path = QDir(dir).absoluteFilePath(name);
        if (!isRecordingFileName(name) || isFinishedMp4(path))
            continue;
        if (saved.contains(path)) {
            recoverSavedFile(m_recorder, path);
            continue;
        }
        if (QFile::remove(path))
            AppLog::info(kSource, QStringLiteral("Removed unfinished recording file: ") + path);
        else
            AppLog::error(kSource, QStringLiteral("Failed to delete recording file"), path);
    }
}

QCoro::Task<> RecordingService::dispose() {
    co_await m_recorder->release();
}

// Gives the linear factor that brings the mean level to -16 dBFS. Levels of -20, -22 and -24
// average -22, so the correction is +6 dB and the factor about 2.0.
double RecordingService::computeGain(const QList<double>& levels) {
    double sum = 0.0;
    int count = 0;
    for (double level : levels) {
        // Near-silent stretches would pull the mean down and inflate the gain, so levels of -50
        // dBFS or lower are left out, as are infinities and NaN.
        if (std::isfinite(level) && level > -50.0) {
            sum += level;
            ++count;
        }
    }
    // An empty list ends here too, which keeps the division below from a zero count.
    if (count < 3)
        return 1.0;
    const double correction = -16.0 - sum / static_cast<double>(count);
    // The limits are about -6 dB and +9.5 dB: a mean of -40 dBFS asks for a factor near 15.8 and
    // gets 3.0.
    return std::clamp(std::pow(10.0, correction / 20.0), 0.5, 3.0);
}
