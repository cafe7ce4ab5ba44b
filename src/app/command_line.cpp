/*
 * Turns the argument list into one of two results: a text with an exit status, or the files and
 * reminder flag of a normal run. parse() makes the choice and the helpers above it only build
 * strings; printing and ending are left to the caller, which goes by exitCode(). One branch alone
 * fills the result, so the files and the flag keep their defaults whenever a status is set.
 */
#include "command_line.h"

#include <QCommandLineParser>

namespace {

const QString kProgram = QStringLiteral("velamor");
// A command line the program does not understand, as getopt-style tools report it.
constexpr int kUsageError = 2;

// The names as typed, short ones with one dash: "-h, --help".
QString dashed(const QStringList& names) {
    QStringList typed;
    for (const QString& name : names)
        typed << (name.size() == 1 ? QStringLiteral("-") : QStringLiteral("--")) + name;
    return typed.join(QStringLiteral(", "));
}

QString helpText(const QList<QCommandLineOption>& options) {
    // The widest name column sets the padding: "-v, --version" has 13 characters, so "--remind"
    // with 8 gets 5 spaces more and all descriptions start in the same column.
    qsizetype width = 0;
    for (const QCommandLineOption& option : options)
        width = std::max(width, dashed(option.names()).size());
    QString text = QStringLiteral("Utilizare: %1 [opțiuni] [fișier...]\n\n"
                                  "Ghid pentru sesiuni de binecuvântare: formule rostite, muzică "
                                  "de fundal, gong și o formulă de mulțumire la sfârșit.\n"
                                  "Fișierele audio date sunt adăugate la înregistrările tale.\n\n"
                                  "Opțiuni:\n")
                       .arg(kProgram);
    for (const QCommandLineOption& option : options)
        text += QStringLiteral("  %1  %2\n")
                    .arg(dashed(option.names()).leftJustified(width), option.description());
    return text;
}

QString usageError(const QString& problem) {
    // %1 stands twice and takes the program's name both times. The two-argument arg() fills the
    // markers in one pass, so a "%1" the user typed inside problem stays as it is.
    return QStringLiteral("%1: %2\nÎncearcă „%1 --help” pentru lista opțiunilor.\n")
        .arg(kProgram, problem);
}

} // namespace

CommandLine CommandLine::parse(const QStringList& arguments) {
    const QCommandLineOption help({QStringLiteral("h"), QStringLiteral("help")},
                                  QStringLiteral("Afișează acest ajutor și iese."));
    const QCommandLineOption version({QStringLiteral("v"), QStringLiteral("version")},
                                     QStringLiteral("Afișează versiunea și iese."));
    const QCommandLineOption remind(
        QStringLiteral("remind"),
        QStringLiteral("Amintește sesiunea zilnică, dacă cea de azi nu e făcută, și iese."));
    QCommandLineParser parser;
    parser.addOptions({help, version, remind});

    CommandLine result;
    // parse() only reports a failure, where QCommandLineParser::process() would print its own
    // message and end the process.
    if (!parser.parse(arguments)) {
        // Empty when the parse failed for another reason, such as a value given to an option that
        // takes none ("--help=x"); the arguments are then quoted whole, without the program's
        // name.
        const QStringList unknown = parser.unknownOptionNames();
        result.m_exitCode = kUsageError;
        result.m_text = usageError(
            unknown.isEmpty()
                ? QStringLiteral("argumente nevalide: %1").arg(arguments.mid(1).join(' '))
            : unknown.size() == 1 ? QStringLiteral("opțiune necunoscută: %1").arg(dashed(unknown))
                                  : QStringLiteral("opțiuni necunoscute: %1").arg(dashed(unknown)));
    } else if (parser.isSet(help)) {
        // Help is tested before version, so it wins when both are given, and either one overrides
        // --remind and the files.
        result.m_exitCode = EXIT_SUCCESS;
        result.m_text = helpText({help, version, remind});
    } else if (parser.isSet(version)) {
        result.m_exitCode = EXIT_SUCCESS;
        result.m_text = QStringLiteral("Velamor %1\n").arg(QStringLiteral(VELAMOR_VERSION));
    } else {
        result.m_files = parser.positionalArguments();
        result.m_remind = parser.isSet(remind);
    }
    return result;
}
