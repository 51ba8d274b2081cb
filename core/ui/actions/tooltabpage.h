#pragma once

#include "tabpage.h"

#include <core/ui/ui_export.h>

class QToolBar;

namespace Kelvane::Ui {

class AcceleratorRegistry;

/// A tab page with a tool bar above a content area and its own accelerator registry for
/// the page's shortcuts, which act only while the focus is in the page; so do the keys of
/// the actions on its tool bar. The tab is built
/// at once; a subclass fills content() in its constructor. UI thread only.
class KELVANE_CORE_UI_EXPORT ToolTabPage : public TabPage
{
    Q_OBJECT

public:
    explicit ToolTabPage(QTabWidget* folder);
    ~ToolTabPage() override;

    /// Closes the page's tab.
    void close();
    AcceleratorRegistry& registry() const { return *m_registry; }
    QString title() const;
    void setTitle(const QString& title);
    /// Sets the tab's tool tip and returns it.
    QString setToolTip(const QString& toolTip);
    /// Makes the folder show this page.
    void select();
    /// The area below the tool bar for the page's own controls.
    QWidget* content() const { return m_area; }
    QToolBar* toolBar() const { return m_toolBar; }
    bool flag() const { return m_flag; }
    void setFlag(bool flag) { m_flag = flag; }

protected:
    void createContents(QWidget* parent) override;

private:
    AcceleratorRegistry* m_registry;
    QToolBar* m_toolBar = nullptr;
    QWidget* m_area = nullptr;
    bool m_flag = false;
};

} // namespace Kelvane::Ui
