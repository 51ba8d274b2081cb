#include <core/link/ui/filemenuprovider.h>
#include <core/link/ui/menuitemcatalog.h>

#include <core/compare/choice/savetargetchooser.h>
#include <core/compare/comparisoninput.h>
#include <core/compare/differ.h>
#include <core/compare/differchoice.h>
#include <core/compare/differdescriptor.h>

#include <core/compare/fileassociations.h>
#include <core/link/menunames.h>
#include <core/link/tests/linkdoubles.h>
#include <core/services/failures/failures.h>
#include <core/services/vfs/fileresolver.h>
#include <core/services/vfs/filesystemdescriptor.h>
#include <core/tree/local/localfilesystemtype.h>
#include <platform/framework.h>

#include <tests/support/qtprinters.h>

#include <gtest/gtest.h>

#include <QClipboard>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QMessageBox>
#include <QTemporaryDir>
#include <QTest>

namespace Kelvane::LinkUi {
namespace {

using namespace Qt::StringLiterals;
using Choice::MenuContext;

// The installed bundles (the core, text and folder comparisons) under the platform, with the
// default file associations.
class FileMenuProviderTest : public testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        s_framework = new Platform::Framework(Platform::Framework::installedBundleFolder());
        s_framework->start();
    }
    static void TearDownTestSuite()
    {
        s_framework->stop();
        delete s_framework;
        s_framework = nullptr;
        Core::FileResolver::instance().clear();
    }
    void SetUp() override
    {
        Compare::FileAssociations::setInstance(std::make_shared<Compare::FileAssociations>());
        for (const QString& name : {u"a.txt"_s, u"b.txt"_s}) {
            QFile file(m_folder.filePath(name));
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            file.write("text\n");
        }
        QDir(m_folder.path()).mkdir(u"sub"_s);
    }
    void TearDown() override
    {
        Compare::FileAssociations::setInstance(nullptr);
        FileMenuProvider::setCompareChooser({});
    }

    Core::FileItem item(const QString& name) const
    {
        return Core::FileItem(Tree::LocalFileSystemType::localItemPath(m_folder.filePath(name)));
    }
    QStringList entries(MenuContext context, const QList<Core::FileItem>& items)
    {
        QStringList texts;
        for (const auto& model : m_provider.fileMenus(context, items))
            texts.append(Link::MenuNames::toQString(model->text()));
        return texts;
    }

    static inline Platform::Framework* s_framework = nullptr;
    QTemporaryDir m_folder;
    Link::Testing::ApplicationDouble m_application;
    FileMenuProvider m_provider {&m_application};
};

TEST_F(FileMenuProviderTest, TheEntriesDependOnTheItemsAndTheContext)
{
    using P = FileMenuProvider;
    const QString text = u"Text comparison"_s;
    struct Case
    {
        const char* name;
        MenuContext context;
        QStringList items;
        QStringList expected;
    };
    const Case cases[] = {
        {"one file in the file manager",
         MenuContext::EXPLORER,
         {u"a.txt"_s},
         {P::OPEN_ONE_PREFIX + text, P::OPTIONS_TEXT}},
        {"two files of one kind",
         MenuContext::EXPLORER,
         {u"a.txt"_s, u"b.txt"_s},
         {P::OPEN_TOGETHER_PREFIX + text, P::OPTIONS_TEXT, P::OPEN_EACH_PREFIX + text,
          P::OPTIONS_EACH_TEXT}},
        {"a file and a folder",
         MenuContext::EXPLORER,
         {u"a.txt"_s, u"sub"_s},
         {P::OPTIONS_TEXT, P::OPEN_EACH_MIXED_TEXT, P::OPTIONS_EACH_TEXT}},
        {"one file in a file list",
         MenuContext::FILE_LIST,
         {u"a.txt"_s},
         {P::OPEN_ONE_PREFIX + text, P::OPTIONS_TEXT, P::COPY_PATH_TEXT}},
        {"two files in a comparison",
         MenuContext::COMPARISON,
         {u"a.txt"_s, u"b.txt"_s},
         {P::ADD_TO_LIST_TEXT, P::OPEN_TOGETHER_PREFIX + text, P::OPTIONS_TEXT,
          P::OPEN_EACH_PREFIX + text, P::OPTIONS_EACH_TEXT, P::COPY_PATHS_TEXT}},
        {"one file in the browser",
         MenuContext::BROWSER,
         {u"a.txt"_s},
         {P::ADD_TO_LIST_TEXT, P::OPEN_ONE_PREFIX + text, P::OPTIONS_TEXT}},
        {"nothing", MenuContext::COMPARISON, {}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QList<Core::FileItem> items;
        for (const QString& name : c.items)
            items.append(item(name));
        EXPECT_EQ(entries(c.context, items), c.expected);
        EXPECT_EQ(m_provider.lastEntries(), c.expected);
    }
    // The file manager's entries carry the data folder's bitmap, the program's a core image.
    auto root = Link::MenuModel::create(u"Kelvane..."_s.toStdU16String());
    const auto made = m_provider.menus(*root, {item(u"a.txt"_s)});
    ASSERT_EQ(made.size(), 2u);
    EXPECT_EQ(made[0]->imagePath(), FileMenuProvider::LINK_IMAGE.toStdU16String());
    EXPECT_EQ(m_provider.fileMenus(MenuContext::FILE_LIST, {item(u"a.txt"_s)})[0]->imagePath(),
              FileMenuProvider::CORE_IMAGE.toStdU16String());

    FileMenuProvider::setCompareChooser([](const Core::FileItem&, QWidget*) {});
    EXPECT_EQ(entries(MenuContext::FILE_LIST, {item(u"a.txt"_s)}).first(),
              FileMenuProvider::COMPARE_WITH_TEXT);
}

TEST_F(FileMenuProviderTest, CommandsReachTheWindowAndTheClipboard)
{
    const QList<Core::FileItem> both {item(u"a.txt"_s), item(u"b.txt"_s)};
    const QString a = m_folder.filePath(u"a.txt"_s);
    const QString b = m_folder.filePath(u"b.txt"_s);
    m_provider.runFileCommand(FileMenuProvider::OPEN_TOGETHER_PREFIX + u"Text comparison"_s, both);
    m_provider.runFileCommand(FileMenuProvider::OPEN_EACH_PREFIX + u"Text comparison"_s, both);
    m_provider.runFileCommand(FileMenuProvider::ADD_TO_LIST_TEXT, both);
    EXPECT_EQ(
        m_application.calls(),
        (QStringList {u"activate"_s, u"open "_s + a + u';' + b, u"activate"_s, u"open "_s + a,
                      u"open "_s + b, u"activate"_s, u"add "_s + a + u';' + b, u"list view"_s}));

    m_provider.runFileCommand(FileMenuProvider::COPY_PATHS_TEXT, both);
    EXPECT_EQ(QGuiApplication::clipboard()->text(),
              both[0].path().text() + u';' + both[1].path().text() + u';');

    try {
        m_provider.runFileCommand(u"Frobnicate"_s, both);
        FAIL() << "no failure";
    } catch (const Core::IllegalArgument& failure) {
        EXPECT_TRUE(QString::fromUtf8(failure.what()).contains(u"\"Frobnicate\""_s));
    }
    EXPECT_THROW(m_provider.runFileCommand(FileMenuProvider::COMPARE_WITH_TEXT, both),
                 Core::IllegalArgument);
}

TEST_F(FileMenuProviderTest, TheNewFileCatalogueWritesTheTemplateAndOpensItsType)
{
    QStringList names;
    for (const auto& entry : MenuItemCatalog(nullptr).items())
        names.append(Link::MenuNames::toQString(entry->text()));
    EXPECT_EQ(names, QStringList {u"Text comparison"_s});

    QStringList opened;
    Compare::DifferType::setPartOpener([&](const std::shared_ptr<Compare::ComparisonInput>& input) {
        opened.append(input->inputs().first().path().name() + u' '
                      + input->choice().descriptor().id());
    });
    const QString path = m_folder.filePath(u"new.txt"_s);
    MenuItemCatalog::createAndOpen(path, u"Text comparison"_s);
    EXPECT_TRUE(QFile::exists(path));
    EXPECT_EQ(QFileInfo(path).size(), MenuItemCatalog::TEMPLATE.size());
    EXPECT_EQ(opened, QStringList {u"new.txt kelvane.text"_s});
    // A folder in the way is never replaced.
    EXPECT_THROW(MenuItemCatalog::createAndOpen(m_folder.filePath(u"sub"_s), u"Text comparison"_s),
                 Core::CoreFailure);
    EXPECT_TRUE(QFileInfo(m_folder.filePath(u"sub"_s)).isDir());
    Compare::DifferType::setPartOpener({});
}

TEST_F(FileMenuProviderTest, TheNewFileMenuAsksInTheProgramsOwnSaveDialog)
{
    std::optional<Core::FileItem> askedAt;
    Choice::SaveTargetChooser::install([&](QWidget*, const Core::FileItem& start,
                                           const Core::FileItem&,
                                           const Choice::SaveTargetChooser::Done& done) {
        askedAt = start;
        // As the save dialog does, which makes the file it is given a new name for.
        QFile(m_folder.filePath(u"made.txt"_s)).open(QIODevice::WriteOnly);
        done(Core::FileItem(
            Tree::LocalFileSystemType::localItemPath(m_folder.filePath(u"made.txt"_s))));
    });
    QStringList opened;
    Compare::DifferType::setPartOpener([&](const std::shared_ptr<Compare::ComparisonInput>& input) {
        opened.append(input->inputs().first().path().name());
    });
    QWidget shell;
    MenuItemCatalog catalog(&shell);
    catalog.run(*catalog.items().front());
    // The copy of the template runs off the UI thread.
    EXPECT_TRUE(QTest::qWaitFor([&] { return !opened.isEmpty(); }, 3000));
    ASSERT_TRUE(askedAt.has_value());
    EXPECT_EQ(askedAt->path().name(), MenuItemCatalog::INITIAL_NAME);
    EXPECT_EQ(opened, QStringList {u"made.txt"_s});
    EXPECT_EQ(QFileInfo(m_folder.filePath(u"made.txt"_s)).size(), MenuItemCatalog::TEMPLATE.size());
    for (const QMessageBox* box : shell.findChildren<QMessageBox*>())
        ADD_FAILURE() << box->text().toStdString();
    EXPECT_TRUE(shell.findChildren<QDialog*>().isEmpty());
    Compare::DifferType::setPartOpener({});
    Choice::SaveTargetChooser::install({});
}

} // namespace
} // namespace Kelvane::LinkUi
