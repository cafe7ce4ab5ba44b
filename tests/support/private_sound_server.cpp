#include "private_sound_server.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <sys/prctl.h>
#include <sys/un.h>

#include <bit>
#include <csignal>
#include <cstring>

using namespace std::chrono_literals;

namespace {

const QString sink = QStringLiteral("velamor_test_sink");
const QString serverLog = QStringLiteral("pulseaudio.log");
const QString recorderLog = QStringLiteral("parec.log");
const QString awakeLog = QStringLiteral("pacat.log");

// The recording is read back as native floats.
static_assert(std::endian::native == std::endian::little);

// The recorder's progress lines ("Time: …") end in a carriage return and say nothing useful.
QString lastLines(const QString& path, int count) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QStringList lines;
    for (const QString& line : QString::fromLocal8Bit(file.readAll())
                                   .split(QRegularExpression(QStringLiteral("[\\r\\n]")))) {
        const QString text = line.trimmed().remove(QStringLiteral("\x1b[K"));
        if (!text.isEmpty() && !text.startsWith(QStringLiteral("Time: ")))
            lines << text;
    }
    return lines.mid(std::max<qsizetype>(0, lines.size() - count)).join(u'\n');
}

QString howItEnded(const QProcess& process) {
    return process.exitStatus() == QProcess::CrashExit
               ? QStringLiteral("killed by a signal")
               : QStringLiteral("status %1").arg(process.exitCode());
}

} // namespace

PrivateSoundServer::PrivateSoundServer(int rate, int channels)
    : m_rate(rate)
    , m_channels(channels) {
    if (!makeDirectories() || !start())
        stop(m_server);
}

PrivateSoundServer::~PrivateSoundServer() {
    stop(m_recorder);
    stop(m_awake);
    stop(m_server);
}

bool PrivateSoundServer::isRunning() const {
    return m_server && m_server->state() == QProcess::Running;
}

QString PrivateSoundServer::deathReport() const {
    return failure(QStringLiteral("pulseaudio ended (%1)").arg(howItEnded(*m_server)), serverLog);
}

QString PrivateSoundServer::address() const {
    return QStringLiteral("unix:") + m_dir.filePath(QStringLiteral("native"));
}

QString PrivateSoundServer::sinkName() const {
    return sink;
}

QString PrivateSoundServer::sinkDescription() const {
    return QStringLiteral("pulsesink server=\"%1\" device=%2").arg(address(), sink);
}

void PrivateSoundServer::kill() {
    if (!isRunning())
        return;
    m_server->kill();
    m_server->waitForFinished(5000);
}

bool PrivateSoundServer::restart() {
    stop(m_recorder);
    stop(m_awake);
    stop(m_server);
    m_error.clear();
    if (start())
        return true;
    stop(m_server);
    return false;
}

bool PrivateSoundServer::makeDirectories() {
    if (!m_dir.isValid()) {
        m_error =
            QStringLiteral("No temporary directory for the sound server: ") + m_dir.errorString();
        return false;
    }
    const QString socket = m_dir.filePath(QStringLiteral("native"));
    if (socket.toLocal8Bit().size() >= qsizetype(sizeof(sockaddr_un::sun_path))) {
        m_error = QStringLiteral("The sound server's socket path is too long: ") + socket;
        return false;
    }
    // The server refuses a runtime directory that others can read.
    const auto ownerOnly = QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner;
    if (!QDir().mkdir(m_dir.filePath(QStringLiteral("run")), ownerOnly) ||
        !QDir().mkpath(m_dir.filePath(QStringLiteral("home/.config")))) {
        m_error = QStringLiteral("Cannot make the sound server's directories in ") + m_dir.path();
        return false;
    }
    return true;
}

// A server killed before leaves its socket behind; the new one replaces it.
bool PrivateSoundServer::start() {
    const QString socket = m_dir.filePath(QStringLiteral("native"));
    m_server = makeProcess();
    m_server->setProcessChannelMode(QProcess::MergedChannels);
    m_server->setStandardOutputFile(m_dir.filePath(serverLog));
    // Real-time scheduling, as on a desktop: a starved server would add gaps of its own. No
    // rewinds: the monitor has already passed on what a rewind takes back, so it would hear
    // twice what a sound card plays once.
    m_server->start(QStringLiteral("pulseaudio"),
                    {QStringLiteral("--daemonize=no"), QStringLiteral("--exit-idle-time=-1"),
                     QStringLiteral("--disallow-exit"), QStringLiteral("--use-pid-file=no"),
                     QStringLiteral("-n"), QStringLiteral("--high-priority=yes"),
                     QStringLiteral("--realtime=yes"), QStringLiteral("--log-target=stderr"),
                     QStringLiteral("--load=module-null-sink sink_name=%1 rate=%2 channels=%3 "
                                    "format=float32le norewinds=1")
                         .arg(sink)
                         .arg(m_rate)
                         .arg(m_channels),
                     QStringLiteral("--load=module-native-protocol-unix socket=%1 "
                                    "auth-anonymous=1")
                         .arg(socket)});
    if (!m_server->waitForStarted(5000)) {
        m_error = QStringLiteral("Cannot run pulseaudio: ") + m_server->errorString();
        return false;
    }
    const QDeadlineTimer deadline(15s);
    for (Answer answer = ask(); answer != Answer::Ready; answer = ask()) {
        // The sink is loaded before the socket opens, so an answer without it is final.
        if (answer == Answer::NoSink) {
            m_error = failure(QStringLiteral("pulseaudio runs without the null sink"), serverLog);
            return false;
        }
        // Waiting for the exit doubles as the pause between attempts.
        if (m_server->waitForFinished(100)) {
            m_error = failure(
                QStringLiteral("pulseaudio exited at startup (%1)").arg(howItEnded(*m_server)),
                serverLog);
            return false;
        }
        if (deadline.hasExpired()) {
            m_error = failure(QStringLiteral("pulseaudio did not answer within 15 s"), serverLog);
            return false;
        }
    }
    return keepAwake();
}

// An idle null sink renders in blocks of up to two seconds, so a new stream would wait that long
// to start, where a sound card rewinds and starts it at once. A stream of silence asking for a
// short latency keeps the sink ticking like a card.
bool PrivateSoundServer::keepAwake() {
    m_awake = makeProcess();
    m_awake->setStandardInputFile(QStringLiteral("/dev/zero"));
    m_awake->setStandardErrorFile(m_dir.filePath(awakeLog));
    m_awake->start(QStringLiteral("pacat"),
                   {QStringLiteral("--server=") + address(), QStringLiteral("--device=") + sink,
                    QStringLiteral("--format=float32le"), QStringLiteral("--rate=%1").arg(m_rate),
                    QStringLiteral("--channels=%1").arg(m_channels), QStringLiteral("--raw"),
                    QStringLiteral("--latency-msec=10")});
    if (!m_awake->waitForStarted(5000)) {
        m_error = QStringLiteral("Cannot run pacat: ") + m_awake->errorString();
        return false;
    }
    // Until the stream plays, a stream opened now would still start late.
    const QDeadlineTimer deadline(10s);
    while (!sinkTicking()) {
        if (m_awake->waitForFinished(20)) {
            m_error = failure(
                QStringLiteral("pacat exited at startup (%1)").arg(howItEnded(*m_awake)), awakeLog);
            return false;
        }
        if (deadline.hasExpired()) {
            m_error = failure(QStringLiteral("the null sink did not start within 10 s"), awakeLog);
            return false;
        }
    }
    return true;
}

std::optional<QByteArray> PrivateSoundServer::pactl(const QStringList& arguments) {
    std::unique_ptr<QProcess> process = makeProcess();
    process->start(QStringLiteral("pactl"),
                   QStringList{QStringLiteral("--server=") + address()} + arguments);
    if (!process->waitForFinished(5000)) {
        stop(process);
        return std::nullopt;
    }
    if (process->exitStatus() != QProcess::NormalExit || process->exitCode() != 0)
        return std::nullopt;
    return process->readAllStandardOutput();
}

PrivateSoundServer::Answer PrivateSoundServer::ask() {
    const auto sinks =
        pactl({QStringLiteral("list"), QStringLiteral("short"), QStringLiteral("sinks")});
    if (!sinks)
        return Answer::None;
    return sinks->contains(sink.toUtf8()) ? Answer::Ready : Answer::NoSink;
}

// Running, and the block it renders now ends within a few milliseconds (a null sink reports the
// rest of its current block as its latency).
bool PrivateSoundServer::sinkTicking() {
    const auto sinks = pactl({QStringLiteral("list"), QStringLiteral("sinks")});
    if (!sinks)
        return false;
    const QString text = QString::fromUtf8(*sinks);
    const auto latency = QRegularExpression(QStringLiteral("Latency: (\\d+) usec")).match(text);
    return text.contains(QStringLiteral("State: RUNNING")) && latency.hasMatch() &&
           latency.captured(1).toLongLong() < 20000;
}

bool PrivateSoundServer::startRecording() {
    if (!isRunning()) {
        m_error = QStringLiteral("Cannot record: the sound server is not running");
        return false;
    }
    if (m_recorder) {
        m_error = QStringLiteral("Cannot record: a recording is already running");
        return false;
    }
    const QString file = m_dir.filePath(QStringLiteral("recording-%1.raw").arg(++m_recordings));
    m_recorder = makeProcess();
    m_recorder->setStandardOutputFile(file);
    m_recorder->setStandardErrorFile(m_dir.filePath(recorderLog));
    // The sink's own format, so the recorder converts nothing; small fragments, so the
    // first samples arrive at once.
    m_recorder->start(QStringLiteral("parec"),
                      {QStringLiteral("--server=") + address(),
                       QStringLiteral("--device=") + sink + QStringLiteral(".monitor"),
                       QStringLiteral("--format=float32le"),
                       QStringLiteral("--rate=%1").arg(m_rate),
                       QStringLiteral("--channels=%1").arg(m_channels), QStringLiteral("--raw"),
                       QStringLiteral("--latency-msec=20"), QStringLiteral("--verbose")});
    if (!m_recorder->waitForStarted(5000)) {
        m_error = QStringLiteral("Cannot run parec: ") + m_recorder->errorString();
        m_recorder.reset();
        return false;
    }
    // The null sink plays silence while nothing else plays, so samples arrive as soon as the
    // recorder is connected.
    const QDeadlineTimer deadline(10s);
    while (QFileInfo(file).size() == 0) {
        if (m_recorder->waitForFinished(10)) {
            m_error =
                failure(QStringLiteral("parec exited at startup (%1)").arg(howItEnded(*m_recorder)),
                        recorderLog);
            m_recorder.reset();
            return false;
        }
        if (deadline.hasExpired()) {
            m_error = failure(QStringLiteral("parec recorded nothing within 10 s"), recorderLog);
            stop(m_recorder);
            return false;
        }
    }
    return true;
}

std::optional<Pcm> PrivateSoundServer::stopRecording() {
    if (!m_recorder) {
        m_error = QStringLiteral("No recording is running");
        return std::nullopt;
    }
    const QString file = m_dir.filePath(QStringLiteral("recording-%1.raw").arg(m_recordings));
    // A recorder that ended with a server killed on purpose recorded up to the kill.
    if ((m_recorder->waitForFinished(0) || m_recorder->state() == QProcess::NotRunning) &&
        isRunning()) {
        m_error = failure(
            QStringLiteral("parec stopped during the recording (%1)").arg(howItEnded(*m_recorder)),
            recorderLog);
        m_recorder.reset();
        return std::nullopt;
    }
    stop(m_recorder);

    QFile raw(file);
    if (!raw.open(QIODevice::ReadOnly)) {
        m_error = QStringLiteral("Cannot read the recording ") + file + QStringLiteral(": ") +
                  raw.errorString();
        return std::nullopt;
    }
    const QByteArray bytes = raw.readAll();
    raw.close();
    raw.remove();
    Pcm pcm{m_rate, m_channels, {}};
    // A frame cut short by the stop is dropped.
    const qsizetype frameBytes = qsizetype(sizeof(float)) * m_channels;
    pcm.samples.resize(size_t(bytes.size() / frameBytes * m_channels));
    std::memcpy(pcm.samples.data(), bytes.constData(), pcm.samples.size() * sizeof(float));
    return pcm;
}

std::unique_ptr<QProcess> PrivateSoundServer::makeProcess() const {
    auto process = std::make_unique<QProcess>();
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // Away from the caller's session bus too: two servers on one bus contend for its name.
    for (const char* name :
         {"DBUS_SESSION_BUS_ADDRESS", "DISPLAY", "WAYLAND_DISPLAY", "PULSE_SERVER", "PULSE_SINK",
          "PULSE_SOURCE", "PULSE_COOKIE", "PULSE_CLIENTCONFIG"})
        environment.remove(QString::fromLatin1(name));
    environment.insert(QStringLiteral("HOME"), m_dir.filePath(QStringLiteral("home")));
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"),
                       m_dir.filePath(QStringLiteral("home/.config")));
    environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), m_dir.filePath(QStringLiteral("run")));
    environment.insert(QStringLiteral("PULSE_RUNTIME_PATH"), m_dir.filePath(QStringLiteral("run")));
    environment.insert(QStringLiteral("PULSE_STATE_PATH"), m_dir.filePath(QStringLiteral("home")));
    process->setProcessEnvironment(environment);
    // A test that crashes skips the destructor; the kernel still ends what it started.
    process->setChildProcessModifier([] { prctl(PR_SET_PDEATHSIG, SIGKILL); });
    return process;
}

QString PrivateSoundServer::failure(const QString& what, const QString& logName) const {
    const QString log = lastLines(m_dir.filePath(logName), 20);
    return log.isEmpty() ? what
                         : what + QStringLiteral("; ") + logName + QStringLiteral(":\n") + log;
}

void PrivateSoundServer::stop(std::unique_ptr<QProcess>& process) {
    if (!process)
        return;
    if (process->state() != QProcess::NotRunning) {
        process->terminate();
        if (!process->waitForFinished(5000)) {
            process->kill();
            process->waitForFinished(5000);
        }
    }
    process.reset();
}
