#pragma once

#include <core/compare/choice/choice_export.h>
#include <core/compare/differ.h>
#include <core/compare/differchoice.h>

#include <QList>
#include <QObject>
#include <QWidget>

class QAction;

namespace Kelvane::Core {
class ProgressMonitor;
}

namespace Kelvane::Compare {

class ComparisonHost;

/// A panel that wants to hear of every activation.
class KELVANE_COMPARE_CHOICE_EXPORT ActivationAware
{
public:
    virtual ~ActivationAware();
    virtual void onActivated() = 0;
};

/// The root of every differ's panel: it holds the inputs, the host it lives in, the choice
/// that made it and the panel's tool contributions, which it shows in the host's tool bar
/// (keys scoped to the host) while it is active. A contribution is an action; a separator
/// or a widget action is an item. The panel is a child of the host's contentParent().
/// UI thread only.
class KELVANE_COMPARE_CHOICE_EXPORT ComparisonPanel : public QWidget
{
    Q_OBJECT
public:
    ComparisonPanel(ComparisonHost& host, const FileItems& inputs, const DifferChoice& choice);
    ~ComparisonPanel() override;

    /// Shows the contributions. Throws IllegalArgument when the panel is active already.
    virtual void activate();
    /// Takes the contributions away. Throws IllegalArgument when the panel is not active.
    virtual void deactivate();
    /// Writes the edited inputs back. Throws IllegalArgument (unsupported) here.
    virtual void save(Core::ProgressMonitor& monitor);
    /// The choice's own settings; null when the type's stored settings apply.
    virtual Core::SettingsInterface* matchObject() const;
    /// Replaces the contributions; while active, a null element throws IllegalArgument
    /// and nothing changes.
    virtual void setContributions(const QList<QAction*>& contributions);

    bool isActive() const { return m_active; }
    const FileItems& inputs() const { return m_inputs; }
    ComparisonHost& host() const { return m_host; }
    const DifferChoice& choice() const { return m_choice; }
    const QList<QAction*>& contributions() const { return m_contributions; }

protected:
    /// Puts the element on the host's tool bar, an action's key on the host's widget.
    void addContribution(QAction* element);
    void removeContribution(QAction* element);
    void updateFromApplicationState();
    void setInput(int index, const Core::FileItem& item);
    /// Replaces the choice by a copy of the given one; the embedded flag stays the panel's.
    void setChoice(const DifferChoice& choice);

private:
    ComparisonHost& m_host;
    FileItems m_inputs;
    DifferChoice m_choice;
    QList<QAction*> m_contributions;
    bool m_active = false;
};

} // namespace Kelvane::Compare
