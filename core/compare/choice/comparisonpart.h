#pragma once

#include <core/compare/choice/choice_export.h>
#include <core/compare/choice/comparisonhost.h>
#include <platform/workbench/editorinput.h>
#include <platform/workbench/editorpart.h>

#include <QPointer>

#include <memory>

class QToolBar;

namespace Kelvane::Workbench {
class Workbench;
class WorkbenchWindow;
} // namespace Kelvane::Workbench

namespace Kelvane::Compare {

class ComparisonInput;
class ComparisonPanel;

/// The editor input of a comparison tab: the comparison's inputs, choice and panel class.
class KELVANE_COMPARE_CHOICE_EXPORT ComparisonEditorInput : public Workbench::EditorInput
{
public:
    explicit ComparisonEditorInput(std::shared_ptr<ComparisonInput> input);
    ~ComparisonEditorInput() override;
    bool exists() const override { return false; }
    QIcon getImageDescriptor() const override;
    QString getName() const override;
    QString getToolTipText() const override;
    const std::shared_ptr<ComparisonInput>& comparison() const { return m_input; }

private:
    std::shared_ptr<ComparisonInput> m_input;
};

/// The editor tab in which a comparison opens in the main window. It makes the differ's
/// panel and is its host: the panel's actions go to the window's panel tool bar while this
/// tab is the active part, their keys act only while the focus is in this tab, and the
/// workbench's dirty marker and save reach the panel. UI thread only.
class KELVANE_COMPARE_CHOICE_EXPORT ComparisonPart : public Workbench::EditorPart,
                                                     public ComparisonHost
{
    Q_OBJECT
public:
    /// The id under which the part is registered with the workbench.
    static const QString ID;
    /// The object name of the window's panel tool bar.
    static const QString PANEL_TOOL_BAR;

    ComparisonPart();
    ~ComparisonPart() override;

    /// Registers the part with the workbench and makes it the way differ types open
    /// comparisons (in the active window's page).
    static void install(Workbench::Workbench& workbench);
    /// The window's panel tool bar: its second tool bar, empty at first.
    static QToolBar& panelToolBar(Workbench::WorkbenchWindow& window);

    /// Throws PartInitFailure for an input that is not a comparison.
    void init(Workbench::PartSite& site, std::unique_ptr<Workbench::EditorInput> input) override;
    /// Makes the panel; throws CoreFailure when its class makes no ComparisonPanel.
    void createPartControl(QWidget* parent) override;
    void setFocus() override { }
    void dispose() override;
    void doSave() override;
    /// Throws IllegalArgument (unsupported): save-as is never offered.
    void doSaveAs() override;
    bool isDirty() const override { return m_dirty; }
    bool isSaveAsAllowed() const override { return false; }
    /// The panel; null before the control exists and after disposal.
    ComparisonPanel* panel() const { return m_panel.data(); }
    /// The panel for the ComparisonPanel class; null for any other.
    QObject* getAdapter(const QMetaObject& type) const override;

    void close() override;
    QWidget& keyBindings() override;
    QString title() const override { return getPartName(); }
    QWidget& contentParent() override { return *m_contentParent; }
    QToolBar& toolBar() override;
    void setDirty(bool dirty) override;
    void setTitleImage(const QString& key) override;
    void setTitle(const QString& title) override;
    void bringToFront() override;
    void setToolTip(const QString& toolTip) override;
    /// The entries the comparison's opening read and handed on.
    QList<std::shared_ptr<Core::FileEntry>> takeReadEntries() override;

private:
    QPointer<QWidget> m_contentParent;
    QPointer<ComparisonPanel> m_panel;
    bool m_dirty = false;
};

} // namespace Kelvane::Compare
