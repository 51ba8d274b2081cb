/*
 * Walks a command line once from the left and splits it into options, files and one final command.
 * Options go to the subclass through handleOption as they are met; the files and the command are
 * kept for files() and command(). A refusal is printed by usageError and ends the walk at once.
 * usageText builds a separate message that lists what can be asked for.
 */
#include "argumentparser.h"

#include "lineoutput.h"
#include "menunames.h"

#include <core/link/protocol/menuvocabulary.h>

#include <QDir>
#include <QFileInfo>

namespace Kelvane::Link {

namespace {

const QString s_commandPrefix = QStringLiteral("--");

} // namespace

const QString ArgumentParser::HELP_WORD = QStringLiteral("--help");

ArgumentParser::ArgumentParser(LineOutput& out)
    : m_out(out)
{ }

ArgumentParser::~ArgumentParser() = default;

int ArgumentParser::parse(const QStringList& arguments)
{
    const qsizetype n = arguments.size();
    if (n < 2) {
        usageError(QStringLiteral("Nothing to do: give files and a command."));
        return -1;
    }
    if (arguments.at(1) == HELP_WORD) {
        usage();
        return 1;
    }
    for (qsizetype i = 1; i < n; ++i) {
        const QString& argument = arguments.at(i);
        // Tested before the single dash, because a command would pass that test too.
        if (argument.startsWith(s_commandPrefix)) {
            if (i != n - 1) {
                usageError(QStringLiteral("The command '") + argument
                           + QStringLiteral("' must be the last argument."));
                return -1;
            }
            m_command = argument.mid(2);
            m_files = {QDir::currentPath()};
            return 0;
        }
        if (argument.startsWith(u'-')) {
            if (!handleOption(argument)) {
                usageError(argument + QStringLiteral(" is not an accepted option here."));
                return -1;
            }
            // An option in the last place leaves nothing for the next round to read as a command.
            if (i == n - 1) {
                usageError(QStringLiteral("The options must be followed by a command."));
                return -1;
            }
            continue;
        }
        // The first plain argument ends the options: everything up to the last argument counts as
        // a file, even if it starts with a dash. For program, -x, a, b, --c the walk gets here at
        // i = 2, keeps a and b if they exist, and takes c as the command.
        for (qsizetype f = i; f < n - 1; ++f) {
            const QFileInfo file(arguments.at(f));
            if (!file.exists()) {
                usageError(QStringLiteral("There is no file '") + arguments.at(f) + u'\'');
                return -1;
            }
            m_files.append(file.absoluteFilePath());
        }
        const QString& last = arguments.at(n - 1);
        if (i == n - 1 || !last.startsWith(s_commandPrefix)) {
            usageError(
                QStringLiteral("The last argument must be a command starting with '--', not '")
                + last + u'\'');
            return -1;
        }
        m_command = last.mid(2);
        return 0;
    }
    return 0;
}

void ArgumentParser::usageError(const QString& message)
{
    m_out.printLine(message);
    m_out.printLine(QStringLiteral("Run with ") + HELP_WORD + QStringLiteral(" for the usage."));
}

QString ArgumentParser::usageText(const QString& message, const MenuModel* root)
{
    QString text = QStringLiteral("Kelvane: ") + message
        + QStringLiteral("\nThe commands and menu entries that can be given:");
    for (const QString& name : MenuNames::usageCommandNames())
        text += QStringLiteral("\n\t") + name;
    if (root) {
        // The root's bare title names no entry below it, so it is skipped in the loop.
        const QString title = MenuNames::toQString(MenuVocabulary::ROOT_TITLE);
        for (const QString& path : MenuNames::leafPaths(*root, true)) {
            if (path != title)
                text += QStringLiteral("\n\t") + path;
        }
    }
    return text;
}

} // namespace Kelvane::Link
