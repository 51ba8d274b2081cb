/*
 * Compares two elements on a stack of two pages: a two-sided tree of their parameters, or the
 * overview bar of a text comparison. Both modes share one strip from outside the panel, which tree
 * rows write into directly and an attached text view is given for itself. Switching to the tree
 * therefore detaches the text view first. Unpaired elements go through the same path as pairs,
 * wrapped in a node that the panel owns for as long as the tree shows it.
 */
#include "pairdetailspanel.h"

#include <differs/blockdiagram/model/diagramelement.h>

#include <differs/text/view/linecomparestrip.h>
#include <differs/text/view/overviewbar.h>
#include <differs/text/view/textcompareview.h>

#include <core/compare/diffkind.h>
#include <core/services/collections/keyvalueleaf.h>
#include <core/services/collections/treenode.h>
#include <core/services/failures/checks.h>
#include <core/tree/pairs/pairnode.h>
#include <core/tree/view/treecompareview.h>

#include <QAction>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QStackedWidget>
#include <QToolBar>

#include <optional>

namespace Kelvane::BlockDiagram {

namespace {

// Leaves 2 pixels on each side of a centred 16 pixel icon.
constexpr int ICON_WIDTH = 20;

// Returns the header and hands out its grid through the reference; the header owns that grid.
QWidget* headerComposite(QWidget* parent, QGridLayout*& layout)
{
    auto* header = new QWidget(parent);
    layout = new QGridLayout(header);
    layout->setContentsMargins(0, 0, 0, 0);
    return header;
}

QLabel* iconLabel(QWidget* parent)
{
    auto* label = new QLabel(parent);
    label->setFixedWidth(ICON_WIDTH);
    label->setAlignment(Qt::AlignCenter);
    return label;
}

/// A header's text gives way to the tool bar beside it when the panel is narrow.
QLabel* headerText(QWidget* parent)
{
    auto* label = new QLabel(parent);
    label->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    return label;
}

/// The label and text a row of the details tree gives the strip; none for no row.
struct StripLine
{
    std::optional<QString> label;
    QString text;
};

// A key/value row gives its key as label and its value as text, so Gain=5 becomes "Gain" and "5".
// A section gives its parent's name as label and its own name as text.
StripLine stripLineOf(Tree::Element item)
{
    if (!item)
        return {};
    const auto* node = item.as<Core::TreeNode>();
    if (!node)
        throw Core::Checks::badObject(QStringLiteral("0x%1").arg(quintptr(item.address()), 0, 16));
    if (const auto* leaf = dynamic_cast<const Core::KeyValueLeaf*>(node))
        return {leaf->name(), leaf->value()};
    // A section without a parent gets an empty label, which is still a label, unlike the absent
    // one returned for no row.
    const Core::TreeNode* parent = node->parent();
    return {parent ? parent->name() : QString(), node->name()};
}

} // namespace

PairDetailsPanel::PairDetailsPanel(QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("pairDetailsPanel"));
    auto* layout = new QGridLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    // Equal stretch gives the two headers the same share of the width, above a stack that spans
    // both columns.
    layout->setColumnStretch(0, 1);
    layout->setColumnStretch(1, 1);

    QGridLayout* leftLayout = nullptr;
    QWidget* leftHeader = headerComposite(this, leftLayout);
    m_leftIcon = iconLabel(leftHeader);
    m_leftText = headerText(leftHeader);
    leftLayout->addWidget(m_leftIcon, 0, 0);
    leftLayout->addWidget(m_leftText, 0, 1);
    leftLayout->setColumnStretch(1, 1);
    layout->addWidget(leftHeader, 0, 0);

    QGridLayout* rightLayout = nullptr;
    QWidget* rightHeader = headerComposite(this, rightLayout);
    m_rightIcon = iconLabel(rightHeader);
    m_rightText = headerText(rightHeader);
    auto* toolBar = new QToolBar(rightHeader);
    toolBar->setIconSize(QSize(16, 16));
    toolBar->setStyleSheet(QStringLiteral("QToolBar { border: 0px; }"));
    toolBar->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    rightLayout->addWidget(m_rightIcon, 0, 0);
    rightLayout->addWidget(m_rightText, 0, 1);
    rightLayout->addWidget(toolBar, 0, 2);
    rightLayout->setColumnStretch(1, 1);
    layout->addWidget(rightHeader, 0, 1);

    m_stack = new QStackedWidget(this);
    layout->addWidget(m_stack, 1, 0, 1, 2);
    layout->setRowStretch(1, 1);

    m_tree = new TreeView::TreeCompareView(m_stack, QAbstractItemView::SingleSelection, m_contents,
                                           m_labelProvider);
    // The first page added becomes the current one, so the panel starts on the tree.
    m_stack->addWidget(m_tree);
    // The side that changed does not matter, because the handler reads both sides of the selected
    // entry.
    connect(m_tree, &TreeView::TreeCompareView::selectionChanged, this,
            [this](Compare::DiffSide) { treeSelectionChanged(); });

    auto* overview = new QFrame(m_stack);
    overview->setFrameShape(QFrame::StyledPanel);
    auto* overviewLayout = new QHBoxLayout(overview);
    overviewLayout->setContentsMargins(0, 0, 0, 0);
    // The bar starts without a view; showTextComparison gives it one.
    m_overviewBar = new TextView::OverviewBar(nullptr, overview);
    overviewLayout->addWidget(m_overviewBar);
    m_overviewComposite = overview;
    m_stack->addWidget(overview);

    // This one list fills the tool bar, is switched on and off with the page, and is handed out by
    // treeActions(), whose callers are told this order.
    m_treeActions
        = {m_tree->createExpandDifferencesAction(this), m_tree->createExpandAllAction(this),
           m_tree->createCollapseAllAction(this), m_tree->createHideUnchangedAction(this)};
    toolBar->addActions(m_treeActions);
    toolBar->update();
}

// The text view is not owned and may live on, so it must let go of the bar while the bar still
// exists; child widgets go later, in the QWidget destructor.
PairDetailsPanel::~PairDetailsPanel()
{
    detachTextView();
}

// Null is accepted, and row selections then do nothing. The pointer is guarded, so a strip deleted
// elsewhere also reads as null.
void PairDetailsPanel::setStrip(TextView::LineCompareStrip* strip)
{
    m_strip = strip;
    if (!m_strip)
        return;
    // Until a line is chosen the strip has none on either side, and its two empty rows would
    // show as a bare grey bar. It keeps its place meanwhile, so that nothing moves when it
    // appears.
    QSizePolicy policy = m_strip->sizePolicy();
    policy.setRetainSizeWhenHidden(true);
    m_strip->setSizePolicy(policy);
    m_strip->hide();
}

void PairDetailsPanel::setHeader(QLabel* icon, QLabel* text, const DiagramElement* element)
{
    const ElementLabelProvider::Label label = ElementLabelProvider::labelOf(element);
    const QIcon image = m_labelProvider.iconNamed(label.icon);
    icon->setPixmap(image.isNull() ? QPixmap() : image.pixmap(16, 16));
    text->setText(label.text);
}

void PairDetailsPanel::showPair(Tree::PairNode* node)
{
    Core::Preconditions::checkNotNull(node);
    // Undoes the disabling done by showTextComparison.
    for (QAction* action : std::as_const(m_treeActions))
        action->setEnabled(true);
    setHeader(m_leftIcon, m_leftText, node->left().as<DiagramElement>());
    setHeader(m_rightIcon, m_rightText, node->right().as<DiagramElement>());
    // Rows of the tree are about to write into the strip, so the text view gives it up first.
    detachTextView();
    // The tree must take the new root before the old entry node is freed below, or it would still
    // refer to a deleted node.
    m_tree->setInput(node);
    // A node made for an earlier entry goes once the tree no longer shows it.
    if (m_entryNode && m_entryNode.get() != node)
        m_entryNode.reset();
    m_stack->setCurrentWidget(m_tree);
    layout()->invalidate();
    updateGeometry();
}

// The node is marked as changed whatever the two elements hold, and it gets no child pairs here.
void PairDetailsPanel::showEntry(const DiagramElement* left, const DiagramElement* right)
{
    auto node = std::make_unique<Tree::PairNode>(Compare::DiffKind::CHANGED,
                                                 DetailsContentProvider::handle(left),
                                                 DetailsContentProvider::handle(right));
    Tree::PairNode* shown = node.get();
    // The tree still shows the earlier node at this point, so it is kept in a local until showPair
    // has replaced the input. With entry A shown and B arriving, A is freed when this method
    // returns, not when B is stored.
    std::unique_ptr<Tree::PairNode> previous = std::move(m_entryNode);
    m_entryNode = std::move(node);
    showPair(shown);
}

void PairDetailsPanel::showTextComparison(TextView::TextCompareView* view)
{
    Core::Preconditions::checkNotNull(view);
    // These actions work on the tree, which is hidden while the overview page is up.
    for (QAction* action : std::as_const(m_treeActions))
        action->setEnabled(false);
    // This must come before the new view is attached, because detaching also clears the view of
    // the overview bar. Showing the same view again skips it and only repeats the attachment.
    if (m_textView && m_textView != view)
        detachTextView();
    view->setStrip(m_strip);
    if (m_strip)
        m_strip->show();
    view->setOverviewBar(m_overviewBar);
    m_overviewBar->setView(view);
    m_stack->setCurrentWidget(m_overviewComposite);
    layout()->invalidate();
    updateGeometry();
    m_textView = view;
}

bool PairDetailsPanel::isShowingTree() const
{
    return m_stack->currentWidget() == m_tree;
}

// Can be called with no view attached, or after the view was deleted, since the guarded pointer is
// then null; the bar is cleared in either case.
void PairDetailsPanel::detachTextView()
{
    if (m_textView) {
        // Taken back only if the view still uses this panel's strip; one it was given by someone
        // else stays. The same holds for the bar below.
        if (m_textView->strip() == m_strip)
            m_textView->setStrip(nullptr);
        if (m_textView->overviewBar() == m_overviewBar)
            m_textView->setOverviewBar(nullptr);
    }
    m_overviewBar->setView(nullptr);
    m_textView = nullptr;
}

void PairDetailsPanel::treeSelectionChanged()
{
    const QList<TreeView::SelectionEntry> selection = m_tree->selectionList();
    if (selection.isEmpty() || !m_strip)
        return;
    const TreeView::SelectionEntry& entry = selection.first();
    Tree::Element left = entry.first();
    Tree::Element right = entry.second();
    // A paired row arrives as one node in the first element, and the two values come out of that
    // node. Otherwise the entry already holds the left and right items themselves.
    if (const auto* node = left.as<Tree::PairNode>()) {
        left = node->left();
        right = node->right();
    }
    // Both lines are worked out before the strip is touched, so a row that throws leaves its old
    // content in place.
    const StripLine leftLine = stripLineOf(left);
    const StripLine rightLine = stripLineOf(right);
    m_strip->setLine(Compare::DiffSide::LEFT, leftLine.label, leftLine.text);
    m_strip->refresh();
    m_strip->setLine(Compare::DiffSide::RIGHT, rightLine.label, rightLine.text);
    m_strip->refresh();
    // The first selected row ends the hidden state that setStrip began.
    m_strip->show();
}

} // namespace Kelvane::BlockDiagram
