#pragma once

#include <QObject>
#include <QtQml/qqmlregistration.h>

#include <memory>

class DesktopSettings;

// Whether the desktop asks for interface animations to be left out.
class MotionSettings : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(bool reduceMotion READ reduceMotion NOTIFY reduceMotionChanged)
public:
    // Reads the desktop portal.
    explicit MotionSettings(QObject* parent = nullptr);
    explicit MotionSettings(std::unique_ptr<DesktopSettings> settings, QObject* parent = nullptr);
    ~MotionSettings() override;

    bool reduceMotion() const;

signals:
    void reduceMotionChanged();

private:
    std::unique_ptr<DesktopSettings> m_settings;
};
