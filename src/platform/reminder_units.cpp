#include "reminder_units.h"

#include <QRegularExpression>

namespace {

// The program's path as systemd reads the first word of ExecStart: quoted, specifiers doubled
// (variables are not expanded there). systemd refuses a quote or a backslash in it, so a path
// holding one of those (or a line break) cannot be written at all.
std::optional<QString> quotedProgram(const QString& path) {
    static const QRegularExpression unfit(QStringLiteral("[\"\\\\\\n\\r]"));
    if (path.isEmpty() || !path.startsWith(u'/') || unfit.match(path).hasMatch())
        return std::nullopt;
    return u'"' + QString(path).replace(u'%', QStringLiteral("%%")) + u'"';
}

} // namespace

QString ReminderUnits::timer(const ReminderSchedule& schedule) {
    return QStringLiteral("[Unit]\n"
                          "Description=Velamor: amintirea zilnică\n"
                          "\n"
                          "[Timer]\n"
                          "OnCalendar=%1\n"
                          "Unit=%2\n"
                          "\n"
                          "[Install]\n"
                          "WantedBy=timers.target\n")
        .arg(schedule.onCalendar(), serviceName);
}

std::optional<QString> ReminderUnits::service(const QString& executable) {
    const std::optional<QString> program = quotedProgram(executable);
    if (!program)
        return std::nullopt;
    return QStringLiteral("[Unit]\n"
                          "Description=Velamor: amintirea zilnică\n"
                          "\n"
                          "[Service]\n"
                          "Type=exec\n"
                          "ExecStart=%1 --remind\n")
        .arg(*program);
}
