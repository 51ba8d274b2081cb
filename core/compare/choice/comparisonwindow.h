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

/// A comparison in a window of its own: the window is the panel's host, with its own tool
/// bar for the panel's actions (their keys act while the window has the focus), the title
/// and image of the comparison in its title bar, and an asterisk there while it holds
/// unsaved changes. Closing it with unsaved changes asks first. Deletes itself when closed.
/// UI thread only.
class KELVANE_COMPARE_CHOICE_EXPORT ComparisonWindow : public QWidget, public ComparisonHost
{
    Q_OBJECT
public:
    /// Makes the choice's panel for the inputs and activates it. Throws CoreFailure when
    /// the differ makes no comparison panel.
    ComparisonWindow(const FileItems& inputs, const DifferChoice& choice,
                     QWidget* parent = nullptr);
    ~ComparisonWindow() override;

    ComparisonPanel* panel() const;

    /// Closes the window (asking first when there are unsaved changes).
    void close() override;
    QWidget& keyBindings() override { return *this; }
    QString title() const override { return m_title; }
    QWidget& contentParent() override { return *m_content; }
    QToolBar& toolBar() override { return *m_toolBar; }
    bool isDirty() const override { return m_dirty; }
    void setDirty(bool dirty) override;
    void setTitleImage(const QString& key) override;
    void setTitle(const QString& title) override;
    void bringToFront() override;
    void setToolTip(const QString& toolTip) override;

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void showTitle();

    QToolBar* m_toolBar = nullptr;
    QWidget* m_content = nullptr;
    QPointer<ComparisonPanel> m_panel;
    QString m_title;
    bool m_dirty = false;
    bool m_discardConfirmed = false;
};

} // namespace Kelvane::Compare
