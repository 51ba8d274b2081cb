/*
 * Feeds the link server's log lines and its conversations into one console stream and opens the
 * window that shows it. Two small adapters turn the server's callbacks into calls of writeLine,
 * which encodes each line and writes it to the redirectable console. The adapters hold a reference
 * to the action, so whatever uses them must end before it does.
 */
#include "linkconsoleaction.h"

#include "linkconsoledialog.h"

#include <core/link/lineoutput.h>
#include <core/link/linkserver.h>
#include <core/link/streamtap.h>

#include <QApplication>
#include <QStringEncoder>

namespace Kelvane::LinkUi {

using namespace Qt::StringLiterals;

const QString LinkConsoleAction::ID = u"kelvane.link.console"_s;
const QString LinkConsoleAction::CLIENT_LABEL = u"client> "_s;
const QString LinkConsoleAction::SERVER_LABEL = u"server> "_s;
const QString LinkConsoleAction::ENCODING = u"UTF-16"_s;

namespace {

/// The server's log lines into the console.
class ConsoleLines : public Link::LineOutput
{
public:
    explicit ConsoleLines(LinkConsoleAction& action)
        : m_action(action)
    { }
    void printLine(const QString& line) override { m_action.writeLine(line); }

private:
    LinkConsoleAction& m_action;
};

/// The conversations' lines into the console, each under its label.
class ConsoleTap : public Link::StreamTap
{
public:
    explicit ConsoleTap(LinkConsoleAction& action)
        : m_action(action)
    { }
    void traffic(bool fromClient, const QString& line) override
    {
        m_action.writeLine(
            (fromClient ? LinkConsoleAction::CLIENT_LABEL : LinkConsoleAction::SERVER_LABEL)
            + line);
    }

private:
    LinkConsoleAction& m_action;
};

} // namespace

LinkConsoleAction::LinkConsoleAction(QObject* parent)
    : QAction(u"Link console"_s, parent)
    , m_lines(std::make_unique<ConsoleLines>(*this))
    , m_tap(std::make_shared<ConsoleTap>(*this))
{
    setObjectName(ID);
    setToolTip(u"Shows what the running-instance link logs and what its clients say"_s);
    connect(this, &QAction::triggered, this, &LinkConsoleAction::run);
}

LinkConsoleAction::~LinkConsoleAction()
{
    // The console is detached first, so no line is forwarded to the window while it is being
    // deleted. The QPointer is already null if the window has gone by itself.
    m_console.setTarget(nullptr);
    if (m_dialog)
        delete m_dialog.data();
}

std::unique_ptr<Link::LinkServer>
LinkConsoleAction::createServer(const QString& portFile, Link::LinkApplication* application)
{
    // Both line outputs are the same adapter, so whatever the server prints to either ends up in
    // the console.
    auto server = std::make_unique<Link::LinkServer>(*m_lines, *m_lines, portFile, application);
    server->setTap(m_tap);
    return server;
}

void LinkConsoleAction::run()
{
    if (m_dialog)
        return;
    auto* dialog = new LinkConsoleDialog(*this, QApplication::activeWindow());
    // Set before the window is built, so that a trigger arriving during the build finds it and
    // opens no second one.
    m_dialog = dialog;
    dialog->buildShellDialog();
}

void LinkConsoleAction::writeLine(const QString& line)
{
    // Host byte order without a mark, as the console's decoder reads it.
    QStringEncoder encoder(QStringConverter::Utf16);
    // The line end is encoded with the text and sent in a single write: "ok" becomes three UTF-16
    // units, six bytes. The encoder is local, so concurrent callers share no conversion state.
    const QByteArray bytes = encoder.encode(line + u'\n');
    m_console.write(bytes);
}

} // namespace Kelvane::LinkUi
