/*
 * Checks the systemd timer and service texts made for a reminder against systemd itself, by
 * running the systemd-analyze tool. Schedules are compared with their expected calendar
 * expression, which the tool then turns into a next ringing time. Both units are also written to a
 * temporary folder and verified there, once with the program present and once without it. The tool
 * must be installed: initTestCase runs first, and its failure keeps Qt Test from running the other
 * tests.
 */
#include "platform/reminder_units.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

namespace {

// The QFile destructor closes the file on return, so the text has left Qt's buffer before another
// process reads it.
bool write(const QString& path, const QString& text) {
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(text.toUtf8()) >= 0;
}

// What systemd itself makes of the two units: its verdict and what it printed.
std::pair<int, QString> verify(const QString& folder) {
    QProcess analyze;
    // The units are passed by bare name, so the working directory is what makes the tool find
    // these files.
    analyze.setWorkingDirectory(folder);
    analyze.start(QStringLiteral("systemd-analyze"),
                  {QStringLiteral("verify"), ReminderUnits::timerName, ReminderUnits::serviceName});
    analyze.waitForFinished();
    return {analyze.exitCode(), QString::fromUtf8(analyze.readAllStandardError())};
}

// The first time the calendar rings from a Sunday evening, as systemd computes it.
QString nextElapse(const QString& calendar) {
    QProcess analyze;
    // The base time is fixed, so results don't depend on the day of the run. At 23:00 on a Sunday,
    // 23:59 that day is still ahead, while 07:00 falls on Monday.
    analyze.start(
        QStringLiteral("systemd-analyze"),
        {QStringLiteral("calendar"), QStringLiteral("--base-time=2027-01-03 23:00:00"), calendar});
    analyze.waitForFinished();
    // The text after the first colon keeps the colons of the time, and its first three fields are
    // weekday, date and time, which drops the zone. Without such a line the result is empty and
    // the caller's comparison fails.
    for (const QString& line : QString::fromUtf8(analyze.readAllStandardOutput()).split(u'\n'))
        if (line.trimmed().startsWith(QStringLiteral("Next elapse:")))
            return line.section(u':', 1).trimmed().section(u' ', 0, 2);
    return {};
}

} // namespace

class TstReminderUnits : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() {
        if (QStandardPaths::findExecutable(QStringLiteral("systemd-analyze")).isEmpty())
            QFAIL("systemd-analyze is needed to check the units (Debian's systemd package)");
    }

    void timerRingsAtTheTimeAndDays_data() {
        QTest::addColumn<QTime>("time");
        QTest::addColumn<QList<int>>("days");
        QTest::addColumn<QString>("calendar");
        QTest::addColumn<QString>("next");
        QTest::newRow("every day, early")
            << QTime(7, 0) << QList<int>{1, 2, 3, 4, 5, 6, 7} << "*-*-* 07:00:00"
            << "Mon 2027-01-04 07:00:00";
        QTest::newRow("weekdays") << QTime(6, 5) << QList<int>{1, 2, 3, 4, 5}
                                  << "Mon,Tue,Wed,Thu,Fri *-*-* 06:05:00"
                                  << "Mon 2027-01-04 06:05:00";
        QTest::newRow("Sunday before midnight")
            << QTime(23, 59) << QList<int>{7} << "Sun *-*-* 23:59:00"
            << "Sun 2027-01-03 23:59:00";
        // Days 6, 3, 3 become "Wed,Sat": sorted and without the duplicate.
        QTest::newRow("midnight, Wednesday and Saturday, given out of order")
            << QTime(0, 0) << QList<int>{6, 3, 3} << "Wed,Sat *-*-* 00:00:00"
            << "Wed 2027-01-06 00:00:00";
        QTest::newRow("seconds dropped, days out of range ignored")
            << QTime(18, 30, 45) << QList<int>{0, 5, 8} << "Fri *-*-* 18:30:00"
            << "Fri 2027-01-08 18:30:00";
    }

    void timerRingsAtTheTimeAndDays() {
        QFETCH(QTime, time);
        QFETCH(QList<int>, days);
        QFETCH(QString, calendar);
        QFETCH(QString, next);
        const ReminderSchedule schedule(time, days);
        QCOMPARE(schedule.onCalendar(), calendar);
        // The newlines on both sides ask for the whole line, so a longer expression would not
        // match.
        QVERIFY(ReminderUnits::timer(schedule).contains(QStringLiteral("\nOnCalendar=") + calendar +
                                                        u'\n'));
        QCOMPARE(nextElapse(calendar), next);
    }

    // systemd accepts both units and finds the program, wherever it was installed: a space, a
    // specifier or a variable in the path reach ExecStart as they are.
    void systemdAcceptsTheUnits_data() {
        QTest::addColumn<QString>("folder");
        QTest::newRow("plain") << "bin";
        QTest::newRow("spaces") << "Programele mele/Velamor 2";
        QTest::newRow("specifier and variable") << "50% $HOME";
    }

    void systemdAcceptsTheUnits() {
        QFETCH(QString, folder);
        QTemporaryDir dir;
        QVERIFY(QDir(dir.path()).mkpath(folder));
        const QString program = dir.filePath(folder + QStringLiteral("/velamor"));
        // A copy of a real executable stands at the path, because the verdict also depends on the
        // ExecStart program being there.
        QVERIFY(QFile::copy(QStandardPaths::findExecutable(QStringLiteral("true")), program));
        const std::optional<QString> service = ReminderUnits::service(program);
        // QVERIFY leaves the function on failure, so the optional is not dereferenced when empty.
        QVERIFY(service);
        QVERIFY(write(dir.filePath(ReminderUnits::serviceName), *service));
        QVERIFY(write(dir.filePath(ReminderUnits::timerName),
                      ReminderUnits::timer(ReminderSchedule(QTime(7, 30), {1, 3}))));
        const auto [status, said] = verify(dir.path());
        QVERIFY2(status == 0, qPrintable(said));

        // The check itself is not blind: a path that does not exist is refused.
        QVERIFY(QFile::remove(program));
        QVERIFY(verify(dir.path()).first != 0);
    }

    // Paths systemd would refuse, or read as more than the program, make no service at all.
    void pathsSystemdCannotRunMakeNoService_data() {
        QTest::addColumn<QString>("path");
        // Copied as it is, the line break would end ExecStart and start a second directive.
        QTest::newRow("a line break") << "/opt/a\nExecStartPre=/bin/sh";
        QTest::newRow("a quote") << "/opt/\"x\"/velamor";
        QTest::newRow("a backslash") << "/opt/a\\b/velamor";
        QTest::newRow("relative") << "bin/velamor";
        QTest::newRow("empty") << "";
    }

    void pathsSystemdCannotRunMakeNoService() {
        QFETCH(QString, path);
        QCOMPARE(ReminderUnits::service(path), std::nullopt);
    }
};

QTEST_GUILESS_MAIN(TstReminderUnits)
#include "tst_reminder_units.moc"
