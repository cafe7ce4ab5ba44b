/*
 * Parses argument lists and compares the result with what the program should do next. A parse ends
 * in one of two ways: without an exit code, where the files and the reminder flag say how to run,
 * or with an exit code and a text to print. The two table-driven tests cover one way each, and a
 * third covers the reminder flag. Qt Test runs a table-driven test once for each row of the
 * function with the same name plus "_data".
 */
#include "app/command_line.h"

#include <QTest>

using Arguments = QStringList;

class TstCommandLine : public QObject {
    Q_OBJECT
private slots:
    void runsWithTheFilesNamed_data() {
        QTest::addColumn<Arguments>("arguments");
        QTest::addColumn<QStringList>("files");
        QTest::newRow("nothing") << Arguments{} << QStringList{};
        // The space and the non-ASCII letter must come through unchanged, and the order given is
        // kept, not sorted.
        QTest::newRow("files in order")
            << Arguments{"b.mp3", "/tmp/a ă.m4a"} << QStringList{"b.mp3", "/tmp/a ă.m4a"};
        // The "--" itself is dropped and what follows is a file name, so "--help" here neither
        // prints the help nor sets an exit code.
        QTest::newRow("a file that looks like an option, after --")
            << Arguments{"--", "-x.mp3", "--help"} << QStringList{"-x.mp3", "--help"};
    }
    void runsWithTheFilesNamed() {
        QFETCH(Arguments, arguments);
        QFETCH(QStringList, files);
        // The program name goes first, as in argv; parse leaves it out of the files.
        const CommandLine line = CommandLine::parse(QStringList{"velamor"} + arguments);
        QVERIFY(!line.exitCode());
        QCOMPARE(line.files(), files);
        QCOMPARE(line.text(), QString());
        QVERIFY(!line.remind());
    }

    void remindsOnlyWhenAsked() {
        QVERIFY(CommandLine::parse({"velamor", "--remind"}).remind());
        QVERIFY(!CommandLine::parse({"velamor", "--remind"}).exitCode());
        // Help wins over the reminder: the parse ends with status 0 instead of going on to run.
        QCOMPARE(CommandLine::parse({"velamor", "--remind", "--help"}).exitCode(), 0);
        QVERIFY(!CommandLine::parse({"velamor", "a.mp3"}).remind());
    }

    void printsAndEnds_data() {
        QTest::addColumn<Arguments>("arguments");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("text");
        // The text is compared whole, so a changed space, line break or diacritic in the help
        // fails four rows.
        const QString help = "Utilizare: velamor [opțiuni] [fișier...]\n\n"
                             "Ghid pentru sesiuni de binecuvântare: formule rostite, muzică de "
                             "fundal, gong și o formulă de mulțumire la sfârșit.\n"
                             "Fișierele audio date sunt adăugate la înregistrările tale.\n\n"
                             "Opțiuni:\n"
                             "  -h, --help     Afișează acest ajutor și iese.\n"
                             "  -v, --version  Afișează versiunea și iese.\n"
                             "  --remind       Amintește sesiunea zilnică, dacă cea de azi nu e "
                             "făcută, și iese.\n";
        // Follows each error message; the leading line break ends the message's own line.
        const QString hint = "\nÎncearcă „velamor --help” pentru lista opțiunilor.\n";
        QTest::newRow("--help") << Arguments{"--help"} << 0 << help;
        QTest::newRow("-h") << Arguments{"-h"} << 0 << help;
        // Help wins even though the version switch comes first on the line.
        QTest::newRow("help before version") << Arguments{"--version", "-h"} << 0 << help;
        QTest::newRow("help with files") << Arguments{"a.mp3", "--help"} << 0 << help;
        QTest::newRow("--version") << Arguments{"--version"} << 0 << "Velamor 1.0\n";
        QTest::newRow("-v") << Arguments{"-v"} << 0 << "Velamor 1.0\n";
        QTest::newRow("unknown long option") << Arguments{"--fullscreen"} << 2
                                             << "velamor: opțiune necunoscută: --fullscreen" + hint;
        QTest::newRow("unknown short option")
            << Arguments{"-x", "a.mp3"} << 2 << "velamor: opțiune necunoscută: -x" + hint;
        // Errors are settled before help, so the status is 2, not 0. Both unknown options are
        // named in the order given, with the plural wording.
        QTest::newRow("unknown options win over help")
            << Arguments{"--help", "--fast", "-q"} << 2
            << "velamor: opțiuni necunoscute: --fast, -q" + hint;
        QTest::newRow("a value given to a switch")
            << Arguments{"--version=2"} << 2 << "velamor: argumente nevalide: --version=2" + hint;
    }
    void printsAndEnds() {
        QFETCH(Arguments, arguments);
        QFETCH(int, status);
        QFETCH(QString, text);
        const CommandLine line = CommandLine::parse(QStringList{"velamor"} + arguments);
        // A parse without an exit code shows up as -1, which no row expects, so it fails here with
        // a readable value.
        QCOMPARE(line.exitCode().value_or(-1), status);
        QCOMPARE(line.text(), text);
        // Files are dropped once the program is to end, as in the rows that also pass "a.mp3".
        QCOMPARE(line.files(), QStringList());
    }
};

QTEST_APPLESS_MAIN(TstCommandLine)
#include "tst_command_line.moc"
