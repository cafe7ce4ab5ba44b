#pragma once

#include "file_chooser.h"

#include <QDBusConnection>
#include <QVariantMap>

class QWindow;

// The desktop's chooser through the XDG desktop portal's FileChooser (OpenFile, SaveFile) on
// the session bus, over the window the user works in. Available while a portal that offers it
// runs or can be started by the bus.
class PortalFileChooser : public FileChooser {
public:
    explicit PortalFileChooser(QDBusConnection bus = QDBusConnection::sessionBus());

    QCoro::Task<bool> isAvailable() override;
    QCoro::Task<QList<QUrl>> openFiles(FileChoice choice) override;
    QCoro::Task<std::optional<QUrl>> saveFile(FileChoice choice) override;

    // The portal's name for the window a chooser is put over: "x11:<hex id>" on X11, nothing
    // elsewhere (the chooser then stands alone).
    static QString parentWindow(const QString& platformName, const QWindow* window);
    // The options of a call, without the request's token.
    static QVariantMap openOptions(const FileChoice& choice);
    static QVariantMap saveOptions(const FileChoice& choice);

private:
    QCoro::Task<QList<QUrl>> ask(QString method, QString title, QVariantMap options);

    QDBusConnection m_bus;
};
