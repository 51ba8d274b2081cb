/*
 * Binds user commands to a TreeCompareView. The shared base constructor sets the icon and attaches
 * the shortcut to the view's panel; after that each action's run() passes the command on to the
 * view it holds by reference. The push actions just call one view method. The two check boxes copy
 * their initial state from the view when they are constructed, and on a run they write their
 * checked state back and then bring the trees into line with it.
 */
#include "treecompareactions.h"

#include "treecompareview.h"
#include "treeviewconstants.h"

#include <core/ui/actions/keystroke.h>
#include <core/ui/kit/panelshortcuts.h>
#include <core/ui/resources/namedresource.h>

namespace Kelvane::TreeView {

using Ui::KeyStroke;

TreeCompareAction::TreeCompareAction(TreeCompareView& view, const QString& text, Style style,
                                     int accelerator, const QString& imageKey, QObject* parent)
    : AcceleratedAction(text, style, accelerator, parent)
    , m_view(view)
{
    setIcon(Ui::NamedResource::coreImageDescriptor(imageKey));
    Ui::PanelShortcuts::attach(view, {this});
}

TreeCompareAction::~TreeCompareAction() = default;

ExpandDifferencesAction::ExpandDifferencesAction(TreeCompareView& view, QObject* parent)
    : TreeCompareAction(view, QStringLiteral("Expand Differences"), Style::Push,
                        KeyStroke::CTRL | '=', QStringLiteral("tree-expand-differences"), parent)
{ }

ExpandDifferencesAction::~ExpandDifferencesAction() = default;

void ExpandDifferencesAction::run()
{
    view().expandDifferences();
}

// The base constructor has already set the accelerator, so shortcut() yields it here.
// setShortcuts() replaces the whole list, which is why that first key is put in again beside the
// two '+' forms.
ExpandAllAction::ExpandAllAction(TreeCompareView& view, QObject* parent)
    : TreeCompareAction(view, TreeViewConstants::EXPAND_ALL_TEXT, Style::Push,
                        KeyStroke::CTRL | KeyStroke::SHIFT | '=',
                        TreeViewConstants::EXPAND_ALL_IMAGE, parent)
{
    // Shift+= arrives as '+' on most layouts, with or without Shift still set: the same
    // command answers Ctrl++ and Ctrl+Shift++.
    setShortcuts({shortcut(), QKeySequence(Qt::CTRL | Qt::Key_Plus),
                  QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Plus)});
}

ExpandAllAction::~ExpandAllAction() = default;

void ExpandAllAction::run()
{
    view().expandAll();
}

CollapseAllAction::CollapseAllAction(TreeCompareView& view, QObject* parent)
    : TreeCompareAction(view, TreeViewConstants::COLLAPSE_ALL_TEXT, Style::Push,
                        KeyStroke::CTRL | '-', TreeViewConstants::COLLAPSE_ALL_IMAGE, parent)
{ }

CollapseAllAction::~CollapseAllAction() = default;

void CollapseAllAction::run()
{
    view().collapseAll();
}

HideUnchangedAction::HideUnchangedAction(TreeCompareView& view, QObject* parent)
    : TreeCompareAction(view, QStringLiteral("Hide Unchanged"), Style::CheckBox,
                        KeyStroke::CTRL | 'h', QStringLiteral("tree-hide-unchanged"), parent)
{
    setChecked(view.hideUnchanged());
}

HideUnchangedAction::~HideUnchangedAction() = default;

void HideUnchangedAction::run()
{
    // When the view already has the checked state, the run ends here and spares a rebuild of both
    // trees.
    if (isChecked() == view().hideUnchanged())
        return;
    view().setHideUnchanged(isChecked());
    // The flag has to be set before this call, because the rebuild reads it to choose the pairs
    // that get rows.
    view().refresh();
}

LinkTreesAction::LinkTreesAction(TreeCompareView& view, QObject* parent)
    : TreeCompareAction(view, QStringLiteral("Link Trees"), Style::CheckBox, KeyStroke::CTRL | 'l',
                        QStringLiteral("tree-link"), parent)
{
    setChecked(view.linkTrees());
}

LinkTreesAction::~LinkTreesAction() = default;

void LinkTreesAction::run()
{
    view().setLinkTrees(isChecked());
    // With linking on, the left tree's selection is carried over to the right tree. With linking
    // off, the same call clears the selection of the right tree.
    view().syncSelection(Compare::DiffSide::LEFT);
}

} // namespace Kelvane::TreeView
