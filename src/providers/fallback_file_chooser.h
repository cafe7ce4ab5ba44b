#pragma once

#include "platform/file_chooser.h"
#include "providers/folder_entries_model.h"

#include <QCoro/QCoroTask>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <QtQml/qqmlregistration.h>

#include <optional>

// The program's own file chooser, for a desktop without one: what ZenFileChooser shows and what
// it can do. It opens in the folder asked for (the home folder where that one is missing), lists
// it through the first filter, and answers once the user accepts or cancels. Opening files,
// several can be checked in one folder; saving, the name is typed or taken from a listed file.
class FallbackFileChooser : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Owned by FileChooserNotifier")
    Q_PROPERTY(bool isOpen READ isOpen NOTIFY changed)
    // Saving: a file name is asked for.
    Q_PROPERTY(bool isSave READ isSave NOTIFY changed)
    Q_PROPERTY(QString title READ title NOTIFY changed)
    // "Deschide" or "Salvează".
    Q_PROPERTY(QString acceptText READ acceptText NOTIFY changed)
    // The folder shown, as an absolute path.
    Q_PROPERTY(QString folder READ folder NOTIFY changed)
    Q_PROPERTY(bool canGoUp READ canGoUp NOTIFY changed)
    Q_PROPERTY(QStringList filterNames READ filterNames NOTIFY changed)
    Q_PROPERTY(int filterIndex READ filterIndex NOTIFY changed)
    Q_PROPERTY(QString fileName READ fileName WRITE setFileName NOTIFY changed)
    Q_PROPERTY(bool canAccept READ canAccept NOTIFY changed)
    // Why the list is empty, in words for the user; empty when it is not.
    Q_PROPERTY(QString message READ message NOTIFY changed)
    Q_PROPERTY(FolderEntriesModel* entries READ entries CONSTANT)
public:
    explicit FallbackFileChooser(QObject* parent = nullptr);
    ~FallbackFileChooser() override;

    // As FileChooser's: the files checked, or the file to write; empty when cancelled. A choice
    // still open is cancelled by the next one.
    QCoro::Task<QList<QUrl>> openFiles(FileChoice choice);
    QCoro::Task<std::optional<QUrl>> saveFile(FileChoice choice);

    bool isOpen() const { return m_open; }
    bool isSave() const { return m_save; }
    QString title() const { return m_choice.title; }
    QString acceptText() const;
    QString folder() const { return m_folder; }
    bool canGoUp() const;
    QStringList filterNames() const;
    int filterIndex() const { return m_filterIndex; }
    QString fileName() const { return m_fileName; }
    void setFileName(const QString& name);
    bool canAccept() const;
    QString message() const { return m_message; }
    FolderEntriesModel* entries() { return &m_entries; }

    // A folder opens; a file is checked or unchecked, or, saving, gives its name.
    Q_INVOKABLE void activate(int row);
    Q_INVOKABLE void goUp();
    Q_INVOKABLE void goHome();
    Q_INVOKABLE void chooseFilter(int index);
    // Does nothing while canAccept is false.
    Q_INVOKABLE void accept();
    Q_INVOKABLE void cancel();

    // The file a saved name stands for: in the folder, with the filter's extension where the
    // name has none ("jurnal" through "*.csv" is "jurnal.csv").
    static QString savePath(const QString& folder, const QString& name,
                            const QStringList& patterns);

signals:
    void changed();
    void finished();

private:
    QCoro::Task<QList<QUrl>> _choose(FileChoice choice, bool save);
    void show(const QString& folder);
    void finish(QList<QUrl> files);
    QStringList patterns() const;

    FileChoice m_choice;
    bool m_open = false;
    bool m_save = false;
    int m_filterIndex = 0;
    QString m_folder;
    QString m_fileName;
    QString m_message;
    FolderEntriesModel m_entries;
    // Per choice, so that an answer never reaches a later one.
    std::shared_ptr<std::optional<QList<QUrl>>> m_answer;
};
