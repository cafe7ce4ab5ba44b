#pragma once

#include "fake_audio_importer.h"
#include "fake_audio_player.h"
#include "fake_audio_recorder.h"
#include "fake_desktop_settings.h"
#include "fake_file_chooser.h"
#include "fake_journal_store.h"
#include "fake_periodic_timer.h"
#include "providers/recording_import_notifier.h"
#include "providers/recording_session_notifier.h"
#include "providers/recordings_notifier.h"
#include "providers/state_scope.h"

#include <QAccessible>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QJSEngine>
#include <QObject>
#include <QStringList>
#include <QTemporaryDir>
#include <QUrl>
#include <QVariantMap>
#include <QtGui/private/qguiapplication_p.h>
#include <QtQml/qqmlregistration.h>
#include <qpa/qplatformaccessibility.h>
#include <qpa/qplatformintegration.h>

class QQmlEngine;

// Lets QML tests drive the fakes behind the views.
class TestControls : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
public:
    TestControls(StateScope& scope, FakeAudioRecorder& recorder, FakePeriodicTimers& timers,
                 FakeAudioPlayer& player, FakeDesktopSettings& desktop, FakeAudioImporter& importer,
                 FakeFileChooser& fileChooser, FakeJournalStore& journalStore, QString musicFolder)
        : m_scope(scope)
        , m_recorder(recorder)
        , m_importer(importer)
        , m_timers(timers)
        , m_player(player)
        , m_desktop(desktop)
        , m_fileChooser(fileChooser)
        , m_journalStore(journalStore)
        , m_musicFolder(std::move(musicFolder)) {}

    // The controls of the test file being run; the engine only borrows them.
    static void setCurrent(TestControls* controls) { s_current = controls; }
    static TestControls* create(QQmlEngine*, QJSEngine*) {
        Q_ASSERT(s_current);
        QJSEngine::setObjectOwnership(s_current, QJSEngine::CppOwnership);
        return s_current;
    }

    // Ends the sound the session's player is playing, as the real player reports it.
    Q_INVOKABLE void completeSound() { m_player.complete(); }
    Q_INVOKABLE void reportPosition(int ms) {
        m_player.reportPosition(std::chrono::milliseconds(ms));
    }
    // The sources the session's player has loaded so far, in order.
    Q_INVOKABLE QStringList playerSources() const { return m_player.sources(); }
    Q_INVOKABLE void setReduceMotion(bool reduce) { m_desktop.set(m_desktop.dark, !reduce); }

    // As when a screen reader starts: controls then publish their own accessible role and
    // states, which may differ from what a view set.
    Q_INVOKABLE void setAccessibilityActive(bool active) {
        QGuiApplicationPrivate::platformIntegration()->accessibility()->setActive(active);
    }
    // What a screen reader is told about an item: role (a QAccessible::Role), name and states.
    Q_INVOKABLE QVariantMap accessibleOf(QObject* item) const {
        QAccessibleInterface* node = QAccessible::queryAccessibleInterface(item);
        if (!node)
            return {};
        const QAccessible::State state = node->state();
        return {{"role", int(node->role())},          {"name", node->text(QAccessible::Name)},
                {"checkable", bool(state.checkable)}, {"checked", bool(state.checked)},
                {"focusable", bool(state.focusable)}, {"disabled", bool(state.disabled)},
                {"selected", bool(state.selected)}};
    }
    // The actions a screen reader is offered on an item, in order, and doing one of them.
    Q_INVOKABLE QStringList actionNames(QObject* item) const {
        QAccessibleInterface* node = QAccessible::queryAccessibleInterface(item);
        return node && node->actionInterface() ? node->actionInterface()->actionNames()
                                               : QStringList();
    }
    Q_INVOKABLE void doAction(QObject* item, const QString& action) {
        if (QAccessibleInterface* node = QAccessible::queryAccessibleInterface(item))
            if (QAccessibleActionInterface* actions = node->actionInterface())
                actions->doAction(action);
    }
    // Writes a text field's whole text as a screen reader does (AT-SPI's SetTextContents);
    // false where the field offers no editing.
    Q_INVOKABLE bool writeAccessibleText(QObject* item, const QString& text) {
        QAccessibleInterface* node = QAccessible::queryAccessibleInterface(item);
        QAccessibleEditableTextInterface* editable = node ? node->editableTextInterface() : nullptr;
        if (!editable || !node->textInterface())
            return false;
        editable->replaceText(0, node->textInterface()->characterCount(), text);
        return true;
    }

    Q_INVOKABLE QString environment(const QString& name) const {
        return qEnvironmentVariable(name.toUtf8().constData());
    }

    // Each tick comes after another 100 ms of captured audio.
    Q_INVOKABLE void fireTicks(int count) {
        using namespace std::chrono_literals;
        for (int i = 0; i < count && m_timers.current(); ++i) {
            m_recorder.capture(100ms);
            m_timers.current()->fire();
        }
    }
    // Ends the oldest conversion of a file being imported: with the given length at -16 dBFS,
    // or failing with "tooLong", "noAudio", "unreadable" or "notWritten".
    Q_INVOKABLE void finishImport(int durationMs) {
        m_importer.finish({std::chrono::milliseconds(durationMs), QList<double>(5, -16.0)});
    }
    Q_INVOKABLE void failImport(const QString& failure) {
        m_importer.fail(failure == "tooLong"      ? ImportFailure::tooLong
                        : failure == "noAudio"    ? ImportFailure::noAudio
                        : failure == "notWritten" ? ImportFailure::notWritten
                                                  : ImportFailure::unreadable);
    }
    // A file (with a few bytes) for a file chooser to pick.
    Q_INVOKABLE QUrl writeFile(const QString& name) {
        QFile file(m_files.filePath(name));
        if (file.open(QIODevice::WriteOnly))
            file.write("RIFF");
        return QUrl::fromLocalFile(file.fileName());
    }
    // The folder the import chooser starts in, and a file (with a few bytes) under it, in
    // folders made as needed ("Colinde/a.mp3").
    Q_INVOKABLE QString musicFolder() const { return m_musicFolder; }
    Q_INVOKABLE QUrl writeMusicFile(const QString& relativePath) {
        const QString path = QDir(m_musicFolder).filePath(relativePath);
        QDir().mkpath(QFileInfo(path).absolutePath());
        QFile file(path);
        if (file.open(QIODevice::WriteOnly))
            file.write("RIFF");
        return QUrl::fromLocalFile(path);
    }
    // Whether the desktop has a chooser; what it was asked ({method, title, folder, fileName,
    // filters: names}), and its answer to the choice waiting: the files, or a failure.
    Q_INVOKABLE void setDesktopChooser(bool available) { m_fileChooser.setAvailable(available); }
    Q_INVOKABLE QVariantList desktopChooserCalls() const {
        QVariantList calls;
        for (const FakeFileChooser::Call& call : m_fileChooser.calls()) {
            QStringList filters;
            for (const FileFilter& filter : call.choice.filters)
                filters << filter.name;
            calls << QVariantMap{{"method", call.method},
                                 {"title", call.choice.title},
                                 {"folder", call.choice.folder},
                                 {"fileName", call.choice.fileName},
                                 {"filters", filters}};
        }
        return calls;
    }
    Q_INVOKABLE void answerDesktopChooser(const QList<QUrl>& files) { m_fileChooser.answer(files); }
    Q_INVOKABLE void failDesktopChooser() {
        m_fileChooser.fail(QStringLiteral("Simulated failure"));
    }
    // What the journal's store reports: "readWrite", "readOnly", "locked", "diskFull" or
    // "unavailable", and where a damaged journal was kept (or nothing).
    Q_INVOKABLE void setJournalStoreStatus(const QString& access, const QString& setAsidePath) {
        using Access = JournalStoreStatus::Access;
        m_journalStore.setStatus({.access = access == "readOnly"      ? Access::ReadOnly
                                            : access == "locked"      ? Access::Locked
                                            : access == "diskFull"    ? Access::DiskFull
                                            : access == "unavailable" ? Access::Unavailable
                                                                      : Access::ReadWrite,
                                  .setAsidePath = setAsidePath});
    }
    Q_INVOKABLE QString readFile(const QUrl& file) const {
        QFile in(file.toLocalFile());
        return in.open(QIODevice::ReadOnly) ? QString::fromUtf8(in.readAll()) : QString();
    }
    // Files opened with the program from outside its window.
    Q_INVOKABLE void openFiles(const QStringList& paths) {
        recordingImportProvider(m_scope).openFiles(paths);
    }
    Q_INVOKABLE int permissionChecks() const { return m_recorder.permissionChecks(); }
    // "granted", "refused" or "noDevice", as the next dialog will find it.
    Q_INVOKABLE void setAccess(const QString& access) {
        m_recorder.setAccess(access == "refused"    ? MicrophoneAccess::refused
                             : access == "noDevice" ? MicrophoneAccess::noDevice
                                                    : MicrophoneAccess::granted);
    }
    // The microphone goes away mid-recording; with lost, the recorder cannot keep the file.
    Q_INVOKABLE void interrupt(bool lost) {
        m_recorder.setFailing(FakeAudioRecorder::Operation::stop, lost);
        m_recorder.interrupt(QStringLiteral("The device went away"));
    }
    Q_INVOKABLE void setStopFails(bool fail) {
        m_recorder.setFailing(FakeAudioRecorder::Operation::stop, fail);
    }
    Q_INVOKABLE void setStopGate(bool gated) { m_recorder.setStopGate(gated); }
    Q_INVOKABLE void setAccessGate(bool gated) { m_recorder.setAccessGate(gated); }
    Q_INVOKABLE void openAccessGate() { m_recorder.openAccessGate(); }
    Q_INVOKABLE void openStopGate() { m_recorder.openStopGate(); }
    Q_INVOKABLE QStringList recorderCalls() const { return m_recorder.calls(); }
    Q_INVOKABLE bool fileExists(const QString& path) const { return QFile::exists(path); }
    Q_INVOKABLE QString sessionFilePath() const {
        return recordingSessionProvider(m_scope).state().filePath().value_or(QString());
    }
    Q_INVOKABLE QString sessionStatus() const {
        const RecordingSessionState& s = recordingSessionProvider(m_scope).state();
        return s.isIdle() ? "idle" : s.isRecording() ? "recording" : "paused";
    }
    Q_INVOKABLE QStringList recordingNames() const {
        QStringList names;
        for (const CustomRecording& r : recordingsProvider(m_scope).state())
            names << r.name();
        return names;
    }
    Q_INVOKABLE QVariantMap recording(int index) const {
        const CustomRecording r = recordingsProvider(m_scope).state().at(index);
        return {{"id", r.id()},
                {"name", r.name()},
                {"filePath", r.filePath()},
                {"durationMs", r.durationMs()}};
    }
    // Appends recordings named "Formula <n>" of the given length.
    Q_INVOKABLE void addRecordings(int count, int durationMs) {
        RecordingsNotifier& library = recordingsProvider(m_scope);
        for (int i = 0; i < count; ++i) {
            const QString id = QStringLiteral("recording_%1").arg(++m_nextId);
            library.add(CustomRecording(
                id, QStringLiteral("Formula %1").arg(m_nextId), "/nonexistent/" + id + ".m4a",
                std::chrono::milliseconds(durationMs), LocalDateTime::now()));
        }
    }

private:
    StateScope& m_scope;
    FakeAudioRecorder& m_recorder;
    FakeAudioImporter& m_importer;
    QTemporaryDir m_files;
    FakePeriodicTimers& m_timers;
    FakeAudioPlayer& m_player;
    FakeDesktopSettings& m_desktop;
    FakeFileChooser& m_fileChooser;
    FakeJournalStore& m_journalStore;
    QString m_musicFolder;
    int m_nextId = 0;
    static inline TestControls* s_current = nullptr;
};
