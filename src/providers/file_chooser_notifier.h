#pragma once

#include "platform/file_chooser.h"
#include "providers/fallback_file_chooser.h"

#include <QCoro/QCoroTask>
#include <QObject>
#include <QString>
#include <QUrl>
#include <QtQml/qqmlregistration.h>

#include <functional>
#include <memory>

class QJSEngine;
class QQmlEngine;
class StateScope;

// Where the user picks the audio files to import and the file the journal is exported to: the
// desktop's chooser where it has one, else the program's own (one for each, shown by the screen
// it belongs to). What is chosen goes to the importer or the journal; a chooser that fails is
// reported through them. One choice at a time: a request while one is open is ignored.
class FileChooserNotifier : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(FallbackFileChooser* importChooser READ importChooser CONSTANT)
    Q_PROPERTY(FallbackFileChooser* exportChooser READ exportChooser CONSTANT)
public:
    // The import chooser starts in the folder importFolder gives at the time.
    using Folder = std::function<QString()>;
    FileChooserNotifier(StateScope& scope, std::shared_ptr<FileChooser> desktop,
                        Folder importFolder = &musicFolder, QObject* parent = nullptr);
    ~FileChooserNotifier() override;

    static FileChooserNotifier* create(QQmlEngine*, QJSEngine*);

    FallbackFileChooser* importChooser() { return &m_importChooser; }
    FallbackFileChooser* exportChooser() { return &m_exportChooser; }

    Q_INVOKABLE void chooseFilesToImport();
    Q_INVOKABLE void chooseExportFile();

    // The user's music folder, or the home folder where it does not exist.
    static QString musicFolder();
    static FileChoice importChoice(const QString& folder);
    // Proposes the suggested file, in its folder.
    static FileChoice exportChoice(const QUrl& suggested);

private:
    QCoro::Task<> _chooseFilesToImport();
    QCoro::Task<> _chooseExportFile();

    StateScope& m_scope;
    std::shared_ptr<FileChooser> m_desktop;
    Folder m_importFolder;
    FallbackFileChooser m_importChooser;
    FallbackFileChooser m_exportChooser;
    bool m_choosing = false;
};

FileChooserNotifier& fileChooserProvider(StateScope& scope);
