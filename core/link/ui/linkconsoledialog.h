#pragma once

#include <core/link/ui/linkui_export.h>

#include <core/ui/kit/shelldialog.h>

namespace Kelvane::Ui {
class InstanceMessagePanel;
}

namespace Kelvane::LinkUi {

class LinkConsoleAction;

/// The console window of the link: shows what the server logs and what its conversations
/// say from the moment it opens. Not modal; closing it drops the output again.
class KELVANE_LINK_UI_EXPORT LinkConsoleDialog : public Ui::ShellDialog
{
    Q_OBJECT

public:
    static const QString TITLE;

    /// A window of the active window (a top-level one without).
    LinkConsoleDialog(LinkConsoleAction& action, QWidget* parent);
    ~LinkConsoleDialog() override;

    std::optional<QSize> getInitialSize() const override;
    QString getTitle() const override;
    /// The message panel, which from now on receives the console's bytes.
    void createContents(QWidget* area) override;
    /// Stops the output, forgets the window in the action and deletes it.
    void close() override;
    Ui::InstanceMessagePanel* panel() const { return m_panel; }

private:
    void closed();

    LinkConsoleAction& m_action;
    Ui::InstanceMessagePanel* m_panel = nullptr;
};

} // namespace Kelvane::LinkUi
