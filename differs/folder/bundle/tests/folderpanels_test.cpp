/*
 * Runs the folder differ's panels, settings form and openers on real temporary folders and
 * archives, and checks what a user would see: titles, images, rows, menus, dialogs and opened
 * comparisons. A fixture writes a left and a right tree, loads a two-folder panel over them and
 * notes the names of what it opens; tests with other needs build their own host, choice and panel.
 * A load ends through the event loop, so the comparison and the view are read after loadEnded.
 * Openers, menu provider, file systems, registry and associations belong to the whole process, so
 * they are cleared after use, or one test would act on another's.
 */
#include <differs/folder/bundle/foldercomparisonpanel.h>
#include <differs/folder/bundle/folderdiffertype.h>
#include <differs/folder/bundle/folderlabelprovider.h>
#include <differs/folder/bundle/singlefolderpanel.h>
#include <differs/folder/foldercomparison.h>

#include <core/compare/choice/itemopening.h>
#include <core/compare/choice/optionsdialog.h>
#include <core/compare/choice/tests/testpanels.h>
#include <core/compare/comparisoninput.h>
#include <core/compare/differchoice.h>
#include <core/compare/differdescriptor.h>
#include <core/compare/differregistry.h>
#include <core/compare/fileassociations.h>
#include <core/services/failures/failures.h>
#include <core/services/vfs/fileentry.h>
#include <core/services/vfs/filesystemdescriptor.h>
#include <core/services/vfs/foldercontents.h>
#include <core/services/vfs/itempath.h>
#include <core/services/vfs/localfiles.h>
#include <core/settings/editors/settingsform.h>
#include <core/settings/settings/settingseditors.h>
#include <core/tree/local/localfilesystemtype.h>
#include <core/tree/view/pairtreewidget.h>
#include <core/tree/view/treecomparefindtarget.h>
#include <core/ui/find/findactions.h>
#include <core/ui/resources/namedresource.h>

#include <core/services/tests/ziptesting.h>
#include <platform/contribution.h>
#include <tests/support/countingfilesystem.h>
#include <tests/support/localfilesystem.h>
#include <tests/support/nestedloopprobe.h>
#include <tests/support/qtprinters.h>

#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QGroupBox>
#include <QImageReader>
#include <QLineEdit>
#include <QMessageBox>
#include <QMimeData>
#include <QRadioButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>
#include <QUrl>

#include <sys/stat.h>

namespace Kelvane::FolderBundle {
namespace {

using namespace Qt::StringLiterals;
using Compare::DiffSide;
using Testing::LocalFileSystemScope;

Compare::FileEntries entriesOf(std::initializer_list<std::shared_ptr<Core::FileEntry>> list)
{
    return Compare::FileEntries(list);
}

// canCompare judges the entries by count, kind and existence, while panelClassFor goes by the
// number of items: one gives the single panel, two the comparison, and none or three is an
// IllegalArgument, not a default panel.
TEST(FolderDifferTypeTest, TakesOneOrTwoFoldersAndChoosesThePanelByCount)
{
    FolderDifferType type;
    const auto folder = Core::FileEntry::folder(1, true);
    const auto file = Core::FileEntry::file(1, true, 3);
    // It differs from the first folder in its second argument alone, so a refusal in the table
    // below comes from the entry not existing and not from its kind.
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
    // With nothing to pair, one folder leaves a single row of the three. An invalid QVariant means
    // that no inputs are known, and the form then offers everything, as it does for two folders.
    const Case cases[] = {
        {"no inputs", QVariant(), 3},
        {"one folder", QVariant::fromValue(Compare::FileItems {item}), 1},
        {"two folders", QVariant::fromValue(Compare::FileItems {item, item}), 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new parent for each case owns that case's form, so findChild cannot return the form of
        // the case before.
        QWidget parent;
        ASSERT_TRUE(Settings::SettingsEditors::createEditorsOf(settings, &parent, c.context));
        auto* form = parent.findChild<SettingsUi::SettingsForm*>();
        ASSERT_NE(form, nullptr);
        EXPECT_EQ(form->editors().size(), c.rows);
    }
}

// Loads a two-folder panel over L and R before each test and keeps the names of what the panel
// opens in m_opened. The root starts with four pairs: same.txt, changed.txt, dir and the one-sided
// onlyleft.
class FolderPanelTest : public testing::Test
{
protected:
    void SetUp() override
    {
        // These files span the states the tests need: equal bytes, different bytes (also of
        // different length, 4 against 6), a folder on both sides and a folder on the left only.
        write(u"L/same.txt"_s, "same");
        write(u"R/same.txt"_s, "same");
        write(u"L/changed.txt"_s, "left");
        write(u"R/changed.txt"_s, "right!");
        write(u"L/dir/inner.txt"_s, "x");
        write(u"R/dir/inner.txt"_s, "x");
        write(u"L/onlyleft/deep.txt"_s, "x");
        // Takes the place of really opening a comparison. Each opening adds one string with the
        // item names joined by '+', so a pair of files reads "changed.txt+changed.txt". It
        // captures the fixture, so TearDown must remove it before the fixture goes.
        PairOpener::setComparisonOpener([this](const Compare::FileItems& items) {
            QStringList names;
            for (const Core::FileItem& item : items)
                names.append(item.path().name());
            m_opened.append(names.join(u'+'));
        });
        auto settings = std::make_unique<Folder::FolderDifferSettings>();
        // Comparing by content makes the states depend on the bytes written above and not on file
        // times, which may differ between the two sides.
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
        // The spy is attached after the constructor has returned, and wait() counts signals that
        // arrive while it waits. The load must therefore end from the event loop; an end reported
        // inside the constructor would be missed and the wait would time out.
        QSignalSpy ended(m_panel, &Compare::InputComparisonPanel::loadEnded);
        ASSERT_TRUE(ended.wait(10000));
        // The signal's argument tells whether the load went well. Without this check a failed load
        // would show up later as missing pairs or a null view.
        ASSERT_TRUE(ended.first().first().toBool());
        ASSERT_NE(m_panel->view(), nullptr);
    }
    void TearDown() override
    {
        // The panel was built on m_host and m_choice, so it goes here, while both still exist. A
        // test that deletes the panel itself must set m_panel to null, which makes this delete do
        // nothing.
        delete m_panel;
        PairOpener::setComparisonOpener({});
        Choice::FileMenuSource::setProvider({});
    }
    /// Loads the panel again and waits for the load to end well.
    void reloadPanel()
    {
        QSignalSpy ended(m_panel, &Compare::InputComparisonPanel::loadEnded);
        m_panel->reload();
        ASSERT_TRUE(ended.wait(10000));
        ASSERT_TRUE(ended.first().first().toBool());
    }
    void write(const QString& relative, const QByteArray& bytes)
    {
        // Creates the missing parent folders, so a test can name a nested file directly; mkpath
        // also succeeds when they exist. An existing file is truncated, and the file closes on
        // return, so its bytes are on disk before a following reload.
        QDir().mkpath(QFileInfo(m_folder.filePath(relative)).path());
        QFile file(m_folder.filePath(relative));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }
    /// The root's child pair whose left or right name is `name`.
    Tree::PairNode* pair(const QString& name) const
    {
        // Looks at the root's direct children and not deeper. Both sides are tried because a
        // one-sided pair has its name on one of them. The node is borrowed from the panel's
        // comparison, so look it up again after a reload instead of keeping the pointer.
        for (const auto& kid : m_panel->comparison()->root()->children()) {
            for (const Tree::Element element : {kid->left(), kid->right()}) {
                const Folder::CachedItem* item = Folder::EntryCache::cached(element);
                // A blank side has no cached item, so the null check comes before the name is
                // read.
                if (item && item->name() == name)
                    return kid.get();
            }
        }
        return nullptr;
    }
    void doubleClick(const QList<Tree::PairNode*>& nodes, DiffSide side = DiffSide::LEFT)
    {
        // Selects the rows and calls the view's handler directly, with true for a double click,
        // which spares the tests mouse events and row positions. The selection must be set first,
        // since the handler is given no nodes.
        m_panel->view()->setSelectedNodes(nodes);
        m_panel->view()->handleSelection(side, true);
    }

    // Members are destroyed from the last to the first, so the file system scope, declared first,
    // outlives the folder, the host and the choice that are used with it.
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
    // The starting state is read and not assumed: the first double click must flip it and the
    // second must bring it back.
    const bool before = m_panel->view()->isExpanded(row);
    doubleClick({onlyLeft});
    EXPECT_NE(m_panel->view()->isExpanded(row), before);
    doubleClick({onlyLeft});
    EXPECT_EQ(m_panel->view()->isExpanded(row), before);

    doubleClick({pair(u"same.txt"_s), pair(u"changed.txt"_s)});
    // One opening from the first step and one for each of the two selected rows make 3; opening
    // both rows as one comparison would give 2.
    EXPECT_EQ(m_opened.size(), 3); // several rows open in turn
}

TEST_F(FolderPanelTest, DraggingTwoPairRowsOffersFourPathsAndThePopUpTheirFiles)
{
    m_panel->view()->setSelectedNodes({pair(u"same.txt"_s), pair(u"changed.txt"_s)});
    PairDragSource* drag = m_panel->dragSource();
    ASSERT_NE(drag, nullptr);
    // dragStart takes up the current selection, so it is called again below once the selection has
    // changed. Two pairs with two sides each give 4 paths.
    ASSERT_TRUE(drag->dragStart());
    EXPECT_EQ(drag->paths().size(), 4);
    const std::unique_ptr<QMimeData> data = drag->dragData();
    EXPECT_TRUE(data->hasFormat(u"text/uri-list"_s));
    ASSERT_EQ(data->urls().size(), 4);
    // The first path must come from the left side, but either of the two rows may lead, so the
    // order of the rows is left open.
    EXPECT_TRUE(data->urls()[0].toLocalFile().endsWith(u"L/same.txt"_s)
                || data->urls()[0].toLocalFile().endsWith(u"L/changed.txt"_s));

    // Starts empty, so a provider that was not called fails the comparison with COMPARISON below.
    std::optional<Choice::MenuContext> asked;
    QStringList items;
    // The provider writes to this test's locals through references, so it must not be called once
    // the test has returned; TearDown removes it. It returns no menus, as the test is about the
    // context and the files handed over.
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

    // A one-sided pair has one real item, so its blank side must add no path.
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
    // A default element stands for the blank side of a one-sided pair, which has its own text and
    // no name.
    EXPECT_EQ(labels.text({}), FolderLabelProvider::ABSENT_TEXT);
    m_panel->deactivate();
}

// Names with a '%', a backslash or a line feed once showed in their path's text form
// ("100%25ABC.txt"), cut at the backslash, or cut at the line feed.
TEST_F(FolderPanelTest, OddNamesShowAsTheDiskHasThemInTheTreeAndTheTab)
{
    // onDisk holds the name's raw bytes and shown what the row must read. "100%25.txt" must not be
    // decoded to "100%.txt", and a line feed becomes the sign U+21B5, which keeps the name on one
    // line.
    const struct
    {
        const char* onDisk;
        QString shown;
    } cases[] = {
        {"100%ABC.txt", u"100%ABC.txt"_s},
        {"100%25.txt", u"100%25.txt"_s},
        {"a|b.txt", u"a|b.txt"_s},
        {"back\\slash.txt", u"back\\slash.txt"_s},
        {"new\nline.txt", u"new\u21B5line.txt"_s},
    };
    for (const auto& c : cases) {
        // The path is put together from bytes, so the odd name reaches the disk unchanged. Each
        // file is made empty on both sides, and so its name can be read from the left element of a
        // pair.
        for (const char* side : {"L/", "R/"}) {
            QFile file(
                QString::fromUtf8(QFile::encodeName(m_folder.path()) + '/' + side + c.onDisk));
            ASSERT_TRUE(file.open(QIODevice::WriteOnly)) << c.onDisk;
        }
    }
    reloadPanel();
    const FolderLabelProvider labels(*m_panel->entryCache());
    QStringList shown;
    for (const auto& kid : m_panel->comparison()->root()->children())
        shown.append(labels.text(kid->left()));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.onDisk);
        EXPECT_TRUE(shown.contains(c.shown)) << shown.join(u" ; "_s).toStdString();
    }

    const QByteArray odd = QFile::encodeName(m_folder.path()) + "/100%ABC";
    ASSERT_TRUE(QDir().mkpath(QString::fromUtf8(odd + "/L")));
    ASSERT_TRUE(QDir().mkpath(QString::fromUtf8(odd + "/R")));
    Compare::TestPanels::TestHost host;
    // Starts from the name on disk and lets localItemPath build the path. Pasting the name behind
    // "local|" would be wrong for "100%ABC", because '%' begins an escape in a path's text form.
    const auto local = [](const QByteArray& path) {
        return Core::FileItem(
            Tree::LocalFileSystemType::localItemPath(Core::LocalFiles::decodeName(path)));
    };
    auto* panel = new FolderComparisonPanel(host, {local(odd), local(odd + "/R")}, *m_choice);
    QSignalSpy ended(panel, &Compare::InputComparisonPanel::loadEnded);
    ASSERT_TRUE(ended.wait(10000));
    // The title is the left folder's name, a slash and the right folder's name. Here the left
    // input is "100%ABC" and the right one its subfolder R, so the result only happens to look
    // like a path.
    EXPECT_EQ(host.shownTitle, u"100%ABC/R"_s);
    EXPECT_TRUE(host.toolTip.startsWith(QString::fromUtf8(odd))) << host.toolTip.toStdString();
    delete panel;
}

/// Whether the key names an image of the core images that can be read.
bool readableCoreImage(const QString& key)
{
    // Decodes the image instead of asking whether the resource exists, so a damaged or unsupported
    // file fails too.
    return !QImageReader(Ui::NamedResource::coreImages().nameSpace() + key).read().isNull();
}

TEST_F(FolderPanelTest, TheTabShowsTheFolderImageAndTheFoldersTimesAndNeverTurnsDirty)
{
    EXPECT_TRUE(readableCoreImage(m_host.image)) << m_host.image.toStdString();
    // The folders were recorded by the load: nothing has changed on disk since.
    const QList<Compare::InputRecord> records = m_panel->records();
    ASSERT_EQ(records.size(), 2);
    for (int i = 0; i < 2; ++i) {
        SCOPED_TRACE(i);
        // The time on record must be that of the entry the panel holds; it is what a later look at
        // the disk can be measured against.
        EXPECT_EQ(records[i].time, m_panel->inputs()[i].entry()->time());
    }
    EXPECT_FALSE(m_panel->scanInputs().anyChange());
    // What Keep does with a changed folder: a comparison that cannot save stays clean.
    m_panel->setInputDirty(true, 0);
    EXPECT_FALSE(m_host.dirty);
    EXPECT_FALSE(m_panel->records()[0].dirty);
}

// A special entry listed among the folders once broke the pairing of its whole folder.
TEST_F(FolderPanelTest, AFifoBesideTheFilesLeavesTheirPairsWhole)
{
    // More of them than of the files, so that a common subsequence of the lists in their
    // two orders takes them and leaves the files.
    for (const QString& name : {u"z1"_s, u"z2"_s, u"z3"_s}) {
        // The left side gets FIFOs and the right side plain files of the same names: three such
        // names against the two files same.txt and changed.txt.
        ASSERT_EQ(::mkfifo(QFile::encodeName(m_folder.filePath(u"L/"_s + name)).constData(), 0600),
                  0);
        write(u"R/"_s + name, "a file");
    }
    reloadPanel();
    Tree::PairNode* same = pair(u"same.txt"_s);
    ASSERT_NE(same, nullptr);
    EXPECT_TRUE(same->left() && same->right());
    EXPECT_EQ(same->state(), Compare::DiffKind::SAME);
}

// Two FIFOs were always different, and a file whose bytes could not be read was different
// without saying why.
TEST_F(FolderPanelTest, SpecialItemsCompareByKindAndUnreadableBytesAreMarked)
{
    // Opening a FIFO for reading normally blocks until something writes to it, and nothing does
    // here. The pair must therefore be judged by kind, even though the panel compares by content.
    for (const char* side : {"L/pipe", "R/pipe"})
        ASSERT_EQ(
            ::mkfifo(QFile::encodeName(m_folder.filePath(QLatin1String(side))).constData(), 0600),
            0);
    // A file that every user, root too, can ask about but not read.
    const QByteArray unreadable = "/proc/self/mem";
    QFile probe(QString::fromLatin1(unreadable));
    char byte = 0;
    // Whether the read fails depends on the system the test runs on, so it is tried first. Opening
    // may succeed and the read of the first byte still fail, which is why both are checked.
    const bool fails = !probe.open(QIODevice::ReadOnly) || probe.read(&byte, 1) < 0;
    probe.close();
    if (fails) {
        ASSERT_EQ(::symlink(unreadable.constData(),
                            QFile::encodeName(m_folder.filePath(u"L/locked"_s)).constData()),
                  0);
        // The right file is empty because files under /proc report a size of 0. The sizes then
        // agree, and a difference has to come from the bytes that cannot be read.
        write(u"R/locked"_s, "");
    }
    reloadPanel();
    ASSERT_NE(pair(u"pipe"_s), nullptr);
    EXPECT_EQ(pair(u"pipe"_s)->state(), Compare::DiffKind::SAME);
    // The skip stands after the FIFO checks, so those run on every system and just the part about
    // unreadable bytes is left out.
    if (!fails)
        GTEST_SKIP() << "no file here whose bytes fail to read";
    Tree::PairNode* locked = pair(u"locked"_s);
    ASSERT_NE(locked, nullptr);
    EXPECT_EQ(locked->state(), Compare::DiffKind::CHANGED);
    const FolderLabelProvider labels(*m_panel->entryCache());
    // The mark belongs to the side whose bytes failed to read; the right side keeps its plain
    // name, which tells the user where the trouble is.
    EXPECT_EQ(labels.text(locked->left()), u"locked"_s + FolderLabelProvider::UNREADABLE_MARK);
    EXPECT_EQ(labels.text(locked->right()), u"locked"_s);
}

// A reload (F5, the reload button, OK in the options) once gave a fresh view: no focus, the
// unchanged rows back, every folder closed and nothing selected.
TEST_F(FolderPanelTest, AReloadKeepsTheFocusTheHiddenRowsTheOpenFoldersAndTheSelection)
{
    // The two files differ, so the folder sub counts as changed and keeps its row once unchanged
    // rows are hidden.
    write(u"L/sub/a.txt"_s, "1");
    write(u"R/sub/a.txt"_s, "2");
    reloadPanel();
    m_host.window.resize(800, 600);
    m_host.window.show();
    m_host.window.activateWindow();
    // A widget gets keyboard focus only in an active window, so the focus checks below would mean
    // nothing without this wait.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&m_host.window));
    m_panel->activate();
    TreeView::TreeCompareView* view = m_panel->view();
    view->setHideUnchanged(true);
    view->refresh();
    view->setExpanded(true, Tree::Element::of(pair(u"sub"_s)));
    view->setSelectedNodes({pair(u"changed.txt"_s)});
    view->tree(DiffSide::RIGHT)->setFocus();
    QTRY_VERIFY_WITH_TIMEOUT(view->tree(DiffSide::RIGHT)->hasFocus(), 10000);

    reloadPanel();
    // The view is fetched again because the reload may have put another in its place; the old
    // pointer is not used after this point.
    view = m_panel->view();
    ASSERT_NE(view, nullptr);
    EXPECT_TRUE(view->hideUnchanged());
    EXPECT_EQ(view->rowOf(Tree::Element::of(pair(u"same.txt"_s))), nullptr);
    EXPECT_TRUE(view->isExpanded(Tree::Element::of(pair(u"sub"_s))));
    // The expected selection is built from the node found after the reload, so the kept selection
    // must point into the present tree and not at a node of the earlier one.
    const Tree::Element changed = Tree::Element::of(pair(u"changed.txt"_s));
    EXPECT_EQ(view->selectionList(),
              (QList<TreeView::SelectionEntry> {TreeView::SelectionEntry(changed, changed)}));
    // Focus may return a little after the load has ended, so it is polled for and not checked
    // once.
    QTRY_VERIFY_WITH_TIMEOUT(view->tree(DiffSide::RIGHT)->hasFocus(), 10000);
    m_panel->deactivate();
}

TEST_F(FolderPanelTest, RowsOfOnePairStandAtOneHeightWhenOneSideIsBlank)
{
    // Sorted first, on the right only: the left tree's first row is blank.
    write(u"R/0first.txt"_s, "x");
    reloadPanel();
    m_host.window.resize(800, 600);
    m_host.window.show();
    TreeView::TreeCompareView* view = m_panel->view();
    QTreeWidget* left = view->tree(DiffSide::LEFT);
    QTreeWidget* right = view->tree(DiffSide::RIGHT);
    ASSERT_GE(left->topLevelItemCount(), 3);
    ASSERT_EQ(left->topLevelItemCount(), right->topLevelItemCount());
    // The trees lay out their rows separately, by content. A blank row has no icon and could come
    // out lower than its partner, and every row beneath it would then stand out of line, so both
    // top and height are compared.
    for (int row = 0; row < left->topLevelItemCount(); ++row) {
        SCOPED_TRACE(row);
        const QRect a = left->visualItemRect(left->topLevelItem(row));
        const QRect b = right->visualItemRect(right->topLevelItem(row));
        EXPECT_EQ(a.top(), b.top());
        EXPECT_EQ(a.height(), b.height());
        EXPECT_GE(a.height(), left->iconSize().height());
    }
}

TEST_F(FolderPanelTest, FindActsOnTheTreesOfTheActivePanel)
{
    // Called for its effect: the shared action must exist before findAction can return it. The
    // target is then cleared, so whatever an earlier test left cannot pass for this panel's.
    Ui::FindActions::sharedFindAction();
    Ui::FindAction* find = Ui::FindActions::findAction();
    ASSERT_NE(find, nullptr);
    find->setTarget(nullptr);
    m_panel->activate();
    EXPECT_EQ(find->target(), &m_panel->view()->findTarget());
    m_panel->deactivate();
    delete m_panel;
    // Keeps TearDown from deleting the panel a second time. The check that follows makes sure the
    // find action holds no pointer to the deleted trees.
    m_panel = nullptr;
    EXPECT_EQ(find->target(), nullptr);
}

// The root of an archive has no name of its own: the tab once read "/encPlain".
TEST(FolderPanelTitleTest, AnArchiveRootGoesByTheArchivesName)
{
    LocalFileSystemScope scope;
    QTemporaryDir folder;
    QDir().mkpath(folder.filePath(u"encPlain"_s));
    QFile zip(folder.filePath(u"enc.zip"_s));
    ASSERT_TRUE(zip.open(QIODevice::WriteOnly));
    zip.close();
    const Compare::DifferChoice choice(
        std::make_shared<const Compare::DifferDescriptor>(
            u"kelvane.folder"_s, std::make_shared<FolderDifferType>(), std::nullopt, true),
        std::make_unique<Folder::FolderDifferSettings>());
    // The closing '|' with nothing behind it means the root inside the archive and not the archive
    // file itself, so the last part of the path has no name to show.
    const Core::FileItem root(Core::ItemPath(u"local|"_s + zip.fileName() + u"|"_s));
    const Core::FileItem plain = LocalFileSystemScope::item(folder.filePath(u"encPlain"_s));
    struct Case
    {
        const char* name;
        Compare::FileItems inputs;
        QString title;
    };
    // Different names are joined by a slash; equal names are shown once, so two roots of enc.zip
    // read "enc.zip" and not "enc.zip/enc.zip".
    const Case cases[] = {
        {"archive and folder", {root, plain}, u"enc.zip/encPlain"_s},
        {"two archive roots", {root, root}, u"enc.zip"_s},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Compare::TestPanels::TestHost host;
        auto* panel = new FolderComparisonPanel(host, c.inputs, choice);
        // The title is checked before the load is awaited, so it must be set by the constructor.
        EXPECT_EQ(host.shownTitle, c.title);
        QSignalSpy ended(panel, &Compare::InputComparisonPanel::loadEnded);
        // The archive is a file of no bytes, so the load may well fail. The wait asks that it ends
        // before the panel is deleted, and the outcome is left unchecked.
        EXPECT_TRUE(ended.wait(10000));
        delete panel;
    }
}

// A local name's text form writes its '%' as "%25": a zip of a folder once listed
// "100%ABC.txt" one-sided on both sides against the folder.
TEST(FolderPanelTitleTest, AnArchiveAndTheFolderItWasMadeOfPairTheirNames)
{
    LocalFileSystemScope scope;
    QTemporaryDir folder;
    const QString plain = folder.filePath(u"share"_s);
    ASSERT_TRUE(QDir().mkpath(plain));
    // By the rule above, "100%ABC.txt" has the text form "100%25ABC.txt" and "50%25.txt" has
    // "50%2525.txt". The second name also shows a decoding too many, which would turn it into
    // "50%.txt".
    for (const char* name : {"100%ABC.txt", "a.txt", "50%25.txt"}) {
        QFile file(plain + u'/' + QString::fromUtf8(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("same");
    }
    const QString zip = folder.filePath(u"share.zip"_s);
    Core::Testing::writeZip(zip,
                            {{"100%ABC.txt", "same"}, {"a.txt", "same"}, {"50%25.txt", "same"}});
    const Compare::DifferChoice choice(
        std::make_shared<const Compare::DifferDescriptor>(
            u"kelvane.folder"_s, std::make_shared<FolderDifferType>(), std::nullopt, true),
        std::make_unique<Folder::FolderDifferSettings>());
    const Core::FileItem root(Core::ItemPath(LocalFileSystemScope::item(zip).path().text() + u'|'));
    Compare::TestPanels::TestHost host;
    auto* panel
        = new FolderComparisonPanel(host, {root, LocalFileSystemScope::item(plain)}, choice);
    QSignalSpy ended(panel, &Compare::InputComparisonPanel::loadEnded);
    ASSERT_TRUE(ended.wait(10000));
    const auto& kids = panel->comparison()->root()->children();
    // A name that fails to pair leaves two one-sided rows in place of one. With both '%' names
    // unpaired there would be 5 rows, not 3.
    EXPECT_EQ(kids.size(), 3u);
    for (const auto& kid : kids) {
        EXPECT_TRUE(kid->left() && kid->right());
        // The settings here are the defaults, so the test asks that the sides are paired and
        // leaves open which state the comparison of their contents gives.
        EXPECT_NE(kid->state(), Compare::DiffKind::ONE_SIDED);
    }
    delete panel;
}

TEST(FolderDifferTypeTest, TheFormOffersLabelledChoicesAndKeepsTheIgnoreListsSeparators)
{
    installFolderSettingsEditors();
    Folder::FolderDifferSettings settings;
    QWidget parent;
    ASSERT_TRUE(Settings::SettingsEditors::createEditorsOf(settings, &parent, QVariant()));
    QStringList groups;
    // Each group is written as its title, a colon and its buttons joined by bars, so one
    // comparison covers the labels, the choices and their order.
    for (const QGroupBox* group : parent.findChildren<QGroupBox*>()) {
        QStringList buttons;
        for (const QRadioButton* button : group->findChildren<QRadioButton*>())
            buttons.append(button->text());
        groups.append(group->title() + u": "_s + buttons.join(u" | "_s));
    }
    EXPECT_EQ(groups,
              (QStringList {NAME_MATCHING_LABEL + u": Equal names | Similar names"_s,
                            CONTENT_MODE_LABEL
                                + u": Names only | Same size | Same time, or else same content"
                                  u" | Same content"_s}));

    // A long label beside the field must leave it room to be read.
    parent.resize(300, 400);
    parent.show();
    auto* field = parent.findChild<QLineEdit*>();
    ASSERT_NE(field, nullptr);
    EXPECT_GE(field->width(), field->fontMetrics().horizontalAdvance(u".git, *.o, build.o"_s));

    struct Case
    {
        const char* name;
        QString typed;
        QStringList patterns;
    };
    // Commas and semicolons both separate. Blanks are trimmed at the ends of a pattern but kept
    // inside it, and empty parts are dropped: " a b ;c,,d " gives "a b", "c" and "d".
    const Case cases[] = {
        {"commas", u".git, *.o, build.o"_s, {u".git"_s, u"*.o"_s, u"build.o"_s}},
        {"semicolons and blanks", u" a b ;c,,d "_s, {u"a b"_s, u"c"_s, u"d"_s}},
        {"nothing", u""_s, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        field->setText(c.typed);
        // QLineEdit sends editingFinished when the user presses Return or leaves the field, not on
        // setText, so the test sends it to have the text stored in the settings.
        Q_EMIT field->editingFinished();
        EXPECT_EQ(settings.ignorePatterns(), c.patterns);
        // What the field shows reads back as the same patterns.
        Folder::FolderDifferSettings again;
        again.setIgnorePatterns(field->text());
        EXPECT_EQ(again.ignorePatterns(), c.patterns);
    }
}

TEST(SingleFolderPanelTest, ShowsItsFileSystemsIconAndFillsItsTab)
{
    struct Case
    {
        const char* name;
        QString icon;
        bool own; // whether the file system's own icon is shown
    };
    const Case cases[] = {
        {"shipped icon", u"kelvane.core/icons/localdisk.png"_s, true},
        {"no icon", QString(), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto local = std::make_shared<Tree::LocalFileSystemType>();
        // Registers the local file system directly, because the icon has to vary by case: one that
        // can be loaded, and none, which must lead to the fixed image.
        Core::FileSystemDescriptor::replaceAll({std::make_shared<const Core::FileSystemDescriptor>(
            local->name(), local->id(), c.icon, local)});
        QTemporaryDir folder;
        const Compare::DifferChoice choice(
            std::make_shared<const Compare::DifferDescriptor>(
                u"kelvane.folder"_s, std::make_shared<FolderDifferType>(), std::nullopt, true),
            nullptr);
        Compare::TestPanels::TestHost host;
        SingleFolderPanel panel(host, {LocalFileSystemScope::item(folder.path())}, choice);
        EXPECT_EQ(host.image, c.own ? c.icon : SingleFolderPanel::FIXED_IMAGE);
        EXPECT_TRUE(readableCoreImage(host.image)) << host.image.toStdString();
        host.window.resize(900, 700);
        host.window.show();
        // Showing the window posts layout work to the event loop; the sizes are settled and can be
        // compared once it has run.
        QCoreApplication::processEvents();
        EXPECT_EQ(panel.size(), host.content.contentsRect().size());
        Core::FileSystemDescriptor::replaceAll({}, true);
    }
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
    // The local disk's icon ships with the browser's library.
    EXPECT_EQ(host.image, u"kelvane.core/icons/localdisk.png"_s);
    BrowserItemListener listener(panel);
    // The fixed image covers a registered file system without an icon. An id that is not
    // registered must be reported and not hidden behind that image.
    EXPECT_THROW(listener.fileSystemChanged(u"nosuch"_s), Core::IllegalArgument);
}

TEST(FolderPairOpenerTest, AComparisonThatCannotOpenIsShownWithoutWaitingForTheBox)
{
    // The opener fails whatever it is given, so the empty list passed to openComparison is enough
    // to reach the error box.
    PairOpener::setComparisonOpener(
        [](const Compare::FileItems&) { throw Core::CoreFailure(u"no differ"_s); });
    const auto shownBox = [] {
        for (QWidget* window : QApplication::topLevelWidgets()) {
            if (auto* box = qobject_cast<QMessageBox*>(window); box && box->isVisible())
                return box;
        }
        return static_cast<QMessageBox*>(nullptr);
    };
    // A loop run inside the open would run this timer before the open returns.
    Kelvane::Testing::NestedLoopProbe probe([&] {
        // If the open did run a loop of its own to wait for the box, closing the box here would
        // end that loop, and the test would fail on ranNested instead of hanging.
        if (QMessageBox* box = shownBox())
            box->close();
    });
    PairOpener::openComparison({});
    // Tells the probe that the open has returned, so a timer that runs from now on does not count
    // as nested.
    probe.callReturned();
    PairOpener::setComparisonOpener({});
    EXPECT_FALSE(probe.ranNested());
    QMessageBox* box = shownBox();
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->windowTitle(), PairOpener::ERROR_TITLE);
    EXPECT_TRUE(box->text().startsWith(PairOpener::ERROR_PREFIX));
    EXPECT_TRUE(box->text().contains(u"no differ"_s));
    box->close();
}

/// A remote-like file system whose folder "R" lists its files, as an S3 prefix does.
class ListingRemote : public Testing::CountingFileSystem
{
public:
    std::shared_ptr<Core::FileEntry> stat(const QString& innerText,
                                          Core::ProgressMonitor& monitor) override
    {
        // The folder R is answered here. The base is still asked, with its result dropped, so that
        // the question enters its counts.
        if (innerText == u"R"_s) {
            CountingFileSystem::stat(innerText, monitor); // counted as any question
            return Core::FileEntry::folder(1000, true);
        }
        return CountingFileSystem::stat(innerText, monitor);
    }
    std::shared_ptr<Core::FolderContents> listing(const QString& innerText,
                                                  Core::ProgressMonitor& monitor) override
    {
        // Called for the count alone; the contents come from files. The list of subfolders is
        // empty, and the path set below ties the names to the folder asked about, as in
        // "remote|R/changed.txt".
        CountingFileSystem::listing(innerText, monitor);
        auto contents = std::make_shared<Core::FolderContents>(1000, QStringList(), files);
        contents->setPath(Core::ItemPath(id() + u'|' + innerText));
        return contents;
    }
    bool canList() const override { return true; }

    QStringList files;
};

TEST(FolderPairOpenerTest, APairWithARemoteSideIsReadOnAWorkerAndOpens)
{
    const auto local = std::make_shared<Tree::LocalFileSystemType>();
    const auto remote = std::make_shared<ListingRemote>();
    Core::FileSystemDescriptor::replaceAll({std::make_shared<const Core::FileSystemDescriptor>(
                                                local->name(), local->id(), QString(), local),
                                            std::make_shared<const Core::FileSystemDescriptor>(
                                                remote->name(), remote->id(), QString(), remote)});
    // Items resolved by earlier tests may still be held under the same paths, so the resolver is
    // emptied after the file systems change, and again at the end.
    Core::FileResolver::instance().clear();
    Core::UiThreadCheck::enable({Tree::LocalFileSystemType::ID});
    Compare::FileAssociations::setInstance(std::make_shared<Compare::FileAssociations>());
    QTemporaryDir folder;
    QDir().mkpath(folder.filePath(u"L"_s));
    QFile left(folder.filePath(u"L/changed.txt"_s));
    ASSERT_TRUE(left.open(QIODevice::WriteOnly));
    left.write("left");
    left.close();
    remote->files = {u"changed.txt"_s};
    remote->putFile(u"R/changed.txt"_s, "right!");
    {
        // This block destroys the panel and the host before the associations, the thread check and
        // the file systems they work with are taken down.
        Compare::DifferChoice choice(
            std::make_shared<const Compare::DifferDescriptor>(
                u"kelvane.folder"_s, std::make_shared<FolderDifferType>(), std::nullopt, true),
            nullptr);
        Compare::TestPanels::TestHost host;
        const Core::FileItem leftFolder = LocalFileSystemScope::item(folder.filePath(u"L"_s));
        const Core::FileItem rightFolder = Testing::CountingFileSystem::item(u"R"_s);
        FolderComparisonPanel panel(host, {leftFolder, rightFolder}, choice);
        QSignalSpy ended(&panel, &Compare::InputComparisonPanel::loadEnded);
        ASSERT_TRUE(ended.wait(10000));
        ASSERT_NE(panel.view(), nullptr);
        const auto& kids = panel.comparison()->root()->children();
        ASSERT_EQ(kids.size(), 1U);
        // The count is taken after the load, so the check at the end covers just the opening of
        // the pair: it must add no question to the remote system on the UI thread.
        const int askedBefore = remote->uiThreadCalls;
        panel.view()->setSelectedNodes({kids.front().get()});
        panel.view()->handleSelection(DiffSide::LEFT, true);
        // No differ of this test takes two files: the differ choice opens over both entries.
        Choice::OptionsDialog* dialog = nullptr;
        // The remote side is read on a worker, so the dialog appears some time after
        // handleSelection returns and has to be waited for.
        ASSERT_TRUE(QTest::qWaitFor(
            [&] {
                for (QWidget* window : QApplication::topLevelWidgets()) {
                    if (auto* shown = qobject_cast<Choice::OptionsDialog*>(window);
                        shown && shown->isVisible())
                        dialog = shown;
                }
                return dialog != nullptr;
            },
            10000));
        ASSERT_EQ(dialog->entries().size(), 2);
        EXPECT_EQ(*dialog->entries()[0]->path(), leftFolder.path().child(u"changed.txt"_s));
        EXPECT_EQ(dialog->entries()[1]->path()->text(), u"remote|R/changed.txt"_s);
        // "right!" has 6 bytes, so the entry in the dialog carries what the remote system answered
        // and not merely a name from the listing.
        EXPECT_EQ(dialog->entries()[1]->size(), 6);
        EXPECT_EQ(remote->uiThreadCalls, askedBefore);
        delete dialog;
    }
    Compare::FileAssociations::setInstance(nullptr);
    Core::UiThreadCheck::disable();
    Core::FileSystemDescriptor::replaceAll({}, true);
    Core::FileResolver::instance().clear();
}

TEST(FolderPairOpenerTest, TwoArchivesOpenAsTheFolderComparisonOfTheirContents)
{
    LocalFileSystemScope local;
    QTemporaryDir folder;
    const QString left = folder.filePath(u"left.zip"_s);
    const QString right = folder.filePath(u"right.zip"_s);
    // A name ending in a slash is a folder entry in a zip and has no bytes of its own.
    Core::Testing::writeZip(left, {{"a.txt", "one"}, {"dir/", {}}});
    Core::Testing::writeZip(right, {{"a.txt", "two"}});
    const auto descriptor = std::make_shared<const Compare::DifferDescriptor>(
        u"kelvane.folder"_s, std::make_shared<FolderDifferType>(), std::nullopt, true);
    // The registry holds the folder differ alone, and that differ refuses plain files. The two
    // zips can therefore be compared only once they are taken as folders.
    Compare::DifferRegistry::loadFrom(
        {Platform::Contribution(u"f"_s, {}, {}, u"kelvane.folder"_s, {}, {})},
        [&descriptor](const Platform::Contribution&) { return descriptor; });
    Compare::FileAssociations::setInstance(std::make_shared<Compare::FileAssociations>());
    QList<std::shared_ptr<Compare::ComparisonInput>> opened;
    // Catches the finished input where a part would be opened, so the test can read its panel
    // class and items without a window.
    Compare::DifferType::setPartOpener(
        [&opened](const std::shared_ptr<Compare::ComparisonInput>& input) {
            opened.append(input);
        });
    Choice::ItemOpening::startComparison(
        {LocalFileSystemScope::item(left), LocalFileSystemScope::item(right)}, nullptr);
    // The result is kept, and the assertion waits until the opener, associations and registry are
    // reset. A failed assertion returns at once and would leave behind an opener that refers to a
    // local list.
    const bool done = QTest::qWaitFor([&] { return !opened.isEmpty(); }, 10000);
    Compare::DifferType::setPartOpener({});
    Compare::FileAssociations::setInstance(nullptr);
    Compare::DifferRegistry::reset();
    ASSERT_TRUE(done);
    ASSERT_EQ(opened.size(), 1);
    EXPECT_EQ(opened[0]->panelClass().name, u"FolderComparisonPanel"_s);
    // Each input must be the archive's path with '|' added, which is its root inside, in the order
    // the two files were given.
    EXPECT_EQ(opened[0]->inputs(),
              (Compare::FileItems {Core::FileItem(Core::ItemPath(
                                       LocalFileSystemScope::item(left).path().text() + u'|')),
                                   Core::FileItem(Core::ItemPath(
                                       LocalFileSystemScope::item(right).path().text() + u'|'))}));
}

} // namespace
} // namespace Kelvane::FolderBundle
