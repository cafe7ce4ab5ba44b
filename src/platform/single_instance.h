#pragma once

#include <QLocalServer>
#include <QObject>
#include <QString>
#include <QStringList>

// Keeps one running instance per user: a later start hands its files over to the running one
// and asks it to come to the front.
class SingleInstance : public QObject {
    Q_OBJECT
public:
    explicit SingleInstance(QString key, QObject* parent = nullptr);

    // True when this process is the one that runs; false when another instance was asked to
    // raise its window and open files (absolute paths) instead.
    bool claim(const QStringList& files = {});

signals:
    void raiseRequested();
    // The files a later start was given, after its raiseRequested().
    void filesOpened(const QStringList& files);

private:
    void handleRequest(const QByteArray& request);

    QString m_key;
    QLocalServer m_server;
};
