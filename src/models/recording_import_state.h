#pragma once

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

// What the import of audio files is doing, and what went wrong with the last ones. Immutable.
class RecordingImportState {
    Q_GADGET
    QML_VALUE_TYPE(recordingImportState)
    Q_PROPERTY(bool isBusy READ isBusy CONSTANT)
    Q_PROPERTY(QString importing READ importing CONSTANT)
    Q_PROPERTY(QString message READ message CONSTANT)
public:
    RecordingImportState() = default;
    RecordingImportState(QString importing, QString message)
        : m_importing(std::move(importing))
        , m_message(std::move(message)) {}

    bool isBusy() const { return !m_importing.isEmpty(); }
    // The name of the file being converted; empty when none is.
    QString importing() const { return m_importing; }
    // One line per file that could not be imported, in words for the user; empty when none.
    QString message() const { return m_message; }

    bool operator==(const RecordingImportState&) const = default;

private:
    QString m_importing;
    QString m_message;
};
