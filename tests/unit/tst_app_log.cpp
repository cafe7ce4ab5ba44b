/*
 * Checks the two ways a log entry takes: the printed line shows control characters as visible
 * escapes, while the entry given to the sink keeps the raw text. Each row logs its name once, with
 * a Qt message handler and a sink installed just for that call.
 */
#include "platform/app_log.h"

#include <QTest>

namespace {

// Shared state, because a Qt message handler is a plain function and can capture nothing; init()
// empties it before each row.
QStringList printed;

void capture(QtMsgType, const QMessageLogContext&, const QString& text) {
    printed << text;
}

} // namespace

class TstAppLog : public QObject {
    Q_OBJECT

private slots:
    void init() { printed.clear(); }

    // What comes from outside, as a file's name does, prints as one line that changes nothing
    // on the terminal that shows it; the entry handed to the sink keeps it as it was.
    void outsideTextPrintsAsOneInertLine_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("shown");
        QTest::newRow("a line break") << "a\nvelamor.Forged: line"
                                      << "a\\nvelamor.Forged: line";
        QTest::newRow("a terminal escape") << "red\x1b[31m.wav"
                                           << "red\\x1b[31m.wav";
        QTest::newRow("a carriage return and a tab") << "x\ry\tz"
                                                     << "x\\ry\\tz";
        QTest::newRow("a C1 control") << QString("a") + QChar(0x9b) + "2J"
                                      << "a\\x9b2J";
        QTest::newRow("Romanian letters stay") << "Înregistrare ă â î ș ț"
                                               << "Înregistrare ă â î ș ț";
    }
    void outsideTextPrintsAsOneInertLine() {
        QFETCH(QString, name);
        QFETCH(QString, shown);
        QString sunk;
        const AppLog::Sink previous =
            AppLog::setSink([&sunk](const LogEntry& entry) { sunk = *entry.error; });
        const QtMessageHandler before = qInstallMessageHandler(capture);
        AppLog::error("Test", "Failed to import recording: " + name, name);
        // Both hooks go back before the comparisons: a failing QCOMPARE returns at once and would
        // leave the sink writing to a dead local.
        qInstallMessageHandler(before);
        AppLog::setSink(previous);

        QCOMPARE(printed, QStringList{"Failed to import recording: " + shown + ": " + shown});
        QCOMPARE(sunk, name);
    }
};

QTEST_GUILESS_MAIN(TstAppLog)
#include "tst_app_log.moc"
