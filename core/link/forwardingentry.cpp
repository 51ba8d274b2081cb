/*
 * Passes a parsed command line to a running instance, or starts the desktop program with it. run()
 * parses, then forward() looks for an announced port and talks to it through a LinkClient whose
 * conversation runs on its own thread. When no port is announced or no server is found behind it,
 * startProgram() takes over, unless the listener merely stayed silent. The option flags set in
 * handleOption during parsing steer both paths.
 */
#include "forwardingentry.h"

#include "lineoutput.h"
#include "linkclient.h"
#include "linkconstants.h"
#include "linkexception.h"
#include "linkrequest.h"
#include "menunames.h"

#include <core/link/protocol/linesocket.h>
#include <core/link/protocol/linkioerror.h>
#include <core/link/protocol/menuvocabulary.h>

namespace Kelvane::Link {

namespace {

using V = MenuVocabulary;

StandardLines& messages()
{
    return StandardLines::error();
}

} // namespace

const QString ForwardingEntry::NO_WAIT = QStringLiteral("-nowait");
const QString ForwardingEntry::REQUIRE_SERVER = QStringLiteral("-requireserver");
const QString ForwardingEntry::PASS_EXIT_AFTER = LinkConstants::EXIT_AFTER_OPTION;
const QString ForwardingEntry::PASS_NO_WINDOW = LinkConstants::NO_WINDOW_OPTION;

ForwardingEntry::ForwardingEntry()
    : ForwardingEntry(StandardLines::output())
{ }

ForwardingEntry::ForwardingEntry(LineOutput& out)
    : ArgumentParser(out)
{ }

ForwardingEntry::~ForwardingEntry() = default;

void ForwardingEntry::usage()
{
    // One arg() call fills all markers in a single pass, in the order of its arguments: %3 is
    // PASS_NO_WINDOW and %4 is PASS_EXIT_AFTER.
    QString text
        = QStringLiteral(
              "Usage: Kelvane-forward [options] [files...] --<command>\n"
              "Hands the files and the command to the running Kelvane; starts Kelvane-desktop "
              "when none runs.\n"
              "Options:\n"
              "\t%1\tdo not wait for the command to be handled\n"
              "\t%2\tfail when no Kelvane runs\n"
              "\t%3\tpassed to a Kelvane-desktop that is started\n"
              "\t%4\tpassed to a Kelvane-desktop that is started\n"
              "\t%5\tshow this text\n"
              "Commands:")
              .arg(NO_WAIT, REQUIRE_SERVER, PASS_NO_WINDOW, PASS_EXIT_AFTER, HELP_WORD);
    for (const QString& name : MenuNames::usageCommandNames())
        text += QStringLiteral("\n\t--") + name;
    out().printLine(text);
}

bool ForwardingEntry::handleOption(const QString& argument)
{
    if (argument == NO_WAIT)
        m_noWait = true;
    else if (argument == REQUIRE_SERVER)
        m_requireServer = true;
    else if (argument == PASS_EXIT_AFTER)
        m_passExitAfter = true;
    else if (argument == PASS_NO_WINDOW)
        m_passNoWindow = true;
    else
        return false;
    return true;
}

QStringList ForwardingEntry::passedOptions() const
{
    QStringList options;
    // buildAndLaunch puts the dash in front of each.
    if (m_passNoWindow)
        options.append(PASS_NO_WINDOW.mid(1));
    if (m_passExitAfter)
        options.append(PASS_EXIT_AFTER.mid(1));
    return options;
}

int ForwardingEntry::run(const QStringList& arguments)
{
    const int parsed = parse(arguments);
    // Only 0 leaves a command to forward; a request for help ends here too, after usage() has
    // printed its text.
    if (parsed != 0)
        return -1;
    return forward();
}

int ForwardingEntry::forward()
{
    // Only the wording for a silent listener depends on it. announcedPort may leave it untouched,
    // so it starts as false.
    bool held = false;
    const std::optional<int> port = announcedPort(&held);
    if (!port) {
        messages().printLine(QStringLiteral("No running Kelvane announces a port."));
        return startProgram();
    }
    StandardLines& output = StandardLines::output();
    std::unique_ptr<LinkClient> client = LinkClient::create(output, !m_noWait, *port);
    client->setVerbose(false);
    client->start();
    if (!client->serverFound()) {
        // A running instance too busy to answer must not get a second one beside it.
        if (client->listenerSilent()) {
            messages().printLine(silentInstanceText(*port, held));
            return 1;
        }
        return startProgram();
    }
    // The client's thread waits in takeFiles until this call, so it comes before the waits below.
    client->setFiles(files());
    // The fixed command names are sent without a menu lookup; other commands are resolved against
    // the menus the server sent.
    if (const std::optional<QString> name
        = MenuNames::findName(command(), MenuNames::usageCommandNames())) {
        client->submitSelection(*name);
    } else {
        // Returns even when the conversation fails, then with an error tree. The shared pointer
        // keeps the tree alive for entry and for usageText should the client replace its own.
        const std::shared_ptr<const MenuModel> menus = client->waitForMenus();
        try {
            const MenuModel& entry = MenuNames::resolve(*menus, command());
            if (!entry.isEnabled())
                throw CommandRefusedException(MenuNames::toQString(entry.path()));
            client->submitSelection(MenuNames::toQString(entry.path()));
        } catch (const LinkException& refusal) {
            const QString text = usageText(refusal.message(), menus.get());
            // The client's thread may still wait for a selection; abort() supplies one, and the
            // wait lets the conversation end before the usage text is printed.
            client->abort();
            client->awaitFinished();
            out().printLine(text);
            return -1;
        }
    }
    client->awaitFinished();
    if (m_noWait)
        messages().printLine(QStringLiteral("The command was handed to the running Kelvane."));
    return client->succeeded() ? 0 : 1;
}

int ForwardingEntry::startProgram()
{
    // Tested before m_noWait, so with both options set nothing is started.
    if (m_requireServer) {
        usageError(QStringLiteral("No running Kelvane answered, and one was required."));
        return -1;
    }
    if (m_noWait) {
        messages().printLine(QStringLiteral("Starting Kelvane-desktop."));
        // 0 here means only that the process was started; the outcome of the command stays
        // unknown.
        return LinkClient::buildAndLaunch(command(), files(), passedOptions()) ? 0 : 1;
    }
    messages().printLine(QStringLiteral("Starting Kelvane-desktop and waiting for its answer."));
    try {
        // Opened before the launch, because its port number goes into the new program's options.
        LineListener listener(1);
        QStringList options = passedOptions();
        // mid(1) drops the first character, the dash, which buildAndLaunch adds again.
        options.append(LinkRequest::PORT_PREFIX.mid(1) + QString::number(listener.port()));
        if (!LinkClient::buildAndLaunch(command(), files(), options)) {
            messages().printLine(QStringLiteral("Kelvane-desktop could not be started."));
            return 1;
        }
        LineSocket socket = listener.accept(V::CALLBACK_TIMEOUT_MS);
        // Only the program we started, running as the own user, may answer.
        if (!socket.peerIsOwnUser()) {
            messages().printLine(QStringLiteral("A connection from another user was refused."));
            return 1;
        }
        socket.setReadTimeout(0);
        messages().printLine(QStringLiteral("Kelvane-desktop called back."));
        while (const std::optional<std::u16string> line = socket.readLine()) {
            // This line marks the end and isn't printed. If the stream ends without it, the loop
            // falls out to the failure below, even when output was already relayed.
            if (*line == V::COMMAND_HANDLED)
                return 0;
            out().printLine(MenuNames::toQString(*line));
        }
        messages().printLine(
            QStringLiteral("Kelvane-desktop stopped sending before the end of its answer."));
        return 1;
    } catch (const LinkIoError& failure) {
        messages().printLine(QString::fromStdString(failure.what())
                             + QStringLiteral(" - no answer from the started Kelvane-desktop."));
        return 1;
    }
}

} // namespace Kelvane::Link
