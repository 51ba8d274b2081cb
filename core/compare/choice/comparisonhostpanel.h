#pragma once

#include <core/compare/choice/choice_export.h>
#include <core/compare/choice/comparisonhost.h>
#include <core/compare/differ.h>

#include <QPointer>
#include <QWidget>

class QToolBar;

namespace Kelvane::Compare {

class ComparisonPanel;
class DifferChoice;

/// A whole comparison shown inside another window (a dialog comparing a file with the
/// user's unsaved version of it, or a target with the source that would overwrite it). It
/// is the host of the embedded panel: the panel's actions go to this widget's own tool bar
/// and their keys act only while the focus is inside it; titles and the dirty flag stay
/// here. UI thread only.
class KELVANE_COMPARE_CHOICE_EXPORT ComparisonHostPanel : public QWidget, public ComparisonHost
{
    Q_OBJECT
public:
    /// Compares the inputs with the differ that the application's file associations
    /// choose for them. Throws CoreFailure when the inputs can't be read.
    ComparisonHostPanel(QWidget* parent, const FileItems& inputs);
    /// Compares the inputs with a copy of the choice, marked embedded; the given choice is
    /// left as it is.
    ComparisonHostPanel(QWidget* parent, const FileItems& inputs, const DifferChoice& choice);
    ~ComparisonHostPanel() override;

    /// The embedded panel; null when the differ made none.
    ComparisonPanel* panel() const;
    const FileItems& inputs() const { return m_inputs; }

    void close() override { }
    QWidget& keyBindings() override { return *this; }
    QString title() const override { return m_title; }
    QWidget& contentParent() override { return *m_content; }
    QToolBar& toolBar() override { return *m_toolBar; }
    bool isDirty() const override { return m_dirty; }
    void setDirty(bool dirty) override { m_dirty = dirty; }
    void setTitleImage(const QString&) override { }
    void setTitle(const QString& title) override { m_title = title; }
    void bringToFront() override { }
    void setToolTip(const QString&) override { }

private:
    void build(const DifferChoice& choice);

    FileItems m_inputs;
    QToolBar* m_toolBar = nullptr;
    QWidget* m_content = nullptr;
    QPointer<ComparisonPanel> m_panel;
    QString m_title;
    bool m_dirty = false;
};

} // namespace Kelvane::Compare
