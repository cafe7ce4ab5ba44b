#include "single_instance.h"

#include <QLocalSocket>
#include <QUrl>

namespace {

// "raise", then one file URL per line: encoded URLs hold no line breaks, whatever the path does.
const QByteArray raiseRequest = "raise";
constexpr int kTimeoutMs = 500;

} // namespace

SingleInstance::SingleInstance(QString key, QObject* parent)
    : QObject(parent)
    , m_key(std::move(key)) {
    m_server.setSocketOptions(QLocalServer::UserAccessOption);
    connect(&m_server, &QLocalServer::newConnection, this, [this] {
        while (QLocalSocket* socket = m_server.nextPendingConnection()) {
            // The request is whole once the sender has hung up.
            connect(socket, &QLocalSocket::disconnected, this, [this, socket] {
                handleRequest(socket->readAll());
                socket->deleteLater();
            });
        }
    });
}

void SingleInstance::handleRequest(const QByteArray& request) {
    const QList<QByteArray> lines = request.split('\n');
    if (lines.first() != raiseRequest)
        return;
    emit raiseRequested();
    QStringList files;
    for (const QByteArray& line : lines.mid(1)) {
        const QUrl url = QUrl::fromEncoded(line);
        if (url.isLocalFile())
            files << url.toLocalFile();
    }
    if (!files.isEmpty())
        emit filesOpened(files);
}

bool SingleInstance::claim(const QStringList& files) {
    QLocalSocket probe;
    probe.connectToServer(m_key);
    if (probe.waitForConnected(kTimeoutMs)) {
        QByteArray request = raiseRequest;
        for (const QString& file : files)
            request += '\n' + QUrl::fromLocalFile(file).toEncoded();
        probe.write(request);
        probe.waitForBytesWritten(kTimeoutMs);
        probe.disconnectFromServer();
        if (probe.state() != QLocalSocket::UnconnectedState)
            probe.waitForDisconnected(kTimeoutMs);
        return false;
    }
    // Nobody answers: whatever socket file is left belongs to a process that died.
    QLocalServer::removeServer(m_key);
    return m_server.listen(m_key);
}
