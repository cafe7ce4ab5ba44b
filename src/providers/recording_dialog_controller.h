#pragma once

#include <QCoro/QCoroTask>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariant>
#include <QtQml/qqmlregistration.h>

#include <chrono>
#include <optional>

class StateScope;
enum class MicrophoneAccess;

// The state and actions of one open recording dialog; the view only shows what it says.
// Destroying it while a recording runs discards that recording; a recording stopped but never
// saved is deleted too, so no file outlives the dialog without a library entry.
class RecordingDialogController : public QObject {
    Q_OBJECT
    QML_ELEMENT
    // "permission", "naming", "ready" or "recorder".
    Q_PROPERTY(QString view READ view NOTIFY changed)
    // The permission view says there is no capture device rather than that access was refused.
    Q_PROPERTY(bool noMicrophone READ noMicrophone NOTIFY changed)
    Q_PROPERTY(bool isPaused READ isPaused NOTIFY changed)
    Q_PROPERTY(bool isSaving READ isSaving NOTIFY changed)
    Q_PROPERTY(bool canStop READ canStop NOTIFY changed)
    Q_PROPERTY(QString elapsedText READ elapsedText NOTIFY changed)
    Q_PROPERTY(QString remainingText READ remainingText NOTIFY changed)
    Q_PROPERTY(QString maximumText READ maximumText CONSTANT)
    Q_PROPERTY(QString proposedName READ proposedName NOTIFY changed)
    // What went wrong with the microphone, in words for the user; empty when nothing did.
    Q_PROPERTY(QString message READ message NOTIFY changed)
public:
    explicit RecordingDialogController(QObject* parent = nullptr);
    RecordingDialogController(StateScope& scope, QObject* parent = nullptr);
    ~RecordingDialogController() override;

    QString view() const;
    bool noMicrophone() const;
    bool isPaused() const;
    bool isSaving() const { return m_isSaving; }
    bool canStop() const;
    QString elapsedText() const;
    QString remainingText() const;
    QString maximumText() const;
    QString proposedName() const { return m_proposedName; }
    QString message() const { return m_message; }

    Q_INVOKABLE void startRecording();
    Q_INVOKABLE void togglePause();
    Q_INVOKABLE void stopRecording();
    Q_INVOKABLE void saveRecording(const QString& name);
    Q_INVOKABLE void cancel();

signals:
    void changed();
    // The sheet should close; result is the saved CustomRecording, or undefined.
    void closeRequested(const QVariant& result);

private:
    QCoro::Task<> _checkPermission();
    QCoro::Task<> _startRecording();
    QCoro::Task<> _togglePause();
    QCoro::Task<> _stopRecording(bool interrupted);
    QCoro::Task<> _cancel();
    void onSessionChanged();
    void setMessage(const QString& message);

    StateScope& m_scope;
    bool m_isSaving = false;
    bool m_permissionDenied = false;
    std::optional<MicrophoneAccess> m_access;
    // "Începe" came before the answer on the microphone; it starts once the answer is in.
    bool m_startRequested = false;
    bool m_showNameInput = false;
    bool m_stopping = false;
    bool m_saved = false;
    std::optional<QString> m_filePath;
    std::chrono::microseconds m_duration{0};
    double m_volumeGain = 1.0;
    QString m_proposedName;
    QString m_message;
};
