#pragma once

#include <core/ui/ui_export.h>

#include <QFrame>
#include <QList>

#include <map>
#include <memory>

class QAction;
class QLabel;
class QStackedLayout;
class QToolBar;

namespace Kelvane::Ui {

class DetailsPanelBase;
class PanelHost;

/// Several panels in one place, one shown at a time: a header with the shown panel's image,
/// title and a tool bar for its actions, a line, and the panels stacked below. Owns the
/// panels. UI thread only.
class KELVANE_CORE_UI_EXPORT DiagramHostPanel : public QFrame
{
    Q_OBJECT

public:
    explicit DiagramHostPanel(QWidget* parent);
    ~DiagramHostPanel() override;

    /// Gives the panel a host in the body, lets it build itself and shows it. A panel that
    /// already has a host fails in setHost, and nothing is added.
    virtual PanelHost& addPanel(std::unique_ptr<DetailsPanelBase> panel);
    /// The host on top; null before the first addPanel.
    virtual PanelHost* getCurrentHost() const;
    /// Shows the current host again, with the image and title it has now; nothing before
    /// the first addPanel.
    virtual void refresh();
    /// Empties the tool bar and puts the actions on it in order. The tool bar does not own
    /// them. Their keys act while the focus is in this panel, not elsewhere in the window.
    virtual void setActions(const QList<QAction*>& actions);
    /// Puts the host on top with its image and title (an empty title when it has none) and
    /// lays the panel out again.
    virtual void showHost(PanelHost& host);

    QLabel* imageLabel() const { return m_imageLabel; }
    QLabel* titleLabel() const { return m_titleLabel; }
    QToolBar* toolBar() const { return m_toolBar; }
    QFrame* separator() const { return m_separator; }
    QWidget* body() const { return m_body; }

private:
    QLabel* m_imageLabel;
    QLabel* m_titleLabel;
    QToolBar* m_toolBar;
    QFrame* m_separator;
    QWidget* m_body;
    QStackedLayout* m_stack;
    std::map<QWidget*, std::unique_ptr<PanelHost>> m_hosts;
};

} // namespace Kelvane::Ui
