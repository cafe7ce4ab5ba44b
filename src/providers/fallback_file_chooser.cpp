/*
 * Runs one file choice at a time as a coroutine: _choose() records the request, lists a folder
 * through show() and then waits until finish() has stored an answer. In between, the row, folder
 * and filter methods change the shared choice state and announce it with changed(). Both accept()
 * and cancel() end in finish(), so a cancelled choice is simply an empty list, which saveFile()
 * turns into nullopt.
 */
#include "fallback_file_chooser.h"

#include <QCoro/QCoroSignal>
#include <QDir>
#include <QFileInfo>

namespace {

// The extension a glob such as "*.csv" asks for; empty for "*" and anything more involved.
QString extensionOf(const QString& pattern) {
    // "*.csv" gives "csv", while "*.tar.gz" gives nothing because the second dot is neither a
    // letter nor a digit.
    if (!pattern.startsWith(QLatin1String("*.")))
        return {};
    const QString extension = pattern.mid(2);
    for (const QChar c : extension)
        if (!c.isLetterOrNumber())
            return {};
    return extension;
}

} // namespace

FallbackFileChooser::FallbackFileChooser(QObject* parent)
    : QObject(parent) {}

FallbackFileChooser::~FallbackFileChooser() = default;

QCoro::Task<QList<QUrl>> FallbackFileChooser::openFiles(FileChoice choice) {
    return _choose(std::move(choice), false);
}

QCoro::Task<std::optional<QUrl>> FallbackFileChooser::saveFile(FileChoice choice) {
    const QList<QUrl> files = co_await _choose(std::move(choice), true);
    if (files.isEmpty())
        co_return std::nullopt;
    co_return files.constFirst();
}

QCoro::Task<QList<QUrl>> FallbackFileChooser::_choose(FileChoice choice, bool save) {
    // The open choice must be finished before m_answer is replaced, because finish() writes
    // through m_answer; the other way round its caller would wait for an answer that never comes.
    if (m_open)
        finish({});
    auto answer = std::make_shared<std::optional<QList<QUrl>>>();
    m_answer = answer;
    m_choice = std::move(choice);
    m_save = save;
    m_filterIndex = 0;
    m_fileName = m_choice.fileName;
    m_open = true;
    show(QFileInfo(m_choice.folder).isDir() ? m_choice.folder : QDir::homePath());
    // The signal does not say which choice ended, so the loop trusts only this call's own answer
    // and goes back to waiting while that is unset.
    while (!*answer)
        co_await qCoro(this, &FallbackFileChooser::finished);
    co_return **answer;
}

QString FallbackFileChooser::acceptText() const {
    return m_save ? QStringLiteral("Salvează") : QStringLiteral("Deschide");
}

bool FallbackFileChooser::canGoUp() const {
    // An empty path has to be ruled out first, since QDir takes it for the current directory.
    return !m_folder.isEmpty() && !QDir(m_folder).isRoot();
}

QStringList FallbackFileChooser::filterNames() const {
    QStringList names;
    for (const FileFilter& filter : m_choice.filters)
        names << filter.name;
    return names;
}

void FallbackFileChooser::setFileName(const QString& name) {
    if (name == m_fileName)
        return;
    m_fileName = name;
    emit changed();
}

bool FallbackFileChooser::canAccept() const {
    if (!m_open)
        return false;
    if (!m_save)
        return !m_entries.checkedPaths().isEmpty();
    const QString name = m_fileName.trimmed();
    // The folder test uses the completed path: "jurnal" through "*.csv" is refused when a folder
    // named "jurnal.csv" exists there.
    return !name.isEmpty() && name != QLatin1String(".") && name != QLatin1String("..") &&
           !name.contains(u'/') && !QFileInfo(savePath(m_folder, name, patterns())).isDir();
}

void FallbackFileChooser::activate(int row) {
    if (!m_open || row < 0 || row >= m_entries.entries().size())
        return;
    // A copy, because show() replaces the list this entry comes from.
    const FolderEntry entry = m_entries.entries().at(row);
    if (entry.isFolder())
        show(entry.path());
    else if (m_save)
        setFileName(entry.name());
    else {
        m_entries.setChecked(row, !m_entries.isChecked(row));
        emit changed();
    }
}

void FallbackFileChooser::goUp() {
    if (m_open && canGoUp())
        show(QFileInfo(m_folder).absolutePath());
}

void FallbackFileChooser::goHome() {
    if (m_open)
        show(QDir::homePath());
}

void FallbackFileChooser::chooseFilter(int index) {
    if (!m_open || index < 0 || index >= m_choice.filters.size() || index == m_filterIndex)
        return;
    m_filterIndex = index;
    // Listing the same folder again applies the new patterns, and also drops the check marks, as
    // every successful show() does.
    show(m_folder);
}

void FallbackFileChooser::accept() {
    if (!canAccept())
        return;
    QList<QUrl> files;
    if (m_save)
        files << QUrl::fromLocalFile(savePath(m_folder, m_fileName.trimmed(), patterns()));
    else
        for (const QString& path : m_entries.checkedPaths())
            files << QUrl::fromLocalFile(path);
    finish(std::move(files));
}

void FallbackFileChooser::cancel() {
    if (m_open)
        finish({});
}

// Only the first pattern of the filter can supply an extension, and a name that has one keeps it:
// "jurnal.txt" stays "jurnal.txt" even through "*.csv".
QString FallbackFileChooser::savePath(const QString& folder, const QString& name,
                                      const QStringList& patterns) {
    QString file = name;
    const QString extension = patterns.isEmpty() ? QString() : extensionOf(patterns.constFirst());
    if (!extension.isEmpty() && QFileInfo(name).suffix().isEmpty())
        file += u'.' + extension;
    return QDir(folder).filePath(file);
}

void FallbackFileChooser::show(const QString& folder) {
    const std::optional<QList<FolderEntry>> listed = FolderEntriesModel::list(folder, patterns());
    if (!listed) {
        // The folder shown stays; the message says why the other one did not open.
        m_message = QStringLiteral("Dosarul „%1” nu poate fi deschis.").arg(folder);
        emit changed();
        return;
    }
    // cleanPath also drops a trailing slash, which goUp() depends on: the parent of "/home/ana" is
    // "/home", but QFileInfo would give "/home/ana" for "/home/ana/".
    m_folder = QDir::cleanPath(folder);
    m_entries.setEntries(*listed, !m_save);
    m_message =
        listed->isEmpty() ? QStringLiteral("Niciun fișier potrivit în acest dosar.") : QString();
    emit changed();
}

void FallbackFileChooser::finish(QList<QUrl> files) {
    *m_answer = std::move(files);
    // Closed before either signal goes out, so whoever reacts to them already reads isOpen as
    // false and may start another choice.
    m_open = false;
    emit changed();
    emit finished();
}

// With no filters the index 0 is already out of range; the empty list then lets every file
// through.
QStringList FallbackFileChooser::patterns() const {
    return m_filterIndex < m_choice.filters.size() ? m_choice.filters.at(m_filterIndex).patterns
                                                   : QStringList();
}
