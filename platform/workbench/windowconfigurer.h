#pragma once

#include <platform/workbench/workbench_export.h>

#include <QSize>
#include <QString>

namespace Kelvane::Workbench {

class Workbench;
class WorkbenchWindow;

/// What the advisors set on one workbench window before it opens, and their way to reach
/// the window once it exists. Owned by its window.
class KELVANE_WORKBENCH_EXPORT WindowConfigurer
{
public:
    explicit WindowConfigurer(Workbench& workbench);
    WindowConfigurer(const WindowConfigurer&) = delete;
    WindowConfigurer& operator=(const WindowConfigurer&) = delete;
    ~WindowConfigurer();

    Workbench& getWorkbench() const { return m_workbench; }
    /// The window; null until it has been created (after the window advisor's preWindowOpen).
    WorkbenchWindow* getWindow() const { return m_window; }

    QSize getInitialSize() const { return m_initialSize; }
    void setInitialSize(const QSize& size) { m_initialSize = size; }
    QString getTitle() const { return m_title; }
    /// The window title; a null text keeps the application's display name.
    void setTitle(const QString& title) { m_title = title; }
    bool getShowMenuBar() const { return m_showMenuBar; }
    void setShowMenuBar(bool show) { m_showMenuBar = show; }
    /// The cool bar is the window's row of tool bars.
    bool getShowCoolBar() const { return m_showCoolBar; }
    void setShowCoolBar(bool show) { m_showCoolBar = show; }
    bool getShowStatusLine() const { return m_showStatusLine; }
    void setShowStatusLine(bool show) { m_showStatusLine = show; }

private:
    friend class WorkbenchWindow;

    Workbench& m_workbench;
    WorkbenchWindow* m_window = nullptr;
    QSize m_initialSize {800, 600};
    QString m_title;
    bool m_showMenuBar = true;
    bool m_showCoolBar = true;
    bool m_showStatusLine = true;
};

} // namespace Kelvane::Workbench
