#pragma once

#include "pcm.h"

#include <QProcess>
#include <QString>
#include <QTemporaryDir>

#include <memory>
#include <optional>

// A PulseAudio server of the test's own, with a null sink standing in for the sound card (kept
// ticking like one by a stream of silence), and a recorder of what that sink plays (its
// monitor), so a test hears what a listener would hear. Nothing of the caller's sound server,
// session bus or home is used; many can run side by side.
//
// The server runs from the constructor to the destructor, which also ends a recording still
// running. Both processes die with the thread that created them, so a test that crashes leaves
// nothing behind either. Failures are never silent: isRunning() is false, or a recording call
// fails, and error() says why, with the tail of the process's own log.
class PrivateSoundServer {
public:
    // The null sink's format, which is also the recording's: 32-bit float, interleaved.
    explicit PrivateSoundServer(int rate = 48000, int channels = 2);
    ~PrivateSoundServer();
    PrivateSoundServer(const PrivateSoundServer&) = delete;
    PrivateSoundServer& operator=(const PrivateSoundServer&) = delete;

    bool isRunning() const;
    // Ends the server at once (SIGKILL), as when it crashes: its clients lose their connection.
    // A recording running ends with it; stopRecording() still returns what it had recorded.
    void kill();
    // Starts the server again at the same address, as a desktop restarts its sound server;
    // false, with error(), if it does not come back. A recording still running is discarded.
    bool restart();
    QString error() const { return m_error; }
    // How the server ended and the last lines of its own log, once it is no longer running.
    QString deathReport() const;

    int rate() const { return m_rate; }
    int channels() const { return m_channels; }
    // The server's address for PulseAudio clients ("unix:/…/native").
    QString address() const;
    QString sinkName() const;
    // The audio output, as a GStreamer bin description, that plays into the null sink; what
    // GstAudioPlayer takes as its sink description. A pipeline that opens a new stream with it
    // may lose the first ten or so milliseconds it sends: lead a sound to be measured with
    // silence.
    QString sinkDescription() const;

    // Starts recording the sink's monitor and returns once samples arrive; false if the
    // recorder does not run. One recording at a time.
    bool startRecording();
    // Stops the recorder and returns what the sink played since startRecording(); nullopt if
    // the recorder failed on the way. Sound still in the server's buffers is not waited for:
    // stop once the last sound has been heard.
    std::optional<Pcm> stopRecording();

private:
    enum class Answer { None, NoSink, Ready };

    bool makeDirectories();
    bool start();
    bool keepAwake();
    std::optional<QByteArray> pactl(const QStringList& arguments);
    Answer ask();
    bool sinkTicking();
    std::unique_ptr<QProcess> makeProcess() const;
    QString failure(const QString& what, const QString& logName) const;
    void stop(std::unique_ptr<QProcess>& process);

    int m_rate;
    int m_channels;
    QTemporaryDir m_dir;
    QString m_error;
    std::unique_ptr<QProcess> m_server;
    std::unique_ptr<QProcess> m_awake;
    std::unique_ptr<QProcess> m_recorder;
    int m_recordings = 0;
};
