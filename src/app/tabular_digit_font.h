#pragma once

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

// A font family whose digits all have the same advance, so running times do not jitter. The
// default font is kept when its digits already are tabular; otherwise the system's fixed font.
class TabularDigitFont : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(QString family READ family CONSTANT)
public:
    explicit TabularDigitFont(QObject* parent = nullptr);

    QString family() const { return m_family; }

    static bool hasTabularDigits(const QFont& font);

private:
    QString m_family;
};
