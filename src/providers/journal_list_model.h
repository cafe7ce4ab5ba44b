/*
 * Declares a read-only list model that holds its own list of entries and swaps it whole through
 * setEntries, so its owner passes the full list again after a change.
 */
#pragma once

#include "models/journal_entry.h"

#include <QAbstractListModel>
#include <QTimeZone>
#include <QtQml/qqmlregistration.h>

// The journal's sessions as the list shows them, newest first.
class JournalListModel : public QAbstractListModel {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Owned by JournalNotifier")
public:
    enum Role {
        // Starts above Qt::UserRole, which keeps these roles clear of Qt's built-in ones.
        DateTimeTextRole = Qt::UserRole + 1,
        TitleRole,
        DetailsTextRole,
        FailedRole,
        AccessibleNameRole,
    };

    explicit JournalListModel(QTimeZone zone, QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    void setEntries(QList<JournalEntry> entries);

    // "2 repetări · 9 min 30 s · finalizată".
    static QString detailsText(const JournalEntry& entry);

private:
    // Fixed for the model's life; start times are turned into text with it.
    QTimeZone m_zone;
    QList<JournalEntry> m_entries;
};
