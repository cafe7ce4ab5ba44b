#pragma once

#include <QLocalServer>
#include <QObject>
#include <QString>

// Keeps one running instance per user: a later start hands over to the running one and asks it
// to come to the front.
class SingleInstance : public QObject {
    Q_OBJECT
public:
    explicit SingleInstance(QString key, QObject* parent = nullptr);

    // True when this process is the one that runs; false when another instance was asked to
    // raise its window instead.
    bool claim();

signals:
    void raiseRequested();

private:
    QString m_key;
    QLocalServer m_server;
};
