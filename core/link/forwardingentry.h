#pragma once

#include <core/link/argumentparser.h>
#include <core/link/link_export.h>

namespace Kelvane::Link {

/// The command line of Kelvane-forward: hands files and a command to the running Kelvane,
/// or, when none answers, starts Kelvane-desktop with them and relays what it sends back
/// through a call-back port of its own (waiting CALLBACK_TIMEOUT_MS for it). The command's
/// output goes to standard output, everything else to standard error.
class KELVANE_LINK_EXPORT ForwardingEntry : public ArgumentParser
{
public:
    /// Send without waiting for the command to be handled.
    static const QString NO_WAIT;
    /// Fail when no instance runs instead of starting one.
    static const QString REQUIRE_SERVER;
    /// Passed on to a program this entry starts (the options of LinkRequest).
    static const QString PASS_EXIT_AFTER;
    static const QString PASS_NO_WINDOW;

    ForwardingEntry();
    explicit ForwardingEntry(LineOutput& out);
    ~ForwardingEntry() override;

    /// Parses and runs the command line: 0 done, 1 the command failed or was refused,
    /// -1 the command line was refused (or help was asked for).
    int run(const QStringList& arguments);
    void usage() override;

protected:
    bool handleOption(const QString& argument) override;

private:
    int forward();
    int startProgram();
    QStringList passedOptions() const;

    bool m_noWait = false;
    bool m_requireServer = false;
    bool m_passExitAfter = false;
    bool m_passNoWindow = false;
};

} // namespace Kelvane::Link
