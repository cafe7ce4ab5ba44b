#pragma once

#include <QString>
#include <QStringList>

#include <optional>

// What the program is asked on its command line: to run, with the files named after the
// options, or to print a text and end at once. Parsed before anything else, so that --help and
// --version work without a display and never touch the stored settings.
class CommandLine {
public:
    // arguments: as the program received them, its own name first.
    static CommandLine parse(const QStringList& arguments);

    // Set when the program prints text() and ends with this status instead of running.
    std::optional<int> exitCode() const { return m_exitCode; }
    // Printed to standard output when the status is 0, to standard error otherwise.
    QString text() const { return m_text; }
    // Positional arguments, in order.
    QStringList files() const { return m_files; }
    // Run by the desktop's timer: the daily reminder's notification instead of the window.
    bool remind() const { return m_remind; }

private:
    std::optional<int> m_exitCode;
    bool m_remind = false;
    QString m_text;
    QStringList m_files;
};
