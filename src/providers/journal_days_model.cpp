/*
 * Feeds the practice chart its bars from a list of days that setDays replaces whole, with
 * m_busiest, worked out there, as the scale that data() divides by.
 */
#include "journal_days_model.h"

#include "models/duration_text.h"

#include <QLocale>

#include <algorithm>

using namespace std::chrono;

int JournalDaysModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(m_days.size());
}

QVariant JournalDaysModel::data(const QModelIndex& index, int role) const {
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const JournalStatistics::Day& day = m_days.at(index.row());
    switch (role) {
    case FractionRole:
        // With no practice at all the busiest day is zero, so the guard avoids dividing by it; 15
        // minutes against a busiest 60 gives 0.25.
        return m_busiest > 0ms ? double(day.practised.count()) / double(m_busiest.count()) : 0.0;
    case LabelRole:
        // Counts back from the last row: of 30 rows, 29, 22, 15, 8 and 1 get a label.
        return (m_days.size() - 1 - index.row()) % 7 == 0 ? QString::number(day.date.day())
                                                          : QString();
    case AccessibleNameRole: {
        static const QLocale romanian(QLocale::Romanian, QLocale::Romania);
        return romanian.toString(day.date, QStringLiteral("d MMMM")) + QStringLiteral(": ") +
               formatLongDuration(day.practised);
    }
    default:
        return {};
    }
}

QHash<int, QByteArray> JournalDaysModel::roleNames() const {
    return {
        {FractionRole, "fraction"}, {LabelRole, "label"}, {AccessibleNameRole, "accessibleName"}};
}

void JournalDaysModel::setDays(QList<JournalStatistics::Day> days) {
    beginResetModel();
    m_days = std::move(days);
    // Found before the reset ends, because views read the fractions again right after it.
    m_busiest = 0ms;
    for (const JournalStatistics::Day& day : m_days)
        m_busiest = std::max(m_busiest, day.practised);
    endResetModel();
}
