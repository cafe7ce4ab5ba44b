/*
 * Renders journal entries as text, both as a one-line label for a row and as a CSV export of the
 * whole journal. Times are converted to the caller's time zone, and the wording for durations,
 * repetitions and end kinds comes from the shared text helpers. In the export, each field of an
 * entry passes through csvField before the row is joined.
 */
#include "journal_text.h"

#include "duration_text.h"

#include <QLocale>
#include <QStringList>

#include <algorithm>

using namespace std::chrono;

namespace {

QString csvField(const QString& value) {
    // A comma, quote or line break inside a bare field would be read as the end of the field or
    // row.
    static const QString needsQuotes = QStringLiteral(",\"\r\n");
    if (std::none_of(value.begin(), value.end(), [](QChar c) { return needsQuotes.contains(c); }))
        return value;
    QString quoted = value;
    // Inner quotes are doubled before the outer pair is added; the other way round would double
    // the outer ones too. The title a"b becomes "a""b".
    quoted.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    return QLatin1Char('"') + quoted + QLatin1Char('"');
}

QString yesNo(bool value) {
    return value ? QStringLiteral("da") : QStringLiteral("nu");
}

QString wholeSeconds(milliseconds value) {
    // Truncates, so 1999 ms is written as 1.
    return QString::number(duration_cast<std::chrono::seconds>(value).count());
}

} // namespace

QString journalDateTimeText(const QDateTime& moment, const QTimeZone& zone) {
    // A fixed locale keeps the month names Romanian whatever the system language is; static, so it
    // is built once.
    static const QLocale romanian(QLocale::Romanian, QLocale::Romania);
    return romanian.toString(moment.toTimeZone(zone), QStringLiteral("d MMMM yyyy, HH:mm"));
}

QString journalRepetitionsText(int count) {
    return QStringLiteral("%1 %2").arg(count).arg(repetitionWord(count));
}

QString journalRowLabel(const JournalEntry& entry, const QTimeZone& zone) {
    const JournalEntry::Fields& f = entry.fields();
    // Catalogue titles can contain a line break for display, so it becomes a space here to keep
    // the label on one line. The title is copied first because replace() changes the string in
    // place.
    return QStringList{journalDateTimeText(f.startedAt, zone),
                       QString(f.title).replace(u'\n', u' '),
                       journalRepetitionsText(f.repetitionsCompleted), endKindText(f.endKind),
                       formatLongDuration(entry.practisedTime())}
        .join(QStringLiteral(", "));
}

QByteArray journalCsv(const QList<JournalEntry>& entries, const QTimeZone& zone) {
    // These thirteen headings must stay in the same order as the fields list below, since nothing
    // else ties a value to its column. The music column is the inverse of the silent flag.
    QStringList lines{QStringLiteral(
        "Început,Sfârșit,Formulă,Variantă,Durata ciclului (s),Repetări cerute,Repetări "
        "încheiate,Muzică,Gong,Formulă de mulțumire,Pauză (s),Timp (s),Încheiere")};
    for (const JournalEntry& entry : entries) {
        const JournalEntry::Fields& f = entry.fields();
        const QStringList fields{
            f.startedAt.toTimeZone(zone).toString(Qt::ISODate),
            f.endedAt.toTimeZone(zone).toString(Qt::ISODate),
            f.title,
            f.isMale ? QStringLiteral("bărbați") : QStringLiteral("femei"),
            QString::number(f.cycleDuration.count()),
            QString::number(f.repetitionsAsked),
            QString::number(f.repetitionsCompleted),
            yesNo(!f.silent),
            yesNo(f.bell),
            yesNo(f.thanksgiving),
            wholeSeconds(f.paused),
            wholeSeconds(entry.practisedTime()),
            endKindText(f.endKind),
        };
        // Every field is escaped, though in practice it is the title that needs it: one with a
        // line break is exported intact inside quotes.
        QStringList escaped;
        for (const QString& field : fields)
            escaped << csvField(field);
        lines << escaped.join(QLatin1Char(','));
    }
    // Rows end in CRLF, the last one included. An empty journal still gives the heading row.
    return (lines.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n")).toUtf8();
}
