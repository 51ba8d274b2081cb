#pragma once

#include <core/link/argumentparser.h>
#include <core/link/link_export.h>

#include <memory>

namespace Kelvane::Link {

class LinkClient;
class LinkQueryThread;
class LinkServer;

/// The main program's command line: files, one command, and three options: NO_WINDOW (run
/// without a window, serving the link on standard output), EXIT_AFTER (after NO_WINDOW:
/// end once the request is served) and PORT_PREFIX followed by a port (send the command's
/// output to that port on 127.0.0.1 instead of standard output).
class KELVANE_LINK_EXPORT LinkRequest : public ArgumentParser
{
public:
    static const QString NO_WINDOW;
    static const QString EXIT_AFTER;
    static const QString PORT_PREFIX;

    /// Prints on standard output.
    LinkRequest();
    explicit LinkRequest(LineOutput& out);
    ~LinkRequest() override;

    /// Whether parse gave 0.
    bool tryParse(const QStringList& arguments);
    void usage() override;
    /// The usage text printed by usage().
    static QString usageString();

    int port() const { return m_port; }
    bool runsWithoutWindow() const { return m_noWindow; }
    bool stopsAfterQuery() const { return m_exitAfter; }

    /// Gives the files to the client and submits the command as its selection.
    void forwardTo(LinkClient& client) const;
    /// Serves the request against the server on a thread of its own; the caller joins it.
    /// Without a port the output goes to `localOutput` (standard output when none).
    std::unique_ptr<LinkQueryThread> startQuery(LinkServer& server,
                                                LineOutput* localOutput = nullptr) const;

protected:
    bool handleOption(const QString& argument) override;

private:
    int m_port = -1;
    bool m_noWindow = false;
    bool m_exitAfter = false;
};

} // namespace Kelvane::Link
