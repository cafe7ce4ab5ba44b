#pragma once

#include <QDBusAbstractAdaptor>
#include <QStringList>

#include <functional>

// What the desktop may ask of the application itself through its media controls. An action
// left empty is not offered (its Can* property is false).
struct MprisApplicationActions {
    // Brings the main window to the front.
    std::function<void()> raise;
    // Ends the application.
    std::function<void()> quit;
};

// org.mpris.MediaPlayer2: who the player is, and raising or quitting the application.
class MprisRootAdaptor : public QDBusAbstractAdaptor {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.mpris.MediaPlayer2")
    Q_PROPERTY(bool CanQuit READ canQuit)
    Q_PROPERTY(bool CanRaise READ canRaise)
    Q_PROPERTY(bool HasTrackList READ no)
    Q_PROPERTY(QString Identity READ identity)
    Q_PROPERTY(QString DesktopEntry READ desktopEntry)
    Q_PROPERTY(QStringList SupportedUriSchemes READ none)
    Q_PROPERTY(QStringList SupportedMimeTypes READ none)
public:
    MprisRootAdaptor(QObject* parent, MprisApplicationActions actions);

    bool canQuit() const { return bool(m_actions.quit); }
    bool canRaise() const { return bool(m_actions.raise); }
    bool no() const { return false; }
    QString identity() const;
    QString desktopEntry() const;
    QStringList none() const { return {}; }

public slots:
    void Raise();
    void Quit();

private:
    MprisApplicationActions m_actions;
};
