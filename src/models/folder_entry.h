#pragma once

#include <QString>

// One folder or file listed by the program's own file chooser. Immutable.
class FolderEntry {
public:
    FolderEntry(QString name, QString path, bool isFolder)
        : m_name(std::move(name))
        , m_path(std::move(path))
        , m_isFolder(isFolder) {}

    QString name() const { return m_name; }
    // Absolute.
    QString path() const { return m_path; }
    bool isFolder() const { return m_isFolder; }

    bool operator==(const FolderEntry&) const = default;

private:
    QString m_name;
    QString m_path;
    bool m_isFolder;
};
