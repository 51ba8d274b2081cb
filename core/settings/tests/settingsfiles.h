#pragma once

#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <exception>
#include <vector>

namespace Kelvane::Settings::Testing {

/// A fresh folder for settings files, removed with the fixture.
class SettingsFolder
{
public:
    SettingsFolder();

    QString path(const QString& fileName) const;
    /// Writes the lines joined by LF (each with its line end) to the file.
    QString write(const QString& fileName, const QStringList& lines) const;

private:
    QTemporaryDir m_folder;
};

/// The whole content of a file as text; a null text when it can't be read.
QString readFile(const QString& path);

/// Collects what the core reports through ProblemHook while it lives.
class ReportedProblems
{
public:
    ReportedProblems();
    ~ReportedProblems();
    ReportedProblems(const ReportedProblems&) = delete;
    ReportedProblems& operator=(const ReportedProblems&) = delete;

    /// The messages of the failures reported so far, in order.
    QStringList messages() const;
    /// The failures reported so far, in order.
    const std::vector<std::exception_ptr>& failures() const { return m_failures; }

private:
    std::vector<std::exception_ptr> m_failures;
};

} // namespace Kelvane::Settings::Testing
