#pragma once

#include "models/recording_import_state.h"

#include <QCoro/QCoroTask>
#include <QList>
#include <QObject>
#include <QStringList>
#include <QUrl>
#include <QtQml/qqmlregistration.h>

#include <functional>
#include <memory>
#include <optional>

class AudioImporter;
class QJSEngine;
class QQmlEngine;
class StateScope;
enum class ImportFailure;

// Turns audio files the user picks or opens with the program into recordings of the library:
// one after another, each converted to the library's format, named after its file, with its
// gain computed from its level as for a microphone recording. A file that cannot be imported
// adds nothing and leaves one line in the state's message.
class RecordingImportNotifier : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(RecordingImportState state READ state NOTIFY stateChanged)
public:
    // Milliseconds since the Unix epoch; gives the recording ids.
    using Clock = std::function<qint64()>;

    RecordingImportNotifier(StateScope& scope, std::shared_ptr<AudioImporter> importer,
                            Clock clock = {}, QObject* parent = nullptr);
    ~RecordingImportNotifier() override;

    static RecordingImportNotifier* create(QQmlEngine*, QJSEngine* engine);

    const RecordingImportState& state() const { return m_state; }

    // Files chosen in the file chooser; they join the files still waiting.
    Q_INVOKABLE void importFiles(const QList<QUrl>& files);
    // Files named on the command line or handed over by a second start, as absolute paths.
    void openFiles(const QStringList& paths);
    Q_INVOKABLE void dismissMessage();
    // A failure before any file reached the import (the file chooser's), shown as a file's is.
    void reportProblem(const QString& message);

    // The name a file's recording gets: the file's name without its extension, with control
    // characters and runs of white space made single spaces, at most 50 characters; nullopt
    // when nothing of it is left.
    static std::optional<QString> nameFor(const QUrl& file);
    static QString messageFor(ImportFailure failure, const QString& fileName);

signals:
    void stateChanged();
    // Files came from outside the window: the view shows the library they go to.
    void filesOpened();

private:
    void setState(RecordingImportState state);
    QCoro::Task<> _importQueued();
    // The message for the file when it could not be imported.
    QCoro::Task<std::optional<QString>> _importOne(QUrl file);

    StateScope& m_scope;
    std::shared_ptr<AudioImporter> m_importer;
    Clock m_clock;
    RecordingImportState m_state;
    QList<QUrl> m_queue;
    bool m_running = false;
};

RecordingImportNotifier& recordingImportProvider(StateScope& scope);
