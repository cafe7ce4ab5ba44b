#pragma once

#include "models/folder_entry.h"

#include <QAbstractListModel>
#include <QList>
#include <QStringList>
#include <QtQml/qqmlregistration.h>

#include <optional>

// The folder the program's own file chooser shows: its folders, then its files, with the files
// checked for a choice of several.
class FolderEntriesModel : public QAbstractListModel {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Owned by FallbackFileChooser")
public:
    enum Role {
        NameRole = Qt::UserRole + 1,
        IsFolderRole,
        // A file of a chooser that picks several, which carries a check mark.
        IsCheckableRole,
        IsCheckedRole,
        AccessibleNameRole,
    };

    explicit FolderEntriesModel(QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    // Replaces the rows; nothing is checked.
    void setEntries(QList<FolderEntry> entries, bool filesCheckable);
    const QList<FolderEntry>& entries() const { return m_entries; }
    void setChecked(int row, bool checked);
    bool isChecked(int row) const { return m_checked.value(row); }
    // The paths of the checked files, in the listed order.
    QStringList checkedPaths() const;

    // The folders in the folder, then its files that match one of the glob patterns (whatever
    // their case), each group in Romanian alphabetical order with numbers by their value; hidden
    // entries are left out. nullopt when the folder cannot be read.
    static std::optional<QList<FolderEntry>> list(const QString& folder,
                                                  const QStringList& patterns);
    // "Muzică, dosar"; "cântec.mp3, fișier", ", bifat" when checked.
    static QString accessibleName(const FolderEntry& entry, bool checked);

private:
    QList<FolderEntry> m_entries;
    QList<bool> m_checked;
    bool m_filesCheckable = false;
};
