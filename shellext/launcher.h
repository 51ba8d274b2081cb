#pragma once

#include <string>
#include <vector>

namespace Kelvane::ShellEx {

/// Starts the main program when no running one answers: the program word "Kelvane" in the
/// "bin" folder beside the library's folder, with the selected paths and a command, as an
/// argument vector (no shell, no search of PATH or the current folder), in a session of
/// its own, with no descriptor of this process but standard input, output and error on
/// /dev/null. The start runs on a short-lived thread; its outcome is not reported.
class Launcher
{
public:
    Launcher() = delete;

    /// The selection "Kelvane...,Start Kelvane" becomes the command "Just Start"; any other
    /// selection is the command itself.
    static void launchWithoutServer(const std::vector<std::u16string>& files,
                                    const std::u16string& selection);
    /// The command for a selection, as launchWithoutServer maps it.
    static std::u16string commandFor(const std::u16string& selection);
    static void buildAndLaunch(const std::vector<std::u16string>& options,
                               const std::vector<std::u16string>& files,
                               const std::u16string& command);

    /// The arguments: the program word, "-" and each option, each path, "--" and the command.
    static std::vector<std::string> buildArguments(const std::vector<std::u16string>& options,
                                                   const std::vector<std::u16string>& files,
                                                   const std::u16string& command);
    /// "<folder of the module holding this code>/../bin/Kelvane"; empty when unknown.
    static std::string programPath();
    /// Starts `program` with `arguments` (arguments[0] is its name) at once on this thread;
    /// the process id, or -1.
    static int spawn(const std::string& program, const std::vector<std::string>& arguments);
};

} // namespace Kelvane::ShellEx
