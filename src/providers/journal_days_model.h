#pragma once

#include "models/journal_statistics.h"

#include <QAbstractListModel>
#include <QtQml/qqmlregistration.h>

// The chart's days, oldest first: each bar's height as a share of the busiest day's, and what a
// screen reader says for it.
class JournalDaysModel : public QAbstractListModel {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Owned by JournalNotifier")
public:
    enum Role {
        FractionRole = Qt::UserRole + 1,
        // The day of the month, shown under today's bar and every seventh bar before it.
        LabelRole,
        AccessibleNameRole,
    };

    using QAbstractListModel::QAbstractListModel;

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    void setDays(QList<JournalStatistics::Day> days);

private:
    QList<JournalStatistics::Day> m_days;
    std::chrono::milliseconds m_busiest{0};
};
