#pragma once

#include <core/tree/view/treeview_export.h>
#include <core/ui/actions/acceleratedaction.h>

namespace Kelvane::TreeView {

class TreeCompareView;

/// Base of the actions of a TreeCompareView: each holds its view, shows its accelerator and
/// acts once per key press while the focus is inside the view.
class KELVANE_CORE_TREE_VIEW_EXPORT TreeCompareAction : public Ui::AcceleratedAction
{
    Q_OBJECT
public:
    TreeCompareAction(TreeCompareView& view, const QString& text, Style style, int accelerator,
                      const QString& imageKey, QObject* parent);
    ~TreeCompareAction() override;

protected:
    TreeCompareView& view() const { return m_view; }

private:
    TreeCompareView& m_view;
};

/// Ctrl+=: opens every pair with pair children.
class KELVANE_CORE_TREE_VIEW_EXPORT ExpandDifferencesAction : public TreeCompareAction
{
    Q_OBJECT
public:
    ExpandDifferencesAction(TreeCompareView& view, QObject* parent);
    ~ExpandDifferencesAction() override;

protected:
    void run() override;
};

/// Ctrl+Shift+= (also Ctrl++, which most layouts send for it): opens every row.
class KELVANE_CORE_TREE_VIEW_EXPORT ExpandAllAction : public TreeCompareAction
{
    Q_OBJECT
public:
    ExpandAllAction(TreeCompareView& view, QObject* parent);
    ~ExpandAllAction() override;

protected:
    void run() override;
};

/// Ctrl+-: collapses every row.
class KELVANE_CORE_TREE_VIEW_EXPORT CollapseAllAction : public TreeCompareAction
{
    Q_OBJECT
public:
    CollapseAllAction(TreeCompareView& view, QObject* parent);
    ~CollapseAllAction() override;

protected:
    void run() override;
};

/// Ctrl+H, a check box: hides the unchanged pairs.
class KELVANE_CORE_TREE_VIEW_EXPORT HideUnchangedAction : public TreeCompareAction
{
    Q_OBJECT
public:
    HideUnchangedAction(TreeCompareView& view, QObject* parent);
    ~HideUnchangedAction() override;

protected:
    void run() override;
};

/// Ctrl+L, a check box: links the scrolling and selection of the two trees.
class KELVANE_CORE_TREE_VIEW_EXPORT LinkTreesAction : public TreeCompareAction
{
    Q_OBJECT
public:
    LinkTreesAction(TreeCompareView& view, QObject* parent);
    ~LinkTreesAction() override;

protected:
    void run() override;
};

} // namespace Kelvane::TreeView
