/*
 * Checks the texts made from journal entries and durations: the long duration wording, the CSV
 * export, and the label and details of a journal row. Nearly all entries come from entryTitled(),
 * one fixed session in which only the title and the ending vary, so the expected strings can be
 * written out in full. The CSV tests look at the raw text or at the rows cut out by csvLines().
 * The row tests ask for the label both directly and through the list model, which must agree.
 */
#include "models/duration_text.h"
#include "models/journal_text.h"
#include "providers/journal_list_model.h"

#include <QTest>

using namespace std::chrono;

namespace {

const QTimeZone zone("Europe/Bucharest");

// The start lies just after the spring change, so 04:05:06 has the offset +03:00 and is 01:05:06
// UTC. The elapsed 600 s less the 30 s pause give 570 s, which is the "9 min 30 s" and the 570
// expected further down; changing a number here changes those texts too.
JournalEntry entryTitled(const QString& title, JournalEndKind kind = JournalEndKind::Completed) {
    const QDateTime start(QDate(2026, 3, 29), QTime(4, 5, 6), zone);
    return JournalEntry({.id = QStringLiteral("e1"),
                         .startedAt = start.toUTC(),
                         .endedAt = start.toUTC().addSecs(570 + 30),
                         .title = title,
                         .isMale = false,
                         .cycleDuration = 90s,
                         .repetitionsAsked = 3,
                         .repetitionsCompleted = 2,
                         .silent = true,
                         .bell = true,
                         .thanksgiving = false,
                         .paused = 30s,
                         .endKind = kind,
                         .elapsed = 600s});
}

// The CSV's rows split by the line ends between them, the header first.
QStringList csvLines(const QByteArray& csv) {
    // The line end after the last row leaves an empty piece behind, which is dropped so that the
    // size is the number of rows. Only "\r\n" splits; a lone "\n" inside a quoted title stays in
    // its row.
    QStringList lines = QString::fromUtf8(csv).split(QStringLiteral("\r\n"));
    if (lines.last().isEmpty())
        lines.removeLast();
    return lines;
}

} // namespace

class TestJournalText : public QObject {
    Q_OBJECT

private slots:
    void longDuration_data() {
        // The values streamed into a row must have exactly the column's type, hence the
        // qint64(...) around each number.
        QTest::addColumn<qint64>("seconds");
        QTest::addColumn<QString>("expected");
        QTest::newRow("nothing") << qint64(0) << "0 min";
        QTest::newRow("seconds only") << qint64(45) << "45 s";
        QTest::newRow("minutes and seconds") << qint64(570) << "9 min 30 s";
        QTest::newRow("whole minutes") << qint64(600) << "10 min";
        // 3605 s is 1 h, 0 min and 5 s: a part that is zero is left out, also in the middle. Only
        // when all are zero does a part with a zero appear, as "0 min".
        QTest::newRow("hours and seconds, no minutes") << qint64(3605) << "1 h 5 s";
        QTest::newRow("all three") << qint64(2 * 3600 + 3 * 60 + 4) << "2 h 3 min 4 s";
    }
    void longDuration() {
        QFETCH(qint64, seconds);
        QFETCH(QString, expected);
        // Each duration is tried twice, so 0 s and 0.999 s both have to give "0 min"; rounding to
        // the nearest second would fail the second comparison.
        QCOMPARE(formatLongDuration(std::chrono::seconds(seconds)), expected);
        // A fraction of a second never shows.
        QCOMPARE(formatLongDuration(std::chrono::seconds(seconds) + 999ms), expected);
    }

    void csvEscapesFields_data() {
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("field");
        QTest::newRow("plain, with diacritics") << "Ființe defuncte"
                                                << "Ființe defuncte";
        QTest::newRow("comma") << "Mama, tata"
                               << "\"Mama, tata\"";
        // Each inner quote is doubled and the whole field is then put in quotes, so "mea" ends in
        // three quotes: two for the inner one and one that closes the field.
        QTest::newRow("quotes") << "Formula \"mea\""
                                << "\"Formula \"\"mea\"\"\"";
        QTest::newRow("comma, quote and diacritics") << "Înregistrare \"ș,ț\""
                                                     << "\"Înregistrare \"\"ș,ț\"\"\"";
        // The line break is kept as it is inside the quotes, neither removed nor turned into
        // "\r\n".
        QTest::newRow("line break") << "Comuniune cu\nBrahman"
                                    << "\"Comuniune cu\nBrahman\"";
    }
    void csvEscapesFields() {
        QFETCH(QString, title);
        QFETCH(QString, field);
        const QByteArray csv = journalCsv({entryTitled(title)}, zone);
        // UTF-8 as it is, without a byte-order mark.
        QVERIFY(csv.startsWith(QByteArray("Început,").data()));
        const QString text = QString::fromUtf8(csv);
        // One line end closes the header and one the entry's row. The "\n" of the two-line title
        // does not match, so the count holds for that row too, and section 1 is the whole entry.
        QCOMPARE(text.count(QStringLiteral("\r\n")), 2);
        const QString row = text.section(QStringLiteral("\r\n"), 1, 1);
        // Three values do not simply repeat a field: the music column says "nu" because silent is
        // true, the time column holds 570 without the pause, and both times are written in the
        // zone although the entry stores UTC.
        QCOMPARE(row, QStringLiteral("2026-03-29T04:05:06+03:00,2026-03-29T04:15:06+03:00,") +
                          field + QStringLiteral(",femei,90,3,2,nu,da,nu,30,570,finalizată"));
    }

    void csvHasAHeaderAndOneRowPerEntryInOrder() {
        const JournalEntry first = entryTitled(QStringLiteral("A"));
        // A second entry is made by editing a copy of the fields and building a new JournalEntry
        // from it.
        JournalEntry::Fields later =
            entryTitled(QStringLiteral("B"), JournalEndKind::Error).fields();
        // The start is in UTC, so going back 150 days keeps 01:05:06 UTC and lands on 30 October
        // 2025. Had it been a local time, 04:05:06 would have been kept and the change of offset
        // would not show. The end is then set again from the new start.
        later.startedAt = later.startedAt.addDays(-150);
        later.endedAt = later.startedAt.addSecs(60);
        later.paused = 0s;
        later.elapsed = 60s;
        // The older entry is passed second and must stay second; sorting by ascending date would
        // swap the rows.
        const QStringList lines = csvLines(journalCsv({first, JournalEntry(later)}, zone));
        QCOMPARE(lines.size(), 3);
        QCOMPARE(lines[0], QStringLiteral("Început,Sfârșit,Formulă,Variantă,Durata ciclului (s),"
                                          "Repetări cerute,Repetări încheiate,Muzică,Gong,"
                                          "Formulă de mulțumire,Pauză (s),Timp (s),Încheiere"));
        QVERIFY(lines[1].contains(QStringLiteral(",A,")));
        // 150 days earlier the clocks showed winter time: the same moment of the day in UTC
        // reads an hour earlier, with its own offset.
        QVERIFY(lines[2].startsWith(QStringLiteral("2025-10-30T03:05:06+02:00")));
        QVERIFY(lines[2].endsWith(QStringLiteral(",60,eroare")));
        // An empty journal still gives the header.
        QCOMPARE(csvLines(journalCsv({}, zone)).size(), 1);
    }

    void rowTexts_data() {
        QTest::addColumn<QString>("title");
        // The ending travels through the table as an int and is cast back to JournalEndKind in
        // rowTexts().
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("label");
        QTest::addColumn<QString>("details");
        QTest::newRow("completed") << "Dumnezeu Tatăl" << int(JournalEndKind::Completed)
                                   << "29 martie 2026, 04:05, Dumnezeu Tatăl, 2 repetări, "
                                      "finalizată, 9 min 30 s"
                                   << "2 repetări · 9 min 30 s · finalizată";
        QTest::newRow("no formula, stopped")
            << "Fără formulă" << int(JournalEndKind::Stopped)
            << "29 martie 2026, 04:05, Fără formulă, 2 repetări, oprită, 9 min 30 s"
            << "2 repetări · 9 min 30 s · oprită";
        QTest::newRow("interrupted") << "Mea" << int(JournalEndKind::Interrupted)
                                     << "29 martie 2026, 04:05, Mea, 2 repetări, întreruptă, 9 "
                                        "min 30 s"
                                     << "2 repetări · 9 min 30 s · întreruptă";
        // The label puts the title on one line, with a space for the line break. The details leave
        // the title out, so they differ between rows only in the ending.
        QTest::newRow("error, two-line title")
            << "Comuniune cu\nBrahman" << int(JournalEndKind::Error)
            << "29 martie 2026, 04:05, Comuniune cu Brahman, 2 "
               "repetări, eroare, 9 min 30 s"
            << "2 repetări · 9 min 30 s · eroare";
    }
    void rowTexts() {
        QFETCH(QString, title);
        QFETCH(int, kind);
        QFETCH(QString, label);
        QFETCH(QString, details);
        const JournalEntry entry = entryTitled(title, JournalEndKind(kind));
        QCOMPARE(journalRowLabel(entry, zone), label);

        JournalListModel model(zone);
        model.setEntries({entry});
        const QModelIndex row = model.index(0);
        QCOMPARE(model.data(row, JournalListModel::AccessibleNameRole).toString(), label);
        QCOMPARE(model.data(row, JournalListModel::DetailsTextRole).toString(), details);
        // Only an error marks the row as failed; stopped and interrupted sessions do not.
        QCOMPARE(model.data(row, JournalListModel::FailedRole).toBool(),
                 JournalEndKind(kind) == JournalEndKind::Error);
    }

    void oneRepetitionIsSingular() {
        QCOMPARE(journalRepetitionsText(1), QStringLiteral("1 repetare"));
        // Zero takes the plural form, so the singular cannot be chosen by "less than two".
        QCOMPARE(journalRepetitionsText(0), QStringLiteral("0 repetări"));
    }
};

QTEST_GUILESS_MAIN(TestJournalText)
#include "tst_journal_text.moc"
