/*
 * Gives the settings tests real files in a temporary folder and a record of the failures sent to
 * the core's problem hook. The collector's handler points back at the collector itself, so it is
 * installed for exactly the object's lifetime.
 */
#include "settingsfiles.h"

#include <core/services/failures/failures.h>
#include <core/services/failures/problemhook.h>

#include <QFile>

namespace Kelvane::Settings::Testing {

SettingsFolder::SettingsFolder() = default;

QString SettingsFolder::path(const QString& fileName) const
{
    return m_folder.filePath(fileName);
}

QString SettingsFolder::write(const QString& fileName, const QStringList& lines) const
{
    const QString filePath = path(fileName);
    QFile file(filePath);
    // A file that can't be opened gives a null path instead of a test failure.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return QString();
    for (const QString& line : lines)
        file.write(line.toUtf8() + '\n');
    return filePath;
}

QString readFile(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QString();
    return QString::fromUtf8(file.readAll());
}

ReportedProblems::ReportedProblems()
{
    Core::ProblemHook::install(
        [this](std::exception_ptr failure) { m_failures.push_back(std::move(failure)); });
}

ReportedProblems::~ReportedProblems()
{
    // Clears the hook and does not put back an earlier handler, so two collectors must not
    // overlap.
    Core::ProblemHook::install({});
}

QStringList ReportedProblems::messages() const
{
    QStringList messages;
    for (const auto& failure : m_failures) {
        // An exception_ptr can only be inspected by throwing it again. Failures of other types
        // still add a line, so the messages match failures() one to one.
        try {
            std::rethrow_exception(failure);
        } catch (const std::exception& problem) {
            messages.append(Core::failureMessage(problem));
        } catch (...) {
            messages.append(QStringLiteral("(not a standard failure)"));
        }
    }
    return messages;
}

} // namespace Kelvane::Settings::Testing
