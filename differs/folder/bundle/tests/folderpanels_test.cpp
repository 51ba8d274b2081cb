#include <differs/folder/bundle/foldercomparisonpanel.h>
#include <differs/folder/bundle/folderdiffertype.h>
#include <differs/folder/bundle/folderlabelprovider.h>
#include <differs/folder/bundle/singlefolderpanel.h>
#include <differs/folder/foldercomparison.h>

#include <core/compare/choice/tests/testpanels.h>
#include <core/compare/differchoice.h>
#include <core/compare/differdescriptor.h>
#include <core/services/vfs/fileentry.h>
#include <core/settings/editors/settingsform.h>
#include <core/settings/settings/settingseditors.h>
#include <core/tree/view/pairtreewidget.h>

#include <tests/support/localfilesystem.h>
#include <tests/support/qtprinters.h>

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QMimeData>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QUrl>

namespace Kelvane::FolderBundle {
namespace {

using namespace Qt::StringLiterals;
using Compare::DiffSide;
using Testing::LocalFileSystemScope;

Compare::FileEntries entriesOf(std::initializer_list<std::shared_ptr<Core::FileEntry>> list)
{
    return Compare::FileEntries(list);
}

TEST(FolderDifferTypeTest, TakesOneOrTwoFoldersAndChoosesThePanelByCount)
{
    FolderDifferType type;
    const auto folder = Core::FileEntry::folder(1, true);
    const auto file = Core::FileEntry::file(1, true, 3);
    const auto missing = Core::FileEntry::folder(1, false);
    struct Case
    {
        const char* name;
        Compare::FileEntries entries;
        bool takes;
    };
    const Case cases[] = {
        {"none", {}, false},
        {"one folder", entriesOf({folder}), true},
        {"one file", entriesOf({file}), false},
        {"two folders", entriesOf({folder, folder}), true},
        {"a folder and a file", entriesOf({folder, file}), false},
        {"three folders", entriesOf({folder, folder, folder}), false},
        {"a missing folder", entriesOf({missing}), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(type.canCompare(c.entries), c.takes);
    }
    const Core::FileItem item(u"local|/tmp"_s);
    EXPECT_EQ(type.panelClassFor({item}).name, u"SingleFolderPanel"_s);
    EXPECT_EQ(type.panelClassFor({item, item}).name, u"FolderComparisonPanel"_s);
    EXPECT_THROW(type.panelClassFor({item, item, item}), Core::IllegalArgument);
    EXPECT_THROW(type.panelClassFor({}), Core::IllegalArgument);
}

TEST(FolderDifferTypeTest, TheFormShowsThePairingRowsOnlyForTwoFoldersOrNone)
{
    installFolderSettingsEditors();
    Folder::FolderDifferSettings settings;
    const Core::FileItem item(u"local|/tmp"_s);
    struct Case
    {
        const char* name;
        QVariant context;
        std::size_t rows;
    };
    const Case cases[] = {
        {"no inputs", QVariant(), 3},
        {"one folder", QVariant::fromValue(Compare::FileItems {item}), 1},
        {"two folders", QVariant::fromValue(Compare::FileItems {item, item}), 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QWidget parent;
        ASSERT_TRUE(Settings::SettingsEditors::createEditorsOf(settings, &parent, c.context));
        auto* form = parent.findChild<SettingsUi::SettingsForm*>();
        ASSERT_NE(form, nullptr);
        EXPECT_EQ(form->editors().size(), c.rows);
    }
}

class FolderPanelTest : public testing::Test
{
protected:
    void SetUp() override
    {
        write(u"L/same.txt"_s, "same");
        write(u"R/same.txt"_s, "same");
        write(u"L/changed.txt"_s, "left");
        write(u"R/changed.txt"_s, "right!");
        write(u"L/dir/inner.txt"_s, "x");
        write(u"R/dir/inner.txt"_s, "x");
        write(u"L/onlyleft/deep.txt"_s, "x");
        PairOpener::setComparisonOpener([this](const Compare::FileItems& items) {
            QStringList names;
            for (const Core::FileItem& item : items)
                names.append(item.path().name());
            m_opened.append(names.join(u'+'));
        });
        auto settings = std::make_unique<Folder::FolderDifferSettings>();
        settings->setContentMode(Folder::ContentMode::SAME_CONTENT);
        settings->setIgnorePatterns(u""_s);
        m_choice = std::make_unique<Compare::DifferChoice>(
            std::make_shared<const Compare::DifferDescriptor>(
                u"kelvane.folder"_s, std::make_shared<FolderDifferType>(), std::nullopt, true),
            std::move(settings));
        m_panel = new FolderComparisonPanel(m_host,
                                            {LocalFileSystemScope::item(m_folder.filePath(u"L"_s)),
                                             LocalFileSystemScope::item(m_folder.filePath(u"R"_s))},
                                            *m_choice);
        QSignalSpy ended(m_panel, &Compare::InputComparisonPanel::loadEnded);
        ASSERT_TRUE(ended.wait(10000));
        ASSERT_TRUE(ended.first().first().toBool());
        ASSERT_NE(m_panel->view(), nullptr);
    }
    void TearDown() override
    {
        delete m_panel;
        PairOpener::setComparisonOpener({});
        Choice::FileMenuSource::setProvider({});
    }
    void write(const QString& relative, const QByteArray& bytes)
    {
        QDir().mkpath(QFileInfo(m_folder.filePath(relative)).path());
        QFile file(m_folder.filePath(relative));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }
    /// The root's child pair whose left or right name is `name`.
    Tree::PairNode* pair(const QString& name) const
    {
        for (const auto& kid : m_panel->comparison()->root()->children()) {
            for (const Tree::Element element : {kid->left(), kid->right()}) {
                const Folder::CachedItem* item = Folder::EntryCache::cached(element);
                if (item && item->name() == name)
                    return kid.get();
            }
        }
        return nullptr;
    }
    void doubleClick(const QList<Tree::PairNode*>& nodes, DiffSide side = DiffSide::LEFT)
    {
        m_panel->view()->setSelectedNodes(nodes);
        m_panel->view()->handleSelection(side, true);
    }

    LocalFileSystemScope m_scope;
    QTemporaryDir m_folder;
    Compare::TestPanels::TestHost m_host;
    std::unique_ptr<Compare::DifferChoice> m_choice;
    FolderComparisonPanel* m_panel = nullptr;
    QStringList m_opened;
};

TEST_F(FolderPanelTest, DoubleClicksOpenFilePairsAndToggleOneSidedFolders)
{
    ASSERT_NE(pair(u"changed.txt"_s), nullptr);
    EXPECT_EQ(pair(u"changed.txt"_s)->state(), Compare::DiffKind::CHANGED);
    doubleClick({pair(u"changed.txt"_s)});
    EXPECT_EQ(m_opened, QStringList {u"changed.txt+changed.txt"_s});

    doubleClick({pair(u"dir"_s)});
    EXPECT_EQ(m_opened.size(), 1); // a pair of folders opens nothing

    Tree::PairNode* onlyLeft = pair(u"onlyleft"_s);
    ASSERT_NE(onlyLeft, nullptr);
    const Tree::Element row = Tree::Element::of(onlyLeft);
    const bool before = m_panel->view()->isExpanded(row);
    doubleClick({onlyLeft});
    EXPECT_NE(m_panel->view()->isExpanded(row), before);
    doubleClick({onlyLeft});
    EXPECT_EQ(m_panel->view()->isExpanded(row), before);

    doubleClick({pair(u"same.txt"_s), pair(u"changed.txt"_s)});
    EXPECT_EQ(m_opened.size(), 3); // several rows open in turn
}

TEST_F(FolderPanelTest, DraggingTwoPairRowsOffersFourPathsAndThePopUpTheirFiles)
{
    m_panel->view()->setSelectedNodes({pair(u"same.txt"_s), pair(u"changed.txt"_s)});
    PairDragSource* drag = m_panel->dragSource();
    ASSERT_NE(drag, nullptr);
    ASSERT_TRUE(drag->dragStart());
    EXPECT_EQ(drag->paths().size(), 4);
    const std::unique_ptr<QMimeData> data = drag->dragData();
    EXPECT_TRUE(data->hasFormat(u"text/uri-list"_s));
    ASSERT_EQ(data->urls().size(), 4);
    EXPECT_TRUE(data->urls()[0].toLocalFile().endsWith(u"L/same.txt"_s)
                || data->urls()[0].toLocalFile().endsWith(u"L/changed.txt"_s));

    std::optional<Choice::MenuContext> asked;
    QStringList items;
    Choice::FileMenuSource::setProvider(
        {[&](Choice::MenuContext context, const QList<Core::FileItem>& files) {
             asked = context;
             for (const Core::FileItem& file : files)
                 items.append(file.path().name());
             std::vector<std::unique_ptr<Link::MenuModel>> none;
             return none;
         },
         {}});
    m_panel->menuHook().menuModels();
    EXPECT_EQ(asked, Choice::MenuContext::COMPARISON);
    EXPECT_EQ(items.size(), 4);

    m_panel->view()->setSelectedNodes({pair(u"onlyleft"_s)});
    ASSERT_TRUE(drag->dragStart());
    EXPECT_EQ(drag->paths().size(), 1);
}

TEST_F(FolderPanelTest, TheToolBarAndTheLabels)
{
    m_panel->activate();
    QStringList texts;
    for (QAction* action : m_panel->contributions())
        texts.append(action->isSeparator() ? u"|"_s : action->text());
    EXPECT_GE(texts.size(), 6);
    EXPECT_EQ(texts[4], u"|"_s);
    const FolderLabelProvider labels(*m_panel->entryCache());
    EXPECT_EQ(labels.text(pair(u"changed.txt"_s)->left()), u"changed.txt"_s);
    EXPECT_EQ(labels.text({}), FolderLabelProvider::ABSENT_TEXT);
    m_panel->deactivate();
}

TEST(SingleFolderPanelTest, OpensTheFolderWithItsNameAndTheFixedImage)
{
    LocalFileSystemScope scope;
    QTemporaryDir folder;
    const Compare::DifferChoice choice(
        std::make_shared<const Compare::DifferDescriptor>(
            u"kelvane.folder"_s, std::make_shared<FolderDifferType>(), std::nullopt, true),
        nullptr);
    Compare::TestPanels::TestHost host;
    const Core::FileItem input = LocalFileSystemScope::item(folder.path());
    SingleFolderPanel panel(host, {input}, choice);
    ASSERT_NE(panel.browser(), nullptr);
    EXPECT_EQ(host.shownTitle, input.path().name());
    EXPECT_EQ(host.toolTip, input.path().innerText());
    // The local disk's icon is a path of its bundle, which is not loaded here.
    EXPECT_EQ(host.image, SingleFolderPanel::FIXED_IMAGE);
    BrowserItemListener listener(panel);
    EXPECT_THROW(listener.fileSystemChanged(u"nosuch"_s), Core::IllegalArgument);
}

} // namespace
} // namespace Kelvane::FolderBundle
