// treeview [--measure] [--screenshots PREFIX] LEFT RIGHT
//
// Shows the pair tree of two tree files (the input of treepairs) in the two-tree comparison
// view, with its five actions and the difference navigation on a tool bar. --measure prints the time from setInput to the
// first painted frame and of expand differences, then quits. --screenshots writes
// PREFIX-colours.png (differences expanded), PREFIX-padding.png (a one-sided folder opened)
// and PREFIX-hidden.png (unchanged pairs hidden), then quits.

#include "treepairsinput.h"

#include <core/compare/ui/comparisonactionset.h>
#include <core/tree/pairs/pairnode.h>
#include <core/tree/view/pairtreewidget.h>
#include <core/tree/view/treecompareview.h>
#include <core/tree/view/treelabelprovider.h>
#include <core/ui/resources/namedresource.h>

#include <QAction>
#include <QApplication>
#include <QElapsedTimer>
#include <QMainWindow>
#include <QPaintEvent>
#include <QScrollBar>
#include <QTimer>
#include <QToolBar>
#include <QTreeWidgetItem>

#include <cstdio>
#include <cstring>

namespace {

using Kelvane::Tree::Element;
using TreePairs::InputNode;
using TreePairs::nodeOf;

// Walks an input tree for the view in both directions. Its elements stand for input nodes, not for
// pairs.
class InputContents : public Kelvane::Core::TreeAccessor<Element>
{
public:
    Element parent(Element element) const override
    {
        // The root and an absent element both yield an empty element. The cast makes the pointer
        // const, so Element::of gets the same type here as in children.
        const InputNode* node = nodeOf(element);
        return node && node->parent ? Element::of(static_cast<const InputNode*>(node->parent))
                                    : Element();
    }
    std::vector<Element> children(Element element) const override
    {
        std::vector<Element> result;
        if (const InputNode* node = nodeOf(element)) {
            for (const InputNode* kid : node->children)
                result.push_back(Element::of(kid));
        }
        return result;
    }
};

class InputLabels : public Kelvane::TreeView::TreeLabelProvider
{
public:
    QString text(Element element) const override { return TreePairs::sideName(element); }
    QIcon icon(Element element) const override
    {
        // An element without a node gets the file icon.
        const InputNode* node = nodeOf(element);
        return node && node->folder ? m_folder : m_file;
    }

private:
    // An icon made from its file once, not once per row.
    QIcon m_folder = Kelvane::Ui::NamedResource::coreImageDescriptor(QStringLiteral("folder"));
    QIcon m_file = Kelvane::Ui::NamedResource::coreImageDescriptor(QStringLiteral("file"));
};

/// Notes the end of the first paint of a widget.
class FirstPaint : public QObject
{
public:
    // Keeps a reference to the clock, so the clock must outlive this object.
    explicit FirstPaint(QElapsedTimer& clock)
        : m_clock(clock)
    { }
    // Stays at -1 until the time is taken; main waits for that change, since 0 is a possible
    // result.
    qint64 elapsed = -1;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // A filter sees the event before the widget does, so at this point nothing is painted yet
        // and the clock cannot be read here.
        if (event->type() == QEvent::Paint && !m_seen) {
            m_seen = true;
            watched->removeEventFilter(this);
            // The frame is painted when the event loop next turns.
            QTimer::singleShot(0, this, [this] { elapsed = m_clock.elapsed(); });
        }
        // Lets the paint event go on to the widget.
        return false;
    }

private:
    QElapsedTimer& m_clock;
    bool m_seen = false;
};

// Returns the exit status, so that main can print the usage and leave in one statement.
int usage()
{
    std::fputs("usage: treeview [--measure] [--screenshots PREFIX] LEFT RIGHT\n", stderr);
    return 1;
}

} // namespace

int main(int argc, char** argv)
{
    QApplication application(argc, argv);
    bool measure = false;
    QString screenshots;
    QStringList files;
    const QStringList arguments = QApplication::arguments().mid(1);
    // Whatever is not a known option counts as a file, including --screenshots with nothing after
    // it. A mistyped option beside two files therefore makes three and leads to the usage message.
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        if (arguments[i] == QStringLiteral("--measure"))
            measure = true;
        else if (arguments[i] == QStringLiteral("--screenshots") && i + 1 < arguments.size())
            screenshots = arguments[++i];
        else
            files.append(arguments[i]);
    }
    if (files.size() != 2)
        return usage();

    // Declared outside the try block because the pairs and the view point into these trees until
    // main ends.
    std::unique_ptr<TreePairs::InputTree> left;
    std::unique_ptr<TreePairs::InputTree> right;
    try {
        left = TreePairs::InputTree::read(files[0]);
        right = TreePairs::InputTree::read(files[1]);
    } catch (const std::exception& failure) {
        std::fprintf(stderr, "treeview: %s\n", failure.what());
        return 1;
    }
    const TreePairs::PairedTrees pairs(*left, *right);
    InputContents contents;
    InputLabels labels;

    // Comes after the trees, the pairs, the contents and the labels, so the window and its view
    // are destroyed before the data they show.
    QMainWindow window;
    window.setWindowTitle(QStringLiteral("treeview: %1 / %2").arg(files[0], files[1]));
    auto* view = new Kelvane::TreeView::TreeCompareView(
        &window, QAbstractItemView::ExtendedSelection, contents, labels);
    window.setCentralWidget(view);
    QToolBar* bar = window.addToolBar(QStringLiteral("Tree"));
    bar->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    bar->addAction(view->createExpandDifferencesAction(&window));
    bar->addAction(view->createExpandAllAction(&window));
    bar->addAction(view->createCollapseAllAction(&window));
    // Kept in a variable because the last screenshot triggers it.
    QAction* hide = view->createHideUnchangedAction(&window);
    bar->addAction(hide);
    bar->addAction(view->createLinkTreesAction(&window));
    bar->addSeparator();
    bar->addActions(view->actionSet().navigationActions());
    window.resize(900, 600);

    QElapsedTimer clock;
    FirstPaint firstPaint(clock);
    // A scroll area draws its contents on the viewport, so the paint events to watch for arrive
    // there. The filter must be in place before the window is shown, or the first paint would be
    // missed.
    view->leftTree()->viewport()->installEventFilter(&firstPaint);
    // Started before setInput, so the measured time covers filling the view as well as showing the
    // window.
    clock.start();
    view->setInput(pairs.root());
    window.show();

    if (measure) {
        // Runs once exec has started. Capturing by reference works because exec is called within
        // main, whose locals are still alive then. The nested loop sleeps between events until the
        // first paint has set its time.
        QTimer::singleShot(0, &window, [&] {
            while (firstPaint.elapsed < 0)
                QApplication::processEvents(QEventLoop::WaitForMoreEvents);
            std::fprintf(stderr, "setInput to first paint: %lld ms\n",
                         static_cast<long long>(firstPaint.elapsed));
            QElapsedTimer expand;
            expand.start();
            view->expandDifferences();
            std::fprintf(stderr, "expand differences: %lld ms (%d rows on the left)\n",
                         static_cast<long long>(expand.elapsed()),
                         static_cast<int>(view->leftTree()->topLevelItemCount()));
            QApplication::quit();
        });
    }
    if (!screenshots.isEmpty()) {
        // Runs 100 ms into the event loop. The order of the steps matters, because each picture
        // shows the state that the calls before it left behind.
        QTimer::singleShot(100, &window, [&] {
            view->expandDifferences();
            window.grab().save(screenshots + QStringLiteral("-colours.png"));
            // Closes the differences again, so that the next picture shows the one folder opened
            // below.
            view->collapseAll();
            // The first one-sided folder, opened.
            for (Kelvane::Tree::PairNode* node : Kelvane::Tree::PairNode::allNodes(pairs.root())) {
                // Either side may be the absent one, so the side that is present tells whether the
                // pair is a folder. If no pair fits, the second picture shows the collapsed tree.
                if (node->state() == Kelvane::Compare::DiffKind::ONE_SIDED
                    && nodeOf(node->left() ? node->left() : node->right())->folder) {
                    // Rows are looked up by pair node, whereas the contents and labels above work
                    // on input nodes.
                    const Element element
                        = Element::of(static_cast<const Kelvane::Tree::PairNode*>(node));
                    view->expandTo(element);
                    view->setExpanded(true, element);
                    if (QTreeWidgetItem* row = view->rowOf(element)) {
                        // Two rows of context above the folder.
                        view->rightTree()->scrollToItem(row, QAbstractItemView::PositionAtTop);
                        QScrollBar* scroll = view->rightTree()->verticalScrollBar();
                        // A scroll bar keeps its value within its range, so a folder in one of the
                        // first two rows simply ends up with less context.
                        scroll->setValue(scroll->value() - 2);
                    }
                    break;
                }
            }
            window.grab().save(screenshots + QStringLiteral("-padding.png"));
            // Starts again from a collapsed tree, hides the unchanged pairs through the tool bar's
            // own action and then opens the differences that remain.
            view->collapseAll();
            hide->trigger();
            view->expandDifferences();
            window.grab().save(screenshots + QStringLiteral("-hidden.png"));
            QApplication::quit();
        });
    }
    // Without --measure or --screenshots nothing here calls quit, so the loop runs until the
    // window is closed.
    return QApplication::exec();
}
