/*
 * Tests the preference dialog together with the manager, using pages and nodes that write their
 * calls into one shared log. The fixture builds a small tree, the dialog drives it, and the tests
 * compare the log with the expected order of calls. Log entries for pages carry the page title
 * ("create General"), while dispose entries carry the node id ("dispose general"), which tells the
 * two sources apart.
 */
#include <platform/workbench/preferencedialog.h>
#include <platform/workbench/preferencemanager.h>
#include <platform/workbench/preferencenode.h>
#include <platform/workbench/preferencepage.h>

#include <tests/support/qtprinters.h>

#include <QCoreApplication>
#include <QDialogButtonBox>
#include <QLabel>
#include <QPushButton>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include <algorithm>

namespace Kelvane::Workbench {
namespace {

struct PageLog
{
    QStringList events;
};

// Its log is held by reference and must outlive the page. The constructor's agrees flag governs
// performOk alone: performCancel accepts regardless, so a page that refuses OK can still be
// cancelled.
class LoggingPage : public PreferencePage
{
public:
    LoggingPage(const QString& title, PageLog& log, bool agrees = true, int minimumWidth = 0)
        : m_log(log)
        , m_agrees(agrees)
        , m_minimumWidth(minimumWidth)
    {
        setTitle(title);
    }
    bool performOk() override
    {
        m_log.events << QStringLiteral("ok ") + getTitle();
        return m_agrees;
    }
    bool performCancel() override
    {
        m_log.events << QStringLiteral("cancel ") + getTitle();
        return true;
    }

protected:
    QWidget* createContents(QWidget* parent) override
    {
        // The base calls this only while no control exists, so a second "create" entry for a title
        // would mean that the control had been deleted in between.
        m_log.events << QStringLiteral("create ") + getTitle();
        auto* label = new QLabel(getTitle(), parent);
        // The default of 0 sets no minimum; a large value makes a page wider than the dialog
        // should become.
        label->setMinimumWidth(m_minimumWidth);
        return label;
    }

private:
    PageLog& m_log;
    bool m_agrees;
    int m_minimumWidth;
};

// Keeps its children in a vector of owning pointers, in the order they were added. The page is
// built by the caller and passed in, so createPage has nothing to do. The label and
// disposeResources dereference the page unchecked, so it must not be null.
class LoggingNode : public PreferenceNode
{
public:
    LoggingNode(const QString& id, std::unique_ptr<PreferencePage> page, PageLog& log)
        : m_id(id)
        , m_page(std::move(page))
        , m_log(log)
    { }
    void add(std::unique_ptr<PreferenceNode> node) override
    {
        m_children.push_back(std::move(node));
    }
    void createPage() override { }
    void disposeResources() override
    {
        m_log.events << QStringLiteral("dispose ") + m_id;
        // Works for a page that was never shown too: its control is null, and deleting null does
        // nothing.
        m_page->dispose();
    }
    PreferenceNode* findSubNode(const QString& id) const override
    {
        for (const auto& child : m_children) {
            if (child->getId() == id)
                return child.get();
        }
        return nullptr;
    }
    QString getId() const override { return m_id; }
    QIcon getLabelImage() const override { return {}; }
    QString getLabelText() const override { return m_page->getTitle(); }
    PreferencePage* getPage() const override { return m_page.get(); }
    std::vector<PreferenceNode*> getSubNodes() const override
    {
        std::vector<PreferenceNode*> nodes;
        for (const auto& child : m_children)
            nodes.push_back(child.get());
        return nodes;
    }
    std::unique_ptr<PreferenceNode> remove(const QString& id) override
    {
        const auto found = std::find_if(m_children.begin(), m_children.end(),
                                        [&id](const auto& child) { return child->getId() == id; });
        if (found == m_children.end())
            return nullptr;
        // Ownership is moved out before the erase, which then drops only an empty slot; erasing
        // first would destroy the node that is to be returned.
        auto removed = std::move(*found);
        m_children.erase(found);
        return removed;
    }
    bool remove(PreferenceNode* node) override
    {
        const auto found = std::find_if(m_children.begin(), m_children.end(),
                                        [node](const auto& child) { return child.get() == node; });
        if (found == m_children.end())
            return false;
        // Erasing the owning pointer deletes the node with its page and everything below it, so
        // the caller's pointer dangles afterwards.
        m_children.erase(found);
        return true;
    }

private:
    QString m_id;
    std::unique_ptr<PreferencePage> m_page;
    PageLog& m_log;
    std::vector<std::unique_ptr<PreferenceNode>> m_children;
};

class PreferenceDialogTest : public ::testing::Test
{
protected:
    // Builds two roots, "general" with the sub-node "fonts", and "store". Only the Fonts page
    // takes the secondAgrees flag. It must run before a test creates its dialog, which reads the
    // tree from m_manager.
    void build(bool secondAgrees = true)
    {
        auto general = std::make_unique<LoggingNode>(
            QStringLiteral("general"),
            std::make_unique<LoggingPage>(QStringLiteral("General"), m_log), m_log);
        general->add(std::make_unique<LoggingNode>(
            QStringLiteral("fonts"),
            std::make_unique<LoggingPage>(QStringLiteral("Fonts"), m_log, secondAgrees), m_log));
        m_manager.addToRoot(std::move(general));
        m_manager.addToRoot(std::make_unique<LoggingNode>(
            QStringLiteral("store"), std::make_unique<LoggingPage>(QStringLiteral("Store"), m_log),
            m_log));
    }

    // Declared before m_manager so that it is destroyed after it: the nodes and pages in the
    // manager hold references to this log.
    PageLog m_log;
    PreferenceManager m_manager;
};

TEST_F(PreferenceDialogTest, TheTreeKeepsItsLabelsWholeBesideAWidePage)
{
    build();
    // The page asks for 1500 pixels, far more than the tree and the dialog are expected to give
    // it.
    m_manager.addToRoot(std::make_unique<LoggingNode>(
        QStringLiteral("wide"),
        std::make_unique<LoggingPage>(QStringLiteral("A page with a long label"), m_log, true,
                                      1500),
        m_log));
    PreferenceDialog dialog(nullptr, m_manager);
    dialog.show();
    auto* tree = dialog.findChild<QTreeWidget*>();
    ASSERT_NE(tree, nullptr);
    // Lets the pending show and layout events run, so that the widths read below are the settled
    // ones.
    QCoreApplication::processEvents();
    // Fits the column to its contents, which makes columnWidth the width that the labels need. The
    // viewport must be at least that wide for them to show whole.
    tree->resizeColumnToContents(0);
    const int labels = tree->columnWidth(0);
    const int before = tree->viewport()->width();
    EXPECT_GE(before, labels);

    dialog.showNode(m_manager.find(QStringLiteral("wide")));
    QCoreApplication::processEvents();
    // The tree must not give up width to the wide page.
    EXPECT_EQ(tree->viewport()->width(), before);
    // The page scrolls rather than widening the dialog past the screen.
    EXPECT_LT(dialog.width(), 1500);
}

TEST_F(PreferenceDialogTest, TheManagerFindsNodesByPath)
{
    build();
    ASSERT_NE(m_manager.find(QStringLiteral("general/fonts")), nullptr);
    EXPECT_EQ(m_manager.find(QStringLiteral("general/fonts"))->getId(), QStringLiteral("fonts"));
    EXPECT_EQ(m_manager.find(QStringLiteral("general/none")), nullptr);
    // Counts general, fonts and store: sub-nodes are included, not just the two roots.
    EXPECT_EQ(m_manager.getElementsPreOrder().size(), 3U);

    // Removes at both depths. "fonts" is not a root, so the manager finds it below "general";
    // "store" is erased from the roots directly, which leaves one of the two.
    EXPECT_TRUE(m_manager.remove(m_manager.find(QStringLiteral("general/fonts"))));
    EXPECT_EQ(m_manager.find(QStringLiteral("general/fonts")), nullptr);
    EXPECT_TRUE(m_manager.remove(m_manager.find(QStringLiteral("store"))));
    EXPECT_EQ(m_manager.getRootSubNodes().size(), 1U);
}

TEST_F(PreferenceDialogTest, ShowsTheTreeAndCreatesAPageWhenItIsFirstShown)
{
    build();
    PreferenceDialog dialog(nullptr, m_manager);
    auto* tree = dialog.findChild<QTreeWidget*>();
    ASSERT_NE(tree, nullptr);
    ASSERT_EQ(tree->topLevelItemCount(), 2);
    EXPECT_EQ(tree->topLevelItem(0)->text(0), QStringLiteral("General"));
    EXPECT_EQ(tree->topLevelItem(0)->child(0)->text(0), QStringLiteral("Fonts"));
    EXPECT_EQ(tree->topLevelItem(1)->text(0), QStringLiteral("Store"));
    // Only the first page has been shown so far.
    EXPECT_EQ(m_log.events, QStringList({QStringLiteral("create General")}));

    dialog.showNode(m_manager.find(QStringLiteral("store")));
    EXPECT_EQ(dialog.currentNode(), m_manager.find(QStringLiteral("store")));
    EXPECT_EQ(m_log.events.last(), QStringLiteral("create Store"));
}

TEST_F(PreferenceDialogTest, OkGoesToTheCreatedPagesAndThenEveryNodeReleasesItsPage)
{
    build();
    PreferenceDialog dialog(nullptr, m_manager);
    dialog.showNode(m_manager.find(QStringLiteral("store")));
    // Drops the "create" entries, so the comparison below covers only what accept causes.
    m_log.events.clear();

    dialog.accept();
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    // Fonts was never shown, so it gets no "ok", yet its node is still disposed. Both passes
    // follow tree order, and the disposals start only after the last page has agreed.
    EXPECT_EQ(m_log.events,
              QStringList({QStringLiteral("ok General"), QStringLiteral("ok Store"),
                           QStringLiteral("dispose general"), QStringLiteral("dispose fonts"),
                           QStringLiteral("dispose store")}));
    EXPECT_EQ(m_manager.find(QStringLiteral("store"))->getPage()->getControl(), nullptr);
}

TEST_F(PreferenceDialogTest, APageThatRefusesOkKeepsTheDialogOpen)
{
    // With false, the Fonts page refuses OK. It must also be shown, because only created pages are
    // asked.
    build(false);
    PreferenceDialog dialog(nullptr, m_manager);
    dialog.show();
    dialog.showNode(m_manager.find(QStringLiteral("general/fonts")));
    dialog.accept();
    EXPECT_TRUE(dialog.isVisible());
    // A refusal must leave the controls alive, as the dialog goes on showing them.
    EXPECT_FALSE(m_log.events.contains(QStringLiteral("dispose general")));

    m_log.events.clear();
    dialog.findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Cancel)->click();
    EXPECT_FALSE(dialog.isVisible());
    // Only the first two entries are compared, because the log can go on with the disposals that
    // follow closing.
    EXPECT_EQ(m_log.events.mid(0, 2),
              QStringList({QStringLiteral("cancel General"), QStringLiteral("cancel Fonts")}));
}

} // namespace
} // namespace Kelvane::Workbench
