#pragma once

#include <QCoro/QCoroTask>
#include <QObject>
#include <QString>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

class StateScope;

// What the formula selection screen lists and marks, and the choices it makes, derived from
// the session configuration and the recordings library.
class FormulaSelectionModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    // Rows {id, title, subtitle, selected, accessibleName}; the first, with an empty id, is
    // "no formula".
    Q_PROPERTY(QVariantList options READ options NOTIFY changed)
    // Rows {id, name, durationText, selected, accessibleName}.
    Q_PROPERTY(QVariantList recordings READ recordings NOTIFY changed)
    Q_PROPERTY(bool canAddMore READ canAddMore NOTIFY changed)
    Q_PROPERTY(bool isMale READ isMale NOTIFY changed)
    Q_PROPERTY(QString genderAccessibleName READ genderAccessibleName NOTIFY changed)
public:
    explicit FormulaSelectionModel(QObject* parent = nullptr);
    FormulaSelectionModel(StateScope& scope, QObject* parent = nullptr);

    QVariantList options() const;
    QVariantList recordings() const;
    bool canAddMore() const;
    bool isMale() const;
    QString genderAccessibleName() const;

    // An empty id chooses no formula.
    Q_INVOKABLE void choose(const QString& id);
    Q_INVOKABLE void chooseGender(bool male);
    // Applies a rename dialog's answer: trimmed; empty or unchanged answers change nothing.
    Q_INVOKABLE void rename(const QString& id, const QString& currentName, const QString& answer);
    Q_INVOKABLE void deleteRecording(const QString& id);

signals:
    void changed();

private:
    StateScope& m_scope;
};
