#pragma once

// Small parts, inputs and advisors that record what the workbench does to them.

#include <platform/workbench/actionbaradvisor.h>
#include <platform/workbench/editorinput.h>
#include <platform/workbench/editorpart.h>
#include <platform/workbench/partsite.h>
#include <platform/workbench/viewpart.h>
#include <platform/workbench/windowadvisor.h>
#include <platform/workbench/windowconfigurer.h>
#include <platform/workbench/workbenchadvisor.h>

#include <QLabel>
#include <QStringList>
#include <QVBoxLayout>

#include <memory>

namespace Kelvane::Workbench::Testing {

// Derives its tooltip from its name, so "C" gives "C tip" and a test can tell the two texts apart
// on a tab.
class NamedInput : public EditorInput
{
public:
    explicit NamedInput(QString name)
        : m_name(std::move(name))
    { }
    bool exists() const override { return true; }
    QIcon getImageDescriptor() const override { return {}; }
    QString getName() const override { return m_name; }
    QString getToolTipText() const override { return m_name + QStringLiteral(" tip"); }

private:
    QString m_name;
};

// Counts saves and disposals, and lets a test set the dirty state by hand.
class TestEditor : public EditorPart
{
public:
    void init(PartSite& site, std::unique_ptr<EditorInput> input) override
    {
        setSite(&site);
        setPartName(input->getName());
        setTitleToolTip(input->getToolTipText());
        // Comes last because it gives the input away: the name and tooltip above are read through
        // the pointer, which is null after the move.
        setInput(std::move(input));
    }
    void createPartControl(QWidget* parent) override
    {
        auto* layout = new QVBoxLayout(parent);
        layout->addWidget(new QLabel(getPartName(), parent));
    }
    void setFocus() override { }
    void doSave() override
    {
        // Counts attempts, so a failed save is counted too; it only leaves the editor dirty.
        ++saves;
        if (saveSucceeds)
            setDirty(false);
    }
    void doSaveAs() override { }
    bool isDirty() const override { return m_dirty; }
    bool isSaveAsAllowed() const override { return false; }
    void dispose() override { ++disposals; }

    void setDirty(bool dirty)
    {
        m_dirty = dirty;
        // Fired after m_dirty has changed, so a listener that calls isDirty sees the new value. It
        // fires even when the value stays the same.
        firePropertyChange(PropDirty);
    }

    int saves = 0;
    int disposals = 0;
    bool saveSucceeds = true;

private:
    bool m_dirty = false;
};

class TestView : public ViewPart
{
public:
    void init(PartSite& site) override
    {
        ViewPart::init(site);
        // The site's id goes into the name: "test.view" gives "View test.view".
        setPartName(QStringLiteral("View ") + site.getId());
    }
    void createPartControl(QWidget* parent) override
    {
        auto* layout = new QVBoxLayout(parent);
        layout->addWidget(new QLabel(getPartName(), parent));
    }
    void setFocus() override { }
};

/// Advisors that write each hook call into one shared log.
class LoggingActionBarAdvisor : public ActionBarAdvisor
{
public:
    LoggingActionBarAdvisor(WindowConfigurer& configurer, QStringList& log)
        : ActionBarAdvisor(configurer)
        , m_log(log)
    { }
    void makeActions(WorkbenchWindow&) override { m_log << QStringLiteral("makeActions"); }
    void fillMenuBar(QMenuBar&) override { m_log << QStringLiteral("fillMenuBar"); }
    void fillCoolBar(WorkbenchWindow&) override { m_log << QStringLiteral("fillCoolBar"); }

private:
    QStringList& m_log;
};

class LoggingWindowAdvisor : public WindowAdvisor
{
public:
    // Takes the log and the close flag by reference; both must outlive this advisor.
    LoggingWindowAdvisor(WindowConfigurer& configurer, QStringList& log, bool& allowClose)
        : WindowAdvisor(configurer)
        , m_log(log)
        , m_allowClose(allowClose)
    { }
    void preWindowOpen() override
    {
        m_log << QStringLiteral("preWindowOpen");
        // A fixed size and a hidden status line give tests something to check on the opened
        // window.
        getWindowConfigurer().setInitialSize(QSize(600, 400));
        getWindowConfigurer().setShowStatusLine(false);
    }
    std::unique_ptr<ActionBarAdvisor> createActionBarAdvisor(WindowConfigurer& configurer) override
    {
        m_log << QStringLiteral("createActionBarAdvisor");
        return std::make_unique<LoggingActionBarAdvisor>(configurer, m_log);
    }
    void postWindowOpen() override { m_log << QStringLiteral("postWindowOpen"); }
    bool preWindowShellClose() override
    {
        m_log << QStringLiteral("preWindowShellClose");
        // Read at each request, so a test can refuse one close and allow the next on the same
        // window.
        return m_allowClose;
    }

private:
    QStringList& m_log;
    bool& m_allowClose;
};

// Owns the log and the flag that the advisors it creates refer to. A test therefore declares it
// before the workbench, so that it is destroyed after it.
class LoggingWorkbenchAdvisor : public WorkbenchAdvisor
{
public:
    std::unique_ptr<WindowAdvisor> createWindowAdvisor(WindowConfigurer& configurer) override
    {
        log << QStringLiteral("createWindowAdvisor");
        return std::make_unique<LoggingWindowAdvisor>(configurer, log, allowClose);
    }
    void postStartup() override { log << QStringLiteral("postStartup"); }

    QStringList log;
    bool allowClose = true;
};

} // namespace Kelvane::Workbench::Testing
