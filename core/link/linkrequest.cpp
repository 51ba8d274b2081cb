/*
 * Turns the command line's options into a port and two flags, then passes the parsed files and
 * command on. They go either to a client, which submits them to a running instance, or to a query
 * thread that serves them in this process. Parsing has to come first, as both ways read its
 * results.
 */
#include "linkrequest.h"

#include "lineoutput.h"
#include "linkclient.h"
#include "linkconstants.h"
#include "linkquerythread.h"
#include "menunames.h"

#include <core/link/protocol/linecodec.h>

namespace Kelvane::Link {

const QString LinkRequest::NO_WINDOW = LinkConstants::NO_WINDOW_OPTION;
const QString LinkRequest::EXIT_AFTER = LinkConstants::EXIT_AFTER_OPTION;
const QString LinkRequest::PORT_PREFIX = QStringLiteral("-port=");

LinkRequest::LinkRequest()
    : LinkRequest(StandardLines::output())
{ }

LinkRequest::LinkRequest(LineOutput& out)
    : ArgumentParser(out)
{ }

LinkRequest::~LinkRequest() = default;

bool LinkRequest::tryParse(const QStringList& arguments)
{
    return parse(arguments) == 0;
}

QString LinkRequest::usageString()
{
    // The four-string form of arg fills all the places in one pass, so %1 can stand in two lines.
    QString text
        = QStringLiteral("Usage: Kelvane-desktop [options] [files...] --<command>\n"
                         "Hands the files and the command to the running Kelvane, or starts it.\n"
                         "Options:\n"
                         "\t%1\trun without a window, serving requests on standard output\n"
                         "\t%2\twith %1: end once this request has been served\n"
                         "\t%3<port>\tsend the command's output to that port on 127.0.0.1\n"
                         "\t%4\tshow this text\n"
                         "Commands:")
              .arg(NO_WINDOW, EXIT_AFTER, PORT_PREFIX, HELP_WORD);
    for (const QString& name : MenuNames::usageCommandNames())
        text += QStringLiteral("\n\t--") + name;
    return text;
}

void LinkRequest::usage()
{
    out().printLine(usageString());
}

bool LinkRequest::handleOption(const QString& argument)
{
    if (argument == NO_WINDOW) {
        m_noWindow = true;
        return true;
    }
    if (argument == EXIT_AFTER) {
        // The order on the command line counts: EXIT_AFTER is accepted only once NO_WINDOW has
        // been seen.
        if (!m_noWindow)
            return false;
        m_exitAfter = true;
        return true;
    }
    if (argument.startsWith(PORT_PREFIX)) {
        const QString digits = argument.mid(PORT_PREFIX.size());
        const std::optional<int> port = parseCount(MenuNames::toU16(digits));
        // The accepted range is 1 to 65535: "-port=8080" sets 8080, while "-port=0" and
        // "-port=65536" are turned down and leave m_port as it was.
        if (!port || *port == 0 || *port > 65535)
            return false;
        m_port = *port;
        return true;
    }
    return false;
}

void LinkRequest::forwardTo(LinkClient& client) const
{
    client.setFiles(files());
    client.submitSelection(command());
}

std::unique_ptr<LinkQueryThread> LinkRequest::startQuery(LinkServer& server,
                                                         LineOutput* localOutput) const
{
    // The thread copies what it needs, so this request may go before it ends. Dropping the
    // returned pointer joins, and so blocks until the request is served.
    auto thread = std::make_unique<LinkQueryThread>(*this, server, localOutput);
    thread->start();
    return thread;
}

} // namespace Kelvane::Link
