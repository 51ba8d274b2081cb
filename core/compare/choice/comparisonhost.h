#pragma once

#include <QList>
#include <QString>

#include <memory>

class QToolBar;
class QWidget;

namespace Kelvane::Core {
class FileEntry;
}

namespace Kelvane::Compare {

/// Where a comparison panel lives: an editor tab of the main window, a panel inside another
/// view, or a window of its own. The panel builds its controls in contentParent(), shows its
/// actions in toolBar() and scopes their keys to keyBindings(). UI thread only.
class ComparisonHost
{
public:
    virtual ~ComparisonHost() = default;

    /// Closes the comparison (a tab asks to save first).
    virtual void close() = 0;
    /// The widget whose focus lets the keys of the panel's actions act.
    virtual QWidget& keyBindings() = 0;
    virtual QString title() const = 0;
    /// The widget in which the panel builds its controls.
    virtual QWidget& contentParent() = 0;
    /// The tool bar that shows the panel's actions while the panel is active.
    virtual QToolBar& toolBar() = 0;
    virtual bool isDirty() const = 0;
    virtual void setDirty(bool dirty) = 0;
    /// Shows the image of that resource key beside the title.
    virtual void setTitleImage(const QString& key) = 0;
    virtual void setTitle(const QString& title) = 0;
    virtual void bringToFront() = 0;
    virtual void setToolTip(const QString& toolTip) = 0;
    /// The entries of the inputs that the opening read, in the inputs' order, for the
    /// panel's first load; once: later calls give none, and so does a host that has none.
    virtual QList<std::shared_ptr<Core::FileEntry>> takeReadEntries() { return {}; }
};

} // namespace Kelvane::Compare
