#pragma once

#include <core/link/link_export.h>

#include <QString>
#include <QStringList>

namespace Kelvane::Link {

class LineOutput;
class MenuModel;

/// The grammar of every command line that reaches the program from outside: options (one
/// dash), then files, then one command (two dashes) as the last argument. Refusals are
/// printed on the output (standard output unless a test gives another) and never thrown.
class KELVANE_LINK_EXPORT ArgumentParser
{
public:
    /// The word that asks for the usage text, as the first argument.
    static const QString HELP_WORD;

    explicit ArgumentParser(LineOutput& out);
    ArgumentParser(const ArgumentParser&) = delete;
    ArgumentParser& operator=(const ArgumentParser&) = delete;
    virtual ~ArgumentParser();

    /// 0 parsed, 1 the usage was asked for, -1 refused. arguments[0] is the program's name.
    /// Files must exist; they are kept as absolute paths. A command without files gets the
    /// current folder as its one file.
    int parse(const QStringList& arguments);

    /// The message as one line, then a hint at the help word.
    void usageError(const QString& message);
    /// Prints the usage text.
    virtual void usage() = 0;
    /// A fixed prefix, the message, and what can be asked: the four usage commands and the
    /// leaf paths of `root` (disabled ones marked; none without a root).
    static QString usageText(const QString& message, const MenuModel* root);

    const QStringList& files() const { return m_files; }
    const QString& command() const { return m_command; }

protected:
    /// Takes or refuses one argument that starts with a dash (the dash included).
    virtual bool handleOption(const QString& argument) = 0;
    LineOutput& out() const { return m_out; }

private:
    LineOutput& m_out;
    QStringList m_files;
    QString m_command;
};

} // namespace Kelvane::Link
