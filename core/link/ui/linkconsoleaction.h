#pragma once

#include <core/link/ui/linkconsoledialog.h>
#include <core/link/ui/linkui_export.h>

#include <core/services/streams/redirectableoutput.h>

#include <QAction>
#include <QPointer>

#include <memory>

namespace Kelvane::Link {
class LineOutput;
class LinkApplication;
class LinkServer;
class StreamTap;
} // namespace Kelvane::Link

namespace Kelvane::LinkUi {

/// The action that opens the link's console: the workbench's link server logs and taps its
/// traffic into the action's console, which forwards to the open console window and drops
/// everything while none is open. UI thread, except that the console takes writes from any
/// thread.
class KELVANE_LINK_UI_EXPORT LinkConsoleAction : public QAction
{
    Q_OBJECT

public:
    static const QString ID;
    /// The labels in front of the lines a client sent and the server answered.
    static const QString CLIENT_LABEL;
    static const QString SERVER_LABEL;
    /// The encoding of the console's bytes: the link's own, UTF-16 (in this machine's byte
    /// order).
    static const QString ENCODING;

    explicit LinkConsoleAction(QObject* parent = nullptr);
    ~LinkConsoleAction() override;

    /// A new server whose log and traffic go to the console, with its port file in
    /// `portFile` and `application` as the window its commands act on. Throws what the
    /// server's constructor throws. The action must outlive the server.
    std::unique_ptr<Link::LinkServer> createServer(const QString& portFile,
                                                   Link::LinkApplication* application);
    Core::RedirectableOutput& console() { return m_console; }
    /// The open window, or null.
    LinkConsoleDialog* dialog() const { return m_dialog.data(); }
    void setDialog(LinkConsoleDialog* dialog) { m_dialog = dialog; }
    /// Opens the console window under the active window, unless one is open.
    void run();
    /// Writes one line to the console, encoded as the console's bytes. Any thread.
    void writeLine(const QString& line);

private:
    Core::RedirectableOutput m_console;
    QPointer<LinkConsoleDialog> m_dialog;
    std::unique_ptr<Link::LineOutput> m_lines;
    std::shared_ptr<Link::StreamTap> m_tap;
};

} // namespace Kelvane::LinkUi
