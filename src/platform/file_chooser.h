#pragma once

#include <QCoro/QCoroTask>
#include <QList>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <optional>

// A named group of glob patterns a chooser offers, such as "Fișiere CSV" with "*.csv".
struct FileFilter {
    QString name;
    QStringList patterns;

    bool operator==(const FileFilter&) const = default;
};

// What a chooser is asked: its title, the filters it offers (the first one in force), the
// absolute folder it starts in and, when saving, the proposed file name.
struct FileChoice {
    QString title;
    QList<FileFilter> filters;
    QString folder;
    QString fileName;

    bool operator==(const FileChoice&) const = default;
};

// The desktop's own file chooser. Every task resolves on the main thread's event loop, once the
// user has answered, which may take any time. A cancelled choice is an empty answer; a chooser
// that failed throws PlatformError. One choice at a time: callers wait for the answer before
// asking again.
class FileChooser {
public:
    virtual ~FileChooser() = default;

    // Whether the desktop has a chooser to ask now; false means the caller shows its own.
    virtual QCoro::Task<bool> isAvailable() = 0;
    // Existing files, one or several, as file:// URLs.
    virtual QCoro::Task<QList<QUrl>> openFiles(FileChoice choice) = 0;
    // The file to write, as a file:// URL; it may exist already.
    virtual QCoro::Task<std::optional<QUrl>> saveFile(FileChoice choice) = 0;
};
