#pragma once

#include <platform/workbench/workbench_export.h>

#include <QMainWindow>

#include <functional>
#include <memory>

class QAction;
class QTabWidget;
class QToolBar;

namespace Kelvane::Workbench {

class ActionBarAdvisor;
class WindowAdvisor;
class WindowConfigurer;
class Workbench;
class WorkbenchPage;

/// A main window of the workbench: the menu bar and the tool bars that its advisors fill,
/// the editor area with the page's parts, and the status line. Made and owned by the
/// Workbench; owns its configurer, its advisors and its page. UI thread only.
class KELVANE_WORKBENCH_EXPORT WorkbenchWindow : public QMainWindow
{
    Q_OBJECT

public:
    WorkbenchWindow(Workbench& workbench, std::unique_ptr<WindowConfigurer> configurer,
                    std::unique_ptr<WindowAdvisor> advisor);
    ~WorkbenchWindow() override;

    Workbench& getWorkbench() const { return m_workbench; }
    WorkbenchPage* getActivePage() const { return m_page.get(); }
    WindowAdvisor& getWindowAdvisor() const { return *m_advisor; }
    /// The workbench's standard action that opens the preference dialog over this window.
    QAction* getPreferencesAction() const { return m_preferencesAction; }
    /// Opens the preference dialog with the workbench's pages over this window and returns
    /// at once; the dialog goes when it closes.
    void openPreferenceDialog();
    /// The tool bar of the active part's own actions: the window's second tool bar, after
    /// the advisor's, empty at first; the parts put their actions there while active.
    QToolBar* getPanelToolBar() const { return m_panelToolBar; }
    /// The object name of that tool bar.
    static const QString PANEL_TOOL_BAR;

    /// Closes the window for the workbench: the window advisor is not asked, the editors
    /// still ask to save, without waiting for the answers. `closed` gets false when the
    /// window stays open: at once when nothing is asked, else once the editors answered.
    ///
    /// Any other close request (the user's, the window system's, QWidget::close) is refused
    /// at once and handled from the event loop: the window advisor and the editors ask
    /// there, and the window closes when they agree. No question waits inside a handler.
    void closeForWorkbench(std::function<void(bool closed)> closed = {});

Q_SIGNALS:
    /// The window became the active window.
    void activated();
    /// The window stopped being the active window.
    void deactivated();
    /// The window has closed; the workbench deletes it.
    void closed();

protected:
    void closeEvent(QCloseEvent* event) override;
    void changeEvent(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    friend class Workbench;

    /// Lets the action-bar advisor make the actions and fill the bars, then applies what
    /// the configurer asked to show.
    void fillActionBars();
    /// Asks the window advisor and the editors about a refused close request, and closes the
    /// window when they agree.
    void handleCloseRequest();
    /// Closes the window with the close already agreed to; true when it closed.
    bool closeAgreed();
    /// Moves (and if need be shrinks) a window in its normal state into its screen's
    /// available area.
    void keepOnScreen();

    Workbench& m_workbench;
    std::unique_ptr<WindowConfigurer> m_configurer;
    std::unique_ptr<WindowAdvisor> m_advisor;
    std::unique_ptr<ActionBarAdvisor> m_actionBarAdvisor;
    QTabWidget* m_editorArea;
    std::unique_ptr<WorkbenchPage> m_page;
    QAction* m_preferencesAction;
    QToolBar* m_panelToolBar = nullptr;
    bool m_closeAgreed = false;
    bool m_closeRequested = false;
};

} // namespace Kelvane::Workbench
