/*
 * Turns journal entries into the texts of the session list, one row per entry in the order
 * setEntries received them, formatting each text when a view asks for it and dates in the zone
 * given at construction.
 */
#include "journal_list_model.h"

#include "models/duration_text.h"
#include "models/journal_text.h"

#include <QStringList>

JournalListModel::JournalListModel(QTimeZone zone, QObject* parent)
    : QAbstractListModel(parent)
    , m_zone(std::move(zone)) {}

int JournalListModel::rowCount(const QModelIndex& parent) const {
    // A flat list: rows have no children, so a valid parent has none to count.
    return parent.isValid() ? 0 : static_cast<int>(m_entries.size());
}

QVariant JournalListModel::data(const QModelIndex& index, int role) const {
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const JournalEntry& entry = m_entries.at(index.row());
    switch (role) {
    case DateTimeTextRole:
        return journalDateTimeText(entry.fields().startedAt, m_zone);
    case TitleRole:
        // Works on a copy, so the entry keeps its line breaks while the row shows a single line.
        return QString(entry.fields().title).replace(u'\n', u' ');
    case DetailsTextRole:
        return detailsText(entry);
    case FailedRole:
        // Only an error marks the row; a stopped or interrupted session does not count as failed.
        return entry.fields().endKind == JournalEndKind::Error;
    case AccessibleNameRole:
        return journalRowLabel(entry, m_zone);
    default:
        return {};
    }
}

QHash<int, QByteArray> JournalListModel::roleNames() const {
    return {{DateTimeTextRole, "dateTimeText"},
            {TitleRole, "title"},
            {DetailsTextRole, "detailsText"},
            {FailedRole, "failed"},
            {AccessibleNameRole, "accessibleName"}};
}

void JournalListModel::setEntries(QList<JournalEntry> entries) {
    beginResetModel();
    m_entries = std::move(entries);
    endResetModel();
}

QString JournalListModel::detailsText(const JournalEntry& entry) {
    return QStringList{journalRepetitionsText(entry.fields().repetitionsCompleted),
                       formatLongDuration(entry.practisedTime()),
                       endKindText(entry.fields().endKind)}
        .join(QStringLiteral(" · "));
}
