/*
 * Holds one folder's listing as a flat list model and remembers which of its files are checked.
 * The static list() reads and sorts a folder without touching any model; its result is then given
 * to setEntries(), which replaces all rows at once. m_entries and m_checked run in parallel, one
 * flag for each row, and have to change together. Checks go through setChecked(), which keeps
 * folders and single-file listings free of them, so checkedPaths() can rely on the flags alone.
 */
#include "folder_entries_model.h"

#include <QCollator>
#include <QDir>
#include <QFileInfo>
#include <QLocale>
#include <QRegularExpression>

#include <algorithm>

FolderEntriesModel::FolderEntriesModel(QObject* parent)
    : QAbstractListModel(parent) {}

int FolderEntriesModel::rowCount(const QModelIndex& parent) const {
    // A flat list has no children, so a valid parent has zero rows.
    return parent.isValid() ? 0 : static_cast<int>(m_entries.size());
}

QVariant FolderEntriesModel::data(const QModelIndex& index, int role) const {
    // Refuses an invalid, foreign or out-of-range index, which makes the two at() calls below
    // valid.
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const FolderEntry& entry = m_entries.at(index.row());
    const bool checked = m_checked.at(index.row());
    switch (role) {
    case NameRole:
        return entry.name();
    case IsFolderRole:
        return entry.isFolder();
    case IsCheckableRole:
        return m_filesCheckable && !entry.isFolder();
    case IsCheckedRole:
        return checked;
    case AccessibleNameRole:
        return accessibleName(entry, checked);
    default:
        return {};
    }
}

QHash<int, QByteArray> FolderEntriesModel::roleNames() const {
    return {{NameRole, "name"},
            {IsFolderRole, "isFolder"},
            {IsCheckableRole, "isCheckable"},
            {IsCheckedRole, "isChecked"},
            {AccessibleNameRole, "accessibleName"}};
}

void FolderEntriesModel::setEntries(QList<FolderEntry> entries, bool filesCheckable) {
    beginResetModel();
    m_entries = std::move(entries);
    // Sized to the new rows with every flag false; a flag kept from the old listing would mark an
    // unrelated file.
    m_checked = QList<bool>(m_entries.size(), false);
    m_filesCheckable = filesCheckable;
    endResetModel();
}

void FolderEntriesModel::setChecked(int row, bool checked) {
    // The last condition drops a change to the value already held, so views are not told of a
    // change that did not happen.
    if (row < 0 || row >= m_entries.size() || m_entries.at(row).isFolder() || !m_filesCheckable ||
        m_checked.at(row) == checked)
        return;
    m_checked[row] = checked;
    const QModelIndex changed = index(row);
    // The accessible name is announced as well, because it ends in ", bifat" only while the file
    // is checked.
    emit dataChanged(changed, changed, {IsCheckedRole, AccessibleNameRole});
}

QStringList FolderEntriesModel::checkedPaths() const {
    QStringList paths;
    for (qsizetype row = 0; row < m_entries.size(); ++row)
        if (m_checked.at(row))
            paths << m_entries.at(row).path();
    return paths;
}

std::optional<QList<FolderEntry>> FolderEntriesModel::list(const QString& folder,
                                                           const QStringList& patterns) {
    const QDir dir(folder);
    // nullopt means the folder could not be read; a readable folder with nothing suitable gives an
    // empty list instead, and the caller words the two differently.
    if (!dir.exists() || !dir.isReadable())
        return std::nullopt;
    QList<QRegularExpression> globs;
    // The converted expression is anchored to the whole name: "*.mp3" matches "a.mp3" and "A.MP3",
    // but not "a.mp3.txt".
    for (const QString& pattern : patterns)
        globs << QRegularExpression(QRegularExpression::wildcardToRegularExpression(pattern),
                                    QRegularExpression::CaseInsensitiveOption);
    const auto matches = [&globs](const QString& name) {
        return globs.isEmpty() ||
               std::any_of(globs.cbegin(), globs.cend(), [&name](const QRegularExpression& glob) {
                   return glob.match(name).hasMatch();
               });
    };

    QList<FolderEntry> folders;
    QList<FolderEntry> files;
    // Hidden ones are not asked for; a link counts as what it leads to.
    for (const QFileInfo& info :
         dir.entryInfoList(QDir::AllDirs | QDir::Files | QDir::NoDotAndDotDot)) {
        // Folders skip the patterns, otherwise a filter such as "*.csv" would hide the way to the
        // folders below.
        if (info.isDir())
            folders << FolderEntry(info.fileName(), info.absoluteFilePath(), true);
        else if (matches(info.fileName()))
            files << FolderEntry(info.fileName(), info.absoluteFilePath(), false);
    }
    // The locale is fixed, so the order does not follow the system's language. Numeric mode puts
    // "2.mp3" before "10.mp3", where comparing characters would reverse them.
    QCollator collator{QLocale(QLocale::Romanian, QLocale::Romania)};
    collator.setNumericMode(true);
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    const auto byName = [&collator](const FolderEntry& a, const FolderEntry& b) {
        const int order = collator.compare(a.name(), b.name());
        // Names that differ only in case still come in one order.
        return order != 0 ? order < 0 : a.name() < b.name();
    };
    std::sort(folders.begin(), folders.end(), byName);
    std::sort(files.begin(), files.end(), byName);
    // The groups are sorted apart and joined here, which keeps every folder above the first file.
    return folders + files;
}

QString FolderEntriesModel::accessibleName(const FolderEntry& entry, bool checked) {
    if (entry.isFolder())
        return entry.name() + QStringLiteral(", dosar");
    return entry.name() + QStringLiteral(", fișier") + (checked ? QStringLiteral(", bifat") : "");
}
