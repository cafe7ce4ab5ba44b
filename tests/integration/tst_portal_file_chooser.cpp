/*
 * Runs the portal file chooser against a fake portal living in the same process but on its own bus
 * connection, so calls, replies and Response signals travel through the real session bus. A test
 * sets how the fake will answer, starts a choice, and spins the event loop until the call is
 * recorded and the outcome has come back. The first test class checks the protocol itself: options
 * sent, request paths, cancelling, failure and stray signals. The second puts the same chooser
 * under the import and export notifiers and follows an answer to a recording, a journal file or an
 * error message. Both claim the portal's well-known bus name, so each registers its fake before
 * use and gives the name up in cleanup.
 */
#include "await_task.h"
#include "fake_app_directories.h"
#include "fake_audio_player.h"
#include "fake_audio_recorder.h"
#include "fake_journal_store.h"
#include "fake_preferences_store.h"
#include "log_capture.h"
#include "tone_file.h"

#include "platform/gst_audio_importer.h"
#include "platform/platform_error.h"
#include "platform/portal_file_chooser.h"
#include "platform/portal_request.h"
#include "providers/file_chooser_notifier.h"
#include "providers/journal_notifier.h"
#include "providers/recording_import_notifier.h"
#include "providers/recordings_notifier.h"
#include "providers/state_scope.h"
#include "services/blessing_audio_handler.h"
#include "services/recording_service.h"

#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusContext>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusObjectPath>
#include <QDBusReply>
#include <QFile>
#include <QGuiApplication>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QWindow>

using namespace std::chrono_literals;

namespace {

// The fake claims this real well-known name, and registerService succeeds only if nobody else
// holds it. That is why the tests need a private session bus, with no desktop portal running on
// it.
const QString portalService = QStringLiteral("org.freedesktop.portal.Desktop");
const QString portalPath = QStringLiteral("/org/freedesktop/portal/desktop");
const QString requestInterface = QStringLiteral("org.freedesktop.portal.Request");

// A filter as it crossed the bus: its name and its (kind, pattern) pairs.
using Patterns = QList<std::pair<uint, QString>>;
using Filters = QList<std::pair<QString, Patterns>>;

// Unpacks an array of (name, array of (kind, pattern)) by hand, in the exact nesting of the D-Bus
// type a(sa(us)). Each begin needs its matching end before the next element is read, or the cursor
// stays inside the inner container. An empty array gives an empty list.
Filters filtersOf(const QVariant& value) {
    Filters filters;
    // Const matters: on a non-const QDBusArgument, beginStructure() picks the overload that writes
    // instead of the one that reads.
    const QDBusArgument arg = value.value<QDBusArgument>();
    arg.beginArray();
    while (!arg.atEnd()) {
        QString name;
        Patterns patterns;
        arg.beginStructure();
        arg >> name;
        arg.beginArray();
        while (!arg.atEnd()) {
            uint kind = 0;
            QString pattern;
            arg.beginStructure();
            arg >> kind >> pattern;
            arg.endStructure();
            patterns.append({kind, pattern});
        }
        arg.endArray();
        arg.endStructure();
        filters.append({name, patterns});
    }
    arg.endArray();
    return filters;
}

// Sends the signal from whichever connection is passed in, and that connection becomes the sender
// the client sees. A failed QVERIFY here marks the test as failed but returns only from this
// function, so the caller carries on.
void emitResponse(QDBusConnection& bus, const QString& path, uint code, const QStringList& uris) {
    QDBusMessage signal = QDBusMessage::createSignal(path, requestInterface, "Response");
    // The two arguments, a uint and a string-to-variant map, match the signature that
    // ResponseSpy's slot is connected with.
    signal << code << QVariantMap{{"uris", uris}};
    QVERIFY(bus.send(signal));
}

// The desktop portal's file chooser, answering as the test tells it: after its reply (as a
// portal does), before it (which a client that listens late misses), or not until the test calls
// respond(); on the request's path, or on a handle of its own (as portals before the request
// path protocol did).
class FakeFileChooserPortal : public QObject, protected QDBusContext {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.portal.FileChooser")
    Q_PROPERTY(uint version READ version)
public:
    // AfterReply and BeforeReply answer by themselves with code and uris. Held sends nothing, so
    // the choice stays open until respond() is called or the portal goes away.
    enum class Answer { AfterReply, BeforeReply, Held };
    struct Call {
        QString method;
        QString parentWindow;
        QString title;
        QVariantMap options;
        // Taken from the path that was really used, so it holds the portal's own handle when
        // ownHandle is set.
        QString path; // where the answer goes
    };

    // QDBusConnection is a shared handle, so this copy is the same connection that registers the
    // portal's name. Answers therefore leave with the portal as their sender.
    explicit FakeFileChooserPortal(QDBusConnection bus)
        : m_bus(std::move(bus)) {}

    uint version() const { return 4; }

    // Read when a call arrives, like ownHandle, so both must be set before the choice is started.
    Answer answer = Answer::AfterReply;
    bool ownHandle = false;
    // Sent with uris in the automatic answers only; respond() takes its own code and files
    // instead.
    uint code = 0;
    QStringList uris;
    QList<Call> calls;

    // Answers the latest call only and needs at least one recorded, since last() on an empty list
    // is invalid. Wait for calls to grow, or for called(), first.
    void respond(uint responseCode, const QStringList& files) {
        emitResponse(m_bus, calls.last().path, responseCode, files);
    }

public slots:
    // Being public slots, OpenFile and SaveFile are exported as D-Bus methods under exactly these
    // names, and their parameter types form the wire signature. Renaming one or changing a type
    // breaks the match with the client's call.
    QDBusObjectPath OpenFile(const QString& parent, const QString& title,
                             const QVariantMap& options) {
        return take("OpenFile", parent, title, options);
    }
    QDBusObjectPath SaveFile(const QString& parent, const QString& title,
                             const QVariantMap& options) {
        return take("SaveFile", parent, title, options);
    }

signals:
    // Emitted once the call is in the list and before any answer goes out, so a listener may read
    // calls.last() at once.
    void called();

private:
    // Works only inside a call that came over the bus, because message() supplies the caller's
    // unique name. From that name and the caller's token it works out the same request path that
    // the client can predict before it calls.
    QDBusObjectPath take(const QString& method, const QString& parent, const QString& title,
                         const QVariantMap& options) {
        QString path = PortalRequest::requestPath(message().service(),
                                                  options.value("handle_token").toString());
        // The size is read before the call is appended, so the first handle ends in old/0 and the
        // second in old/1. Two requests never share a path.
        if (ownHandle)
            path =
                QStringLiteral("/org/freedesktop/portal/desktop/request/old/%1").arg(calls.size());
        calls.append({method, parent, title, options, path});
        emit called();
        // The reply leaves only when this slot returns. Sending now therefore puts the Response
        // ahead of the reply on the same connection, while the queued call runs from the event
        // loop after the reply has gone. The queued lambda copies path but reads code and uris
        // when it runs, and it is dropped if the portal is destroyed first.
        if (answer == Answer::BeforeReply)
            emitResponse(m_bus, path, code, uris);
        else if (answer != Answer::Held)
            QMetaObject::invokeMethod(
                this, [this, path] { emitResponse(m_bus, path, code, uris); },
                Qt::QueuedConnection);
        return QDBusObjectPath(path);
    }

    QDBusConnection m_bus;
};

} // namespace

// The macro specialises a Qt template and has to stand at global scope, so the unnamed namespace
// is closed before it and reopened after. It lets the enum serve as a test data column.
Q_DECLARE_METATYPE(FakeFileChooserPortal::Answer)

namespace {

// Sees every Response on a path, from anyone.
class ResponseSpy : public QObject {
    Q_OBJECT
public:
    // Counts signals whatever their content, so a test can wait until a stray Response has arrived
    // before checking that it had no effect.
    int seen = 0;
public slots:
    void onResponse(uint, const QVariantMap&) { ++seen; }
};

// A choice under way, and its outcome once it has one.
struct Outcome {
    // Set last, on success and on PlatformError alike, so once it is true files and error are
    // final. Any other exception leaves it false.
    bool done = false;
    // Empty both for a cancelled choice and for a failed one; error tells the two apart.
    QList<QUrl> files;
    std::optional<QString> error;
};

// Wraps the choice in a coroutine so a test can act while it is still pending. The choice and the
// shared outcome are taken by value and live in the coroutine's frame across the suspension, but
// chooser is a reference and must outlive it.
QCoro::Task<> open(FileChooser& chooser, FileChoice choice, std::shared_ptr<Outcome> out) {
    try {
        out->files = co_await chooser.openFiles(std::move(choice));
    } catch (const PlatformError& e) {
        out->error = e.text();
    }
    out->done = true;
}

const FileChoice importChoice = FileChooserNotifier::importChoice("/home/ana/Muzică");

} // namespace

class TstPortalFileChooser : public QObject {
    Q_OBJECT

    std::unique_ptr<QDBusConnection> m_service;
    std::unique_ptr<FakeFileChooserPortal> m_portal;
    // Numbers the connections, portal-1, portal-2 and so on. connectToBus hands back an existing
    // connection when its name is already in use, so a fresh name gives each test a fresh one.
    int m_round = 0;

    // The portal on a connection of its own, so calls and signals really cross the bus.
    void startPortal(bool withFileChooser = true) {
        // The object is registered before the name is claimed, so a client that sees the name
        // appear finds the chooser already there. With withFileChooser false the name is owned but
        // nothing answers at the path.
        m_portal = std::make_unique<FakeFileChooserPortal>(*m_service);
        if (withFileChooser)
            QVERIFY(m_service->registerObject(portalPath, m_portal.get(),
                                              QDBusConnection::ExportAllSlots |
                                                  QDBusConnection::ExportAllProperties));
        QVERIFY(m_service->registerService(portalService));
    }

    // Whether the program's connection has asked the bus for signals on the path.
    bool listensOn(const QString& path) {
        // The reply is a map from connection name to a list of rules. QtDBus can unpack it only
        // once that type is registered; registering it again does no harm.
        qDBusRegisterMetaType<QMap<QString, QStringList>>();
        const QDBusReply<QMap<QString, QStringList>> rules = m_service->call(
            QDBusMessage::createMethodCall("org.freedesktop.DBus", "/org/freedesktop/DBus",
                                           "org.freedesktop.DBus.Debug.Stats", "GetAllMatchRules"));
        // A bus without this statistics interface ends the whole program here. Returning false
        // instead would make the check that a request has stopped listening pass without proving
        // anything.
        if (!rules.isValid())
            qFatal("the bus lists no match rules: %s", qPrintable(rules.error().message()));
        const QString client = QDBusConnection::sessionBus().baseService();
        // A connection with no rules is absent from the map and yields an empty list, hence false.
        // The closing quote in the searched text keeps a longer path with the same beginning from
        // matching.
        for (const QString& rule : rules.value().value(client))
            if (rule.contains(QStringLiteral("path='%1'").arg(path)))
                return true;
        return false;
    }

    // Also runs when nothing is registered, as in cleanup after a test that never started a
    // portal, so the results are not checked.
    void stopPortal() {
        m_service->unregisterObject(portalPath);
        m_service->unregisterService(portalService);
    }

private slots:
    void init() {
        QVERIFY2(QDBusConnection::sessionBus().isConnected(), "run inside dbus-run-session");
        m_service = std::make_unique<QDBusConnection>(QDBusConnection::connectToBus(
            QDBusConnection::SessionBus, QStringLiteral("portal-%1").arg(++m_round)));
        QVERIFY(m_service->isConnected());
    }

    // The connection's name and registrations are needed first, so m_service goes last. The fake
    // holds a copy of the connection, and the link to the bus closes only when that copy and
    // m_service are both gone.
    void cleanup() {
        stopPortal();
        QDBusConnection::disconnectFromBus(m_service->name());
        m_portal.reset();
        m_service.reset();
    }

    // Goes through three states: no owner of the name, an owner without a chooser object, and a
    // full portal. One chooser is asked each time, so an earlier no must not stick.
    void availableOnlyWhereAPortalOffersAChooser() {
        PortalFileChooser chooser;
        LogCapture log;
        QVERIFY(!awaitTask(chooser.isAvailable()));
        QCOMPARE(log.from("PortalFileChooser").size(), 1);
        startPortal(false);
        QVERIFY(!awaitTask(chooser.isAvailable()));
        stopPortal();
        startPortal();
        QVERIFY(awaitTask(chooser.isAvailable()));
    }

    void asksForSeveralAudioFilesFromTheFolderGiven() {
        startPortal();
        // The URIs are percent-encoded as on the wire: %C4%83 is the two UTF-8 bytes of ă and %20
        // a space. They must come back as the plain local paths.
        m_portal->uris = QStringList{"file:///home/ana/Muzic%C4%83/a.mp3",
                                     "file:///home/ana/Muzic%C4%83/b%20c.ogg"};
        PortalFileChooser chooser;
        const QList<QUrl> files = awaitTask(chooser.openFiles(importChoice));
        QCOMPARE(files, (QList<QUrl>{QUrl::fromLocalFile("/home/ana/Muzică/a.mp3"),
                                     QUrl::fromLocalFile("/home/ana/Muzică/b c.ogg")}));

        QCOMPARE(m_portal->calls.size(), 1);
        const FakeFileChooserPortal::Call& call = m_portal->calls.first();
        QCOMPARE(call.method, "OpenFile");
        QCOMPARE(call.title, "Importă fișiere audio");
        // Not an X11 window here: the chooser stands alone.
        QCOMPARE(call.parentWindow, QString());
        QCOMPARE(call.options.value("multiple"), QVariant(true));
        // The folder travels as raw bytes with a closing NUL: 10 for /home/ana/, 5 for Muzic, 2
        // for ă and 1 for the NUL make 18. The length is given because a QByteArray built from the
        // literal alone would stop before the NUL.
        QCOMPARE(call.options.value("current_folder").toByteArray(),
                 QByteArray("/home/ana/Muzic\xc4\x83\0", 18));
        Patterns audio;
        for (const char* pattern : {"*.mp3", "*.m4a", "*.aac", "*.wav", "*.ogg", "*.oga", "*.opus",
                                    "*.flac", "*.aif", "*.aiff", "*.wma", "*.webm"})
            audio.append({0u, QString::fromLatin1(pattern)});
        // Lists compare in order, so the audio filter must come first, with its patterns in this
        // sequence.
        QCOMPARE(filtersOf(call.options.value("filters")),
                 (Filters{{"Fișiere audio", audio}, {"Toate fișierele", {{0u, "*"}}}}));
        const QString token = call.options.value("handle_token").toString();
        QVERIFY(!token.isEmpty());
        // The fake built its path from the sender the bus reported. Equality shows that the call
        // came from the program's session bus connection and carried the token used here.
        QCOMPARE(call.path,
                 PortalRequest::requestPath(QDBusConnection::sessionBus().baseService(), token));
    }

    void asksWhereToSaveUnderTheProposedName() {
        startPortal();
        // Differs from the proposed j.csv, so the test shows that the returned file is the
        // portal's answer and not the proposal.
        m_portal->uris = QStringList{"file:///home/ana/Documente/sesiuni.csv"};
        PortalFileChooser chooser;
        const std::optional<QUrl> file = awaitTask(chooser.saveFile(
            FileChooserNotifier::exportChoice(QUrl::fromLocalFile("/home/ana/Documente/j.csv"))));
        QCOMPARE(file, QUrl::fromLocalFile("/home/ana/Documente/sesiuni.csv"));
        const FakeFileChooserPortal::Call& call = m_portal->calls.first();
        QCOMPARE(call.method, "SaveFile");
        QCOMPARE(call.title, "Exportă jurnalul");
        QCOMPARE(call.options.value("current_name").toString(), "j.csv");
        // Folder and file name are sent apart: 19 bytes of path and the closing NUL make 20, while
        // j.csv goes in current_name.
        QCOMPARE(call.options.value("current_folder").toByteArray(),
                 QByteArray("/home/ana/Documente\0", 20));
        QCOMPARE(filtersOf(call.options.value("filters")),
                 (Filters{{"Fișiere CSV", {{0u, "*.csv"}}}}));
        QVERIFY(!call.options.contains("multiple"));
    }

    // However the portal's answer comes, it is heard: the client listens on the expected path
    // before it calls, and on the handle the call returns where that is another one.
    void hearsTheAnswerOnTheRequestsPath_data() {
        QTest::addColumn<FakeFileChooserPortal::Answer>("answer");
        QTest::addColumn<bool>("ownHandle");
        QTest::newRow("after the reply") << FakeFileChooserPortal::Answer::AfterReply << false;
        QTest::newRow("before the reply") << FakeFileChooserPortal::Answer::BeforeReply << false;
        // Such a portal's answer is lost if it comes before the reply; the user takes longer.
        QTest::newRow("on a handle of the portal's own, later")
            << FakeFileChooserPortal::Answer::Held << true;
    }
    void hearsTheAnswerOnTheRequestsPath() {
        QFETCH(FakeFileChooserPortal::Answer, answer);
        QFETCH(bool, ownHandle);
        startPortal();
        m_portal->answer = answer;
        m_portal->ownHandle = ownHandle;
        m_portal->uris = QStringList{"file:///tmp/a.mp3"};
        PortalFileChooser chooser;
        // Two choices in a row: each has its own request.
        for (int round = 0; round < 2; ++round) {
            auto outcome = std::make_shared<Outcome>();
            auto running = open(chooser, importChoice, outcome);
            if (answer == FakeFileChooserPortal::Answer::Held) {
                // Portal and client share this thread, so the wait has to run the event loop for
                // the fake's slot to be called at all.
                QTRY_COMPARE(m_portal->calls.size(), round + 1);
                // The handle is known to the client only from the reply, and the bus delivers a
                // signal only to connections with a matching rule. Answering before the rule
                // exists would lose the Response and leave the choice open.
                QTRY_VERIFY(listensOn(m_portal->calls.last().path));
                m_portal->respond(0, m_portal->uris);
            }
            QTRY_VERIFY(outcome->done);
            QCOMPARE(outcome->files, QList<QUrl>{QUrl::fromLocalFile("/tmp/a.mp3")});
        }
        QCOMPARE(m_portal->calls.size(), 2);
        QVERIFY(m_portal->calls[0].path != m_portal->calls[1].path);
        // Answered, a request listens no more.
        QVERIFY(!listensOn(m_portal->calls[0].path));
    }

    // Code 1 ends in an empty list without an error, and codes 2 and 7 in an error. Each answer
    // also carries a file, which must not show up in the outcome.
    void cancelledIsEmptyAndAFailureThrows_data() {
        QTest::addColumn<uint>("code");
        QTest::addColumn<bool>("fails");
        QTest::newRow("cancelled") << 1u << false;
        QTest::newRow("failed") << 2u << true;
        QTest::newRow("an unknown answer") << 7u << true;
    }
    void cancelledIsEmptyAndAFailureThrows() {
        QFETCH(uint, code);
        QFETCH(bool, fails);
        startPortal();
        m_portal->code = code;
        m_portal->uris = QStringList{"file:///tmp/ignored.mp3"};
        PortalFileChooser chooser;
        auto outcome = std::make_shared<Outcome>();
        auto running = open(chooser, importChoice, outcome);
        QTRY_VERIFY(outcome->done);
        QVERIFY(outcome->files.isEmpty());
        QCOMPARE(outcome->error.has_value(), fails);
    }

    // A Response elsewhere (another request's path) or from anyone but the portal is not the
    // answer.
    void ignoresResponsesNotMeantForTheRequest() {
        startPortal();
        m_portal->answer = FakeFileChooserPortal::Answer::Held;
        PortalFileChooser chooser;
        auto outcome = std::make_shared<Outcome>();
        auto running = open(chooser, importChoice, outcome);
        // Creating the spy after the choice has started is early enough: the fake's slot runs from
        // the event loop, which first turns in wait().
        QSignalSpy called(m_portal.get(), &FakeFileChooserPortal::called);
        QVERIFY(called.wait());
        const QString path = m_portal->calls.last().path;
        // The real path plus one letter, so comparing only the beginning of the path would wrongly
        // accept it.
        const QString elsewhere = path + QStringLiteral("x");

        ResponseSpy onPath;
        ResponseSpy onOtherPath;
        QDBusConnection client = QDBusConnection::sessionBus();
        // The empty service name accepts any sender. The spies sit on the program's own
        // connection, so their rules make the bus deliver both stray signals to it, whatever the
        // chooser itself has subscribed to.
        QVERIFY(client.connect(QString(), path, requestInterface, "Response", &onPath,
                               SLOT(onResponse(uint, QVariantMap))));
        QVERIFY(client.connect(QString(), elsewhere, requestInterface, "Response", &onOtherPath,
                               SLOT(onResponse(uint, QVariantMap))));
        // A separate connection has its own unique name and does not own the portal's, so a
        // Response from it has the right path but the wrong sender.
        QDBusConnection intruder =
            QDBusConnection::connectToBus(QDBusConnection::SessionBus, QStringLiteral("intruder"));
        emitResponse(*m_service, elsewhere, 0, {"file:///tmp/elsewhere.mp3"});
        emitResponse(intruder, path, 0, {"file:///tmp/intruder.mp3"});
        QTRY_COMPARE(onOtherPath.seen, 1);
        QTRY_COMPARE(onPath.seen, 1);
        // What came with those two signals has been handed out by now.
        QCoreApplication::processEvents();
        QVERIFY(!outcome->done);

        // The same request is still open after the strays, and the genuine answer must complete it
        // with its own file.
        m_portal->respond(0, {"file:///tmp/right.mp3"});
        QTRY_VERIFY(outcome->done);
        QCOMPARE(outcome->files, QList<QUrl>{QUrl::fromLocalFile("/tmp/right.mp3")});
        // The shared session bus connection outlives this test, so the spies' subscriptions are
        // taken off it before they go out of scope.
        client.disconnect(QString(), path, requestInterface, "Response", &onPath,
                          SLOT(onResponse(uint, QVariantMap)));
        client.disconnect(QString(), elsewhere, requestInterface, "Response", &onOtherPath,
                          SLOT(onResponse(uint, QVariantMap)));
        QDBusConnection::disconnectFromBus(intruder.name());
    }

    void aPortalThatLeavesEndsTheChoice() {
        startPortal();
        m_portal->answer = FakeFileChooserPortal::Answer::Held;
        PortalFileChooser chooser;
        auto outcome = std::make_shared<Outcome>();
        auto running = open(chooser, importChoice, outcome);
        // Waiting for the call makes the portal leave in the middle of a choice, not before it. No
        // Response will ever come, so only the loss of the name can end the wait, and it must end
        // as an error and not as an empty list.
        QTRY_COMPARE(m_portal->calls.size(), 1);
        stopPortal();
        QTRY_VERIFY(outcome->done);
        QVERIFY(outcome->error);
    }

    // The platform name is passed in, so no X11 session is needed. The id is written in
    // hexadecimal without a prefix: 255 would give x11:ff.
    void parentWindowIsTheX11WindowOnX11Only() {
        QWindow window;
        window.create();
        QCOMPARE(PortalFileChooser::parentWindow("xcb", &window),
                 QStringLiteral("x11:") + QString::number(window.winId(), 16));
        QCOMPARE(PortalFileChooser::parentWindow("wayland", &window), QString());
        QCOMPARE(PortalFileChooser::parentWindow("xcb", nullptr), QString());
    }
};

// The program's import and export through the portal: what it answers really becomes a
// recording (converted by GStreamer) or the journal's file.
class TstPortalChoices : public QObject {
    Q_OBJECT

    QTemporaryDir files;
    std::unique_ptr<QDBusConnection> service;
    std::unique_ptr<FakeFileChooserPortal> portal;
    std::unique_ptr<StateScope> scope;
    std::unique_ptr<FileChooserNotifier> notifier;

private slots:
    void init() {
        // One fixed name is enough here, because cleanup disconnects it and drops both references
        // before the next init.
        service = std::make_unique<QDBusConnection>(QDBusConnection::connectToBus(
            QDBusConnection::SessionBus, QStringLiteral("portal-choices")));
        portal = std::make_unique<FakeFileChooserPortal>(*service);
        QVERIFY(service->registerObject(portalPath, portal.get(),
                                        QDBusConnection::ExportAllSlots |
                                            QDBusConnection::ExportAllProperties));
        QVERIFY(service->registerService(portalService));

        scope = std::make_unique<StateScope>();
        scope->overrideWith<PreferencesStore>(QStringLiteral("sharedPreferencesProvider"),
                                              std::make_shared<FakePreferencesStore>());
        scope->overrideWith<RecordingService>(
            QStringLiteral("recordingServiceProvider"),
            std::make_shared<RecordingService>(std::make_shared<FakeAudioRecorder>(),
                                               std::make_shared<FakeAppDirectories>()));
        scope->overrideWith<RecordingImportNotifier>(
            QStringLiteral("recordingImportProvider"),
            std::make_shared<RecordingImportNotifier>(*scope,
                                                      std::make_shared<GstAudioImporter>()));
        auto handler = std::make_shared<BlessingAudioHandler>(std::make_shared<FakeAudioPlayer>());
        // The journal below takes the handler by plain reference, so the handler must outlive it.
        // The scope is given the shared pointer to that same object.
        scope->overrideWith<BlessingAudioHandler>(QStringLiteral("audioHandlerProvider"), handler);
        scope->overrideWith<JournalNotifier>(
            QStringLiteral("journalProvider"),
            std::make_shared<JournalNotifier>(*handler, std::make_shared<FakeJournalStore>()));
        notifier = std::make_unique<FileChooserNotifier>(
            *scope, std::make_shared<PortalFileChooser>(), [this] { return files.path(); });
    }

    // Taken down from the user to the used: the notifier refers to the scope, so it goes first,
    // and the connection goes after the fake that holds a copy of it.
    void cleanup() {
        notifier.reset();
        scope.reset();
        service->unregisterObject(portalPath);
        service->unregisterService(portalService);
        QDBusConnection::disconnectFromBus(service->name());
        portal.reset();
        service.reset();
    }

    void theFileChosenIsImported() {
        if (QStandardPaths::findExecutable("sox").isEmpty())
            QSKIP("sox makes the audio file");
        const QString tone = files.filePath("Cântec din portal.wav");
        const ToneFile wav{.seconds = 1.5, .codec = ToneFile::Codec::Wav};
        // write() reports a problem as text, so an empty string means the tone was written.
        QCOMPARE(wav.write(tone), QString());
        // Full encoding turns the â and the spaces into percent escapes. The recording's name
        // checked below thus also proves that they were decoded again.
        portal->uris = QStringList{QUrl::fromLocalFile(tone).toString(QUrl::FullyEncoded)};
        RecordingImportNotifier& importer = recordingImportProvider(*scope);
        RecordingsNotifier& library = recordingsProvider(*scope);

        notifier->chooseFilesToImport();
        QTRY_COMPARE(portal->calls.size(), 1);
        QCOMPARE(portal->calls[0].options.value("current_folder").toByteArray(),
                 QFile::encodeName(files.path()) + '\0');
        // The file is really converted, which can outlast the usual five seconds of QTRY_COMPARE.
        QTRY_COMPARE_WITH_TIMEOUT(library.state().size(), 1, 15000);
        const CustomRecording recording = library.state().first();
        QCOMPARE(recording.name(), "Cântec din portal");
        // Strictly between 1400 and 1600 ms passes, since a converted file need not keep its
        // length exactly.
        QVERIFY(std::chrono::abs(recording.duration() - 1500ms) < 100ms);
        QVERIFY(QFile::exists(recording.filePath()));
        QCOMPARE(importer.state().message(), QString());
        // The program's own chooser never opened.
        QVERIFY(!notifier->importChooser()->isOpen());
    }

    void aCancelledChoiceImportsNothing() {
        // A cancelled answer that still names a file: the importer's state must not change and the
        // library must stay empty.
        portal->code = 1;
        portal->uris = QStringList{"file:///tmp/nothing.wav"};
        QSignalSpy changes(&recordingImportProvider(*scope),
                           &RecordingImportNotifier::stateChanged);
        notifier->chooseFilesToImport();
        QTRY_COMPARE(portal->calls.size(), 1);
        // Answered: a second choice is asked for again.
        notifier->chooseFilesToImport();
        QTRY_COMPARE(portal->calls.size(), 2);
        QCOMPARE(changes.count(), 0);
        QVERIFY(recordingsProvider(*scope).state().isEmpty());
    }

    void aFailedChoiceIsReported() {
        LogCapture log;
        portal->code = 2;
        notifier->chooseFilesToImport();
        QTRY_COMPARE(recordingImportProvider(*scope).state().message(),
                     "Fișierele nu au putut fi alese. Încearcă din nou.");
        // Counted before the export starts, so only the import's failure can be in the log.
        QCOMPARE(log.from("FileChooserNotifier").size(), 1);
        QVERIFY(recordingsProvider(*scope).state().isEmpty());

        // The fake still answers with code 2. An export reports its failure through the journal's
        // message, not through the import state used above.
        notifier->chooseExportFile();
        JournalNotifier& journal = journalProvider(*scope);
        QTRY_COMPARE(journal.message(), "Exportul nu a reușit: fișierul nu a putut fi ales.");
        QVERIFY(journal.messageIsError());
    }

    void theJournalIsExportedWhereChosen() {
        const QString target = files.filePath("sesiuni.csv");
        portal->uris = QStringList{QUrl::fromLocalFile(target).toString()};
        notifier->chooseExportFile();
        JournalNotifier& journal = journalProvider(*scope);
        QTRY_COMPARE(journal.message(), "Jurnal exportat în sesiuni.csv");
        QVERIFY(QFile::exists(target));
        // The expected name is derived from the journal's own suggestion instead of being spelled
        // out. It is the name proposed to the portal, while the message above carries the name
        // that was chosen.
        const FileChoice proposed =
            FileChooserNotifier::exportChoice(journal.suggestedExportFile());
        QCOMPARE(portal->calls[0].options.value("current_name").toString(), proposed.fileName);
    }
};

int main(int argc, char** argv) {
    QGuiApplication app(argc, argv);
    TstPortalFileChooser chooser;
    TstPortalChoices choices;
    // The bitwise or runs both classes even if one fails, where a logical or would skip the
    // second. Their order is unspecified, so neither may rely on the other. With 1 failure in one
    // and 2 in the other the result is 3; it is zero only if both are zero.
    return QTest::qExec(&chooser, argc, argv) | QTest::qExec(&choices, argc, argv);
}

#include "tst_portal_file_chooser.moc"
