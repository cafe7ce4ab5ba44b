/*
 * Has the desktop portal show its file chooser over D-Bus and turns the answer into URLs.
 * openFiles() and saveFile() each build an option map and pass it to ask(), which adds the
 * request's token, names the parent window, sends the call and waits for the response. The filters
 * travel as nested D-Bus structures, which is what the stream operators and the type registration
 * serve. A cancelled chooser gives an empty list, or nullopt from saveFile(); other failure codes
 * throw PlatformError.
 */
#include "portal_file_chooser.h"

#include "app_log.h"
#include "platform_error.h"
#include "portal_request.h"

#include <QCoro/QCoroDBus>
#include <QDBusArgument>
#include <QDBusMetaType>
#include <QFile>
#include <QGuiApplication>
#include <QWindow>

namespace {

const QString logSource = QStringLiteral("PortalFileChooser");
const QString portalService = QStringLiteral("org.freedesktop.portal.Desktop");
const QString portalPath = QStringLiteral("/org/freedesktop/portal/desktop");
const QString fileChooserInterface = QStringLiteral("org.freedesktop.portal.FileChooser");

// One pattern of a portal filter: kind 0 is a glob, 1 a MIME type.
struct PortalPattern {
    uint kind = 0;
    QString pattern;
};
// A filter as the portal takes it: (sa(us)).
struct PortalFilter {
    QString name;
    QList<PortalPattern> patterns;
};

// The order of the fields makes the D-Bus signature (us), so it must stay number first, text
// second.
QDBusArgument& operator<<(QDBusArgument& out, const PortalPattern& pattern) {
    out.beginStructure();
    out << pattern.kind << pattern.pattern;
    out.endStructure();
    return out;
}

// Nothing here reads a filter back, but registering a type with QtDBus takes both operators.
const QDBusArgument& operator>>(const QDBusArgument& in, PortalPattern& pattern) {
    in.beginStructure();
    in >> pattern.kind >> pattern.pattern;
    in.endStructure();
    return in;
}

QDBusArgument& operator<<(QDBusArgument& out, const PortalFilter& filter) {
    out.beginStructure();
    // The list is written through the pattern operator above and becomes the a(us) part of the
    // signature.
    out << filter.name << filter.patterns;
    out.endStructure();
    return out;
}

const QDBusArgument& operator>>(const QDBusArgument& in, PortalFilter& filter) {
    in.beginStructure();
    in >> filter.name >> filter.patterns;
    in.endStructure();
    return in;
}

} // namespace

// The macro has to stand at global scope, which is why the unnamed namespace is closed before it
// and opened again after.
Q_DECLARE_METATYPE(PortalPattern)
Q_DECLARE_METATYPE(PortalFilter)

namespace {

QVariant portalFilters(const QList<FileFilter>& filters) {
    // The initialiser of a static local runs once, on the first call. QtDBus cannot marshal these
    // types before they are registered, so it comes ahead of building the value.
    static const bool registered = [] {
        qDBusRegisterMetaType<PortalPattern>();
        qDBusRegisterMetaType<PortalFilter>();
        qDBusRegisterMetaType<QList<PortalPattern>>();
        qDBusRegisterMetaType<QList<PortalFilter>>();
        return true;
    }();
    Q_UNUSED(registered);
    QList<PortalFilter> out;
    for (const FileFilter& filter : filters) {
        PortalFilter portal{filter.name, {}};
        // A filter "Audio" with *.mp3 and *.wav becomes ("Audio", [(0, "*.mp3"), (0, "*.wav")]).
        for (const QString& pattern : filter.patterns)
            portal.patterns.append({0, pattern});
        out.append(portal);
    }
    return QVariant::fromValue(out);
}

// The portal takes folders as NUL-terminated bytes in the file system's encoding.
QByteArray portalPathBytes(const QString& folder) {
    // Added as a character, the NUL counts in the array's size and is sent along: "/tmp" goes out
    // as five bytes.
    return QFile::encodeName(folder) + '\0';
}

// The window the user works in: the one with the focus, else the first one shown.
const QWindow* workingWindow() {
    if (const QWindow* focused = QGuiApplication::focusWindow())
        return focused;
    for (const QWindow* window : QGuiApplication::topLevelWindows())
        if (window->isVisible())
            return window;
    return nullptr;
}

QStringList urisOf(const QVariant& value) {
    // The list may arrive still packed as a D-Bus argument or already as strings. A missing entry
    // is an invalid variant and ends as an empty list.
    if (value.canConvert<QDBusArgument>())
        return qdbus_cast<QStringList>(value.value<QDBusArgument>());
    return value.toStringList();
}

} // namespace

PortalFileChooser::PortalFileChooser(QDBusConnection bus)
    : m_bus(std::move(bus)) {}

QCoro::Task<bool> PortalFileChooser::isAvailable() {
    if (!m_bus.isConnected())
        co_return false;
    // A portal that runs or can be started answers for the interface only where it has a
    // chooser behind it.
    QDBusMessage call = QDBusMessage::createMethodCall(
        portalService, portalPath, QStringLiteral("org.freedesktop.DBus.Properties"),
        QStringLiteral("Get"));
    // The version itself is not looked at; a normal reply is enough to show that the interface is
    // there.
    call << fileChooserInterface << QStringLiteral("version");
    const QDBusMessage reply = co_await m_bus.asyncCall(call);
    if (reply.type() == QDBusMessage::ReplyMessage)
        co_return true;
    AppLog::info(logSource,
                 QStringLiteral("No desktop file chooser (%1), the program shows its own")
                     .arg(reply.errorMessage()));
    co_return false;
}

QString PortalFileChooser::parentWindow(const QString& platformName, const QWindow* window) {
    if (!window || platformName != QLatin1String("xcb"))
        return {};
    // Base 16 without padding: window id 255 gives "x11:ff".
    return QStringLiteral("x11:%1").arg(window->winId(), 0, 16);
}

QVariantMap PortalFileChooser::openOptions(const FileChoice& choice) {
    return {{QStringLiteral("multiple"), true},
            {QStringLiteral("filters"), portalFilters(choice.filters)},
            {QStringLiteral("current_folder"), portalPathBytes(choice.folder)}};
}

QVariantMap PortalFileChooser::saveOptions(const FileChoice& choice) {
    return {{QStringLiteral("current_name"), choice.fileName},
            {QStringLiteral("filters"), portalFilters(choice.filters)},
            {QStringLiteral("current_folder"), portalPathBytes(choice.folder)}};
}

QCoro::Task<QList<QUrl>> PortalFileChooser::openFiles(FileChoice choice) {
    // This is no coroutine, and choice ends when it returns; ask() takes its arguments by value,
    // so its own frame keeps them while it waits.
    return ask(QStringLiteral("OpenFile"), choice.title, openOptions(choice));
}

QCoro::Task<std::optional<QUrl>> PortalFileChooser::saveFile(FileChoice choice) {
    const QList<QUrl> files =
        co_await ask(QStringLiteral("SaveFile"), choice.title, saveOptions(choice));
    if (files.isEmpty())
        co_return std::nullopt;
    co_return files.constFirst();
}

QCoro::Task<QList<QUrl>> PortalFileChooser::ask(QString method, QString title,
                                                QVariantMap options) {
    // Made before the call because its token has to be among the options. As a local of the
    // coroutine it lives on until the response has been handled.
    PortalRequest request(m_bus);
    options.insert(QStringLiteral("handle_token"), request.token());
    QDBusMessage call =
        QDBusMessage::createMethodCall(portalService, portalPath, fileChooserInterface, method);
    call << parentWindow(QGuiApplication::platformName(), workingWindow()) << title << options;
    const PortalRequest::Response response = co_await request.send(call);
    switch (response.code) {
    case 0:
        break;
    // The user closed the chooser without choosing, which counts as an empty choice and not as an
    // error.
    case 1:
        co_return {};
    default:
        throw PlatformError(
            QStringLiteral("the desktop's chooser failed (response %1)").arg(response.code));
    }
    QList<QUrl> files;
    for (const QString& uri : urisOf(response.results.value(QStringLiteral("uris"))))
        files.append(QUrl(uri));
    co_return files;
}
