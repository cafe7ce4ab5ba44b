/*
 * Carries a file choice from request to result: it builds a FileChoice, asks whether the desktop's
 * chooser is available, awaits that one or its own fallback, and passes the chosen files to the
 * importer or the journal. The import and export coroutines follow the same steps and share
 * m_choosing, so either one blocks the other. Since the notifier can be destroyed while a chooser
 * is open, each coroutine checks a QPointer after waiting and before it touches a member again.
 */
#include "file_chooser_notifier.h"

#include "platform/app_log.h"
#include "platform/platform_error.h"
#include "platform/platform_registry.h"
#include "providers/journal_notifier.h"
#include "providers/recording_import_notifier.h"
#include "providers/state_scope.h"

#include <QDir>
#include <QFileInfo>
#include <QJSEngine>
#include <QPointer>
#include <QStandardPaths>

#include <utility>

namespace {

const QString kSource = QStringLiteral("FileChooserNotifier");

} // namespace

FileChooserNotifier::FileChooserNotifier(StateScope& scope, std::shared_ptr<FileChooser> desktop,
                                         Folder importFolder, QObject* parent)
    : QObject(parent)
    , m_scope(scope)
    , m_desktop(std::move(desktop))
    , m_importFolder(std::move(importFolder)) {}

FileChooserNotifier::~FileChooserNotifier() = default;

FileChooserNotifier* FileChooserNotifier::create(QQmlEngine*, QJSEngine*) {
    auto* notifier = &fileChooserProvider(*StateScope::root());
    // Without this the QML engine would take the singleton for its own and delete it, although the
    // scope holds it through a shared_ptr.
    QJSEngine::setObjectOwnership(notifier, QJSEngine::CppOwnership);
    return notifier;
}

QString FileChooserNotifier::musicFolder() {
    const QString music = QStandardPaths::writableLocation(QStandardPaths::MusicLocation);
    // The location can be named without existing on disk, so it is tested as a folder too.
    return !music.isEmpty() && QFileInfo(music).isDir() ? music : QDir::homePath();
}

FileChoice FileChooserNotifier::importChoice(const QString& folder) {
    return {.title = QStringLiteral("Importă fișiere audio"),
            .filters = {{QStringLiteral("Fișiere audio"),
                         {"*.mp3", "*.m4a", "*.aac", "*.wav", "*.ogg", "*.oga", "*.opus", "*.flac",
                          "*.aif", "*.aiff", "*.wma", "*.webm"}},
                        {QStringLiteral("Toate fișierele"), {"*"}}},
            .folder = folder};
}

// Splits the suggestion in two: "/home/ana/jurnal.csv" becomes the folder "/home/ana" and the
// proposed name "jurnal.csv".
FileChoice FileChooserNotifier::exportChoice(const QUrl& suggested) {
    const QFileInfo file(suggested.toLocalFile());
    return {.title = QStringLiteral("Exportă jurnalul"),
            .filters = {{QStringLiteral("Fișiere CSV"), {"*.csv"}}},
            .folder = file.absolutePath(),
            .fileName = file.fileName()};
}

void FileChooserNotifier::chooseFilesToImport() {
    // The returned task can be dropped because QCoro starts a coroutine at once and lets it run on
    // by itself. m_choosing is therefore set before this call returns, and a second request finds
    // it true.
    if (!m_choosing)
        _chooseFilesToImport();
}

void FileChooserNotifier::chooseExportFile() {
    if (!m_choosing)
        _chooseExportFile();
}

QCoro::Task<> FileChooserNotifier::_chooseFilesToImport() {
    m_choosing = true;
    QPointer<FileChooserNotifier> self(this);
    StateScope& scope = m_scope;
    // A local copy keeps the desktop chooser alive while it is awaited, even if the notifier and
    // its m_desktop go meanwhile.
    std::shared_ptr<FileChooser> desktop = m_desktop;
    const FileChoice choice = importChoice(m_importFolder());
    QList<QUrl> files;
    try {
        // The availability is asked for on each request, not remembered from an earlier one.
        const bool onDesktop = co_await desktop->isAvailable();
        if (!self)
            co_return;
        // One co_await per statement: GCC 12 loses one in either branch of a conditional.
        if (onDesktop)
            files = co_await desktop->openFiles(choice);
        else
            files = co_await m_importChooser.openFiles(choice);
    } catch (const PlatformError& e) {
        // The log line needs no member and is written even when the notifier is gone; telling the
        // user is left out in that case. After a failure files is still empty, so the code below
        // imports nothing.
        AppLog::error(kSource, QStringLiteral("The desktop's file chooser failed"), e.text());
        if (self)
            recordingImportProvider(scope).reportProblem(
                QStringLiteral("Fișierele nu au putut fi alese. Încearcă din nou."));
    }
    if (!self)
        co_return;
    // Reset before the files are handed over, so a new choice is possible as soon as the import
    // has been started.
    m_choosing = false;
    if (!files.isEmpty())
        recordingImportProvider(scope).importFiles(files);
}

QCoro::Task<> FileChooserNotifier::_chooseExportFile() {
    m_choosing = true;
    QPointer<FileChooserNotifier> self(this);
    StateScope& scope = m_scope;
    std::shared_ptr<FileChooser> desktop = m_desktop;
    const FileChoice choice = exportChoice(journalProvider(scope).suggestedExportFile());
    // Stays empty both on cancelling and on a failure, and so neither leads to an export.
    std::optional<QUrl> file;
    try {
        const bool onDesktop = co_await desktop->isAvailable();
        if (!self)
            co_return;
        if (onDesktop)
            file = co_await desktop->saveFile(choice);
        else
            file = co_await m_exportChooser.saveFile(choice);
    } catch (const PlatformError& e) {
        AppLog::error(kSource, QStringLiteral("The desktop's file chooser failed"), e.text());
        if (self)
            journalProvider(scope).reportError(
                QStringLiteral("Exportul nu a reușit: fișierul nu a putut fi ales."));
    }
    // This check serves the normal path and the caught error alike, since both continue here.
    if (!self)
        co_return;
    m_choosing = false;
    if (file)
        journalProvider(scope).exportCsv(*file);
}

FileChooserNotifier& fileChooserProvider(StateScope& scope) {
    return scope.obtain<FileChooserNotifier>(
        QStringLiteral("fileChooserProvider"), [](StateScope& s) {
            return std::make_shared<FileChooserNotifier>(
                s, PlatformRegistry::instance().create<FileChooser>(
                       PlatformRegistry::Kind::FileChooser));
        });
}
