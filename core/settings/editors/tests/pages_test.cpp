/*
 * Runs the preference pages, the tree of nodes and the preference dialog on real widgets and
 * settings files. Tests of the core settings get them through coreSettings and share one stored
 * file, so a test that edits them ends by storing the first state again or by cancelling. Tests of
 * the tree hand in their own settings as PreferenceSources and read the nodes and pages back from
 * a PreferenceManager. The last test uses PendingEdit to pin down the order in which a page hides
 * its editors, stores or rereads the file and deletes its control.
 */
#include <core/settings/editors/corepreferencenode.h>
#include <core/settings/editors/corepreferencepage.h>
#include <core/settings/editors/corepreferencepages.h>
#include <core/settings/editors/coresettingseditors.h>
#include <core/settings/editors/fontsettingeditor.h>
#include <core/settings/editors/preferencecontents.h>
#include <core/settings/editors/settingsform.h>

#include "../../tests/settingsfiles.h"
#include "testsettings.h"

#include <core/services/failures/failures.h>
#include <core/services/tests/fakefilesystem.h>
#include <core/services/vfs/filesystemdescriptor.h>
#include <core/settings/editors/checksettingeditor.h>
#include <core/settings/settings/coresettings.h>
#include <core/settings/settings/settingsaccessor.h>

#include <platform/workbench/preferencedialog.h>
#include <platform/workbench/preferencemanager.h>

#include <QCheckBox>
#include <QFile>
#include <QFileInfo>
#include <QFontDialog>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <unistd.h>

namespace Kelvane::SettingsUi {
namespace {

using Testing::TestSettings;

/// Settings of a class that has no editors.
class BareSettings final : public Settings::MapSettings
{
public:
    std::unique_ptr<Core::SettingsInterface> copy() const override
    {
        return std::make_unique<BareSettings>();
    }

protected:
    void initialiseDefaults() override { }
};

/// The core settings, made once for the test process like the program makes them.
Settings::CoreSettings& coreSettings()
{
    // Static, so the manager and whatever was put into it live on after the call, while the tests
    // hold the returned reference.
    static Workbench::PreferenceManager s_manager;
    CoreSettingsEditors::registerEditors();
    return PreferenceContents::createPreferenceContents(s_manager, {});
}

/// Runs the work with writes to the folder refused: the folder is made read-only, and a
/// test run by the superuser, which ignores that, does the work as an unprivileged user.
template<typename Work>
void withReadOnlyFolder(const QString& folder, Work work)
{
    // Read before the change, so that the folder gets back exactly the mode it had. The function
    // returns void because the ASSERT macros need that; a failed one leaves this function but not
    // the calling test.
    const auto permissions = QFile::permissions(folder);
    ASSERT_TRUE(QFile::setPermissions(folder,
                                      QFileDevice::ReadOwner | QFileDevice::ExeOwner
                                          | QFileDevice::ReadOther | QFileDevice::ExeOther));
    const bool superuser = ::geteuid() == 0;
    if (superuser) {
        // Only the effective user changes. The real user stays the superuser, which is what lets
        // the call after the work switch back.
        ASSERT_EQ(::seteuid(65534), 0);
    }
    work();
    if (superuser) {
        ASSERT_EQ(::seteuid(0), 0);
    }
    // Comes after the switch back to the superuser: an unprivileged user may not change the mode
    // of a folder it does not own.
    QFile::setPermissions(folder, permissions);
}

TEST(CorePreferencePagesTest, OkStoresTheEditAndCancelReadsTheFileBack)
{
    Settings::CoreSettings& settings = coreSettings();
    const QString path = settings.file();
    ASSERT_TRUE(QFileInfo::exists(path));
    // The test compares with this value instead of a fixed one, because the shared file may hold
    // either state when it starts.
    const bool wasShown = settings.showTrayIcon();

    CorePreferencePages page;
    EXPECT_EQ(page.getTitle(), QStringLiteral("General"));
    QWidget parent;
    QWidget* control = page.createControl(&parent);
    auto* box = control->findChild<QCheckBox*>();
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->text(), QString::fromUtf8(CoreSettingsEditors::TRAY_ICON_LABEL));
    EXPECT_EQ(box->isChecked(), wasShown);

    box->click();
    // The click changes the settings object at once; OK is needed only to get the change into the
    // file.
    EXPECT_EQ(settings.showTrayIcon(), !wasShown);
    EXPECT_TRUE(page.performOk());
    // A second settings object made from the path reads the file itself, so this checks what was
    // stored and not what the shared object holds in memory.
    EXPECT_EQ(Settings::CoreSettings(path).showTrayIcon(), !wasShown);

    // A font picked and then cancelled: the font stored in the file comes back.
    const QFont stored = settings.textFont();
    auto* fontButton = control->findChild<QPushButton*>();
    ASSERT_NE(fontButton, nullptr);
    parent.show();
    fontButton->click();
    // The dialog is looked up after click has returned, so the button must open it without waiting
    // for it to close; a blocking dialog would hang the test here.
    auto* dialog = parent.findChild<QFontDialog*>();
    ASSERT_NE(dialog, nullptr);
    // Five points more than the stored size makes the edit differ from the file whatever size is
    // stored: 12 becomes 17, and cancelling has to bring back 12.
    dialog->setCurrentFont(QFont(QStringLiteral("Serif"), stored.pointSize() + 5));
    dialog->accept();
    EXPECT_EQ(settings.textFont().pointSize(), stored.pointSize() + 5);
    EXPECT_TRUE(page.performCancel());
    EXPECT_EQ(settings.textFont(), stored);

    // The control is built anew after the cancel, so the box has to be looked up again. It shows
    // the state that OK stored earlier, since cancelling goes back to the file and not to the
    // state at the start of the test.
    box = page.createControl(&parent)->findChild<QCheckBox*>();
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->isChecked(), !wasShown);
    // The second click undoes the first: with the icon off at the start, the file goes from off to
    // on and back to off, so later tests find the tray setting as it was.
    box->click();
    EXPECT_TRUE(page.performOk());
}

TEST(CorePreferencePagesTest, AFailedStoreIsShownKeepsTheDialogOpenAndTheFileWhole)
{
    Settings::CoreSettings& settings = coreSettings();
    const QString path = settings.file();
    const QString before = Settings::Testing::readFile(path);
    // Without contents to begin with, the comparisons below would say nothing about a file kept
    // whole.
    ASSERT_FALSE(before.isNull());

    CorePreferencePages page;
    QWidget parent;
    page.createControl(&parent)->findChild<QCheckBox*>()->click();
    // Has to exist before performOk runs, so that the failure is collected here when it is
    // reported.
    Settings::Testing::ReportedProblems problems;
    // Starts as true so that the check below also fails when the work was not run, as after a
    // failed assertion in withReadOnlyFolder.
    bool closed = true;
    withReadOnlyFolder(QFileInfo(path).absolutePath(), [&] { closed = page.performOk(); });
    EXPECT_FALSE(closed);
    EXPECT_EQ(problems.failures().size(), 1U);
    EXPECT_EQ(Settings::Testing::readFile(path), before);

    // Cancelling after the failed store works and writes nothing. It also drops the click from the
    // shared settings, so the next test does not see an edit that is in no file.
    EXPECT_TRUE(page.performCancel());
    EXPECT_EQ(Settings::Testing::readFile(path), before);
}

TEST(CorePreferenceNodeTest, FindsAndRemovesSubNodesById)
{
    CorePreferenceNode root(
        QStringLiteral("root"),
        std::make_unique<GroupPreferencePage>(QStringLiteral("Root"), QStringLiteral("Text")));
    EXPECT_EQ(root.getLabelText(), QStringLiteral("Root"));
    EXPECT_TRUE(root.getLabelImage().isNull());
    // The id "a" is added twice on purpose: ids need not be unique among sub-nodes, and finding or
    // removing by id takes the first match in the order of adding.
    for (const char* id : {"a", "b", "a"}) {
        root.add(std::make_unique<CorePreferenceNode>(
            QString::fromUtf8(id),
            std::make_unique<GroupPreferencePage>(QString::fromUtf8(id), QString())));
    }
    const auto children = root.getSubNodes();
    ASSERT_EQ(children.size(), 3U);
    EXPECT_EQ(root.findSubNode(QStringLiteral("a")), children[0]);
    EXPECT_EQ(root.findSubNode(QStringLiteral("missing")), nullptr);
    // A null id is a caller's error and throws, while an id that no sub-node has just gives null.
    EXPECT_THROW((void)root.findSubNode(QString()), Core::UncheckedFailure);

    // Removing by id hands the node to the caller. Keeping it in a variable keeps children[0]
    // valid for the checks that follow.
    const auto removed = root.remove(QStringLiteral("a"));
    EXPECT_EQ(removed.get(), children[0]);
    EXPECT_EQ(root.findSubNode(QStringLiteral("a")), children[2]);
    EXPECT_EQ(root.remove(QStringLiteral("missing")), nullptr);
    EXPECT_TRUE(root.remove(children[1]));
    // The two children are different nodes, so this passes the node that was already taken out.
    // Removing a node that is not a sub-node returns false and changes nothing: of three nodes two
    // are gone, and the second "a" is left.
    EXPECT_FALSE(root.remove(children[1] == children[2] ? nullptr : removed.get()));
    EXPECT_EQ(root.getSubNodes().size(), 1U);
}

TEST(PreferenceContentsTest, EveryNodeHasItsOwnIdAndTheReservedDifferHasNoPage)
{
    // The result is not used; the call makes sure that the core editors are registered before the
    // contents are built.
    coreSettings();
    TestSettings first([](TestSettings& settings, QWidget* parent) {
        auto* form = new SettingsForm(parent);
        form->addEditor(std::make_unique<CheckSettingEditor>(
            settings.factory().newFlagSetting(QStringLiteral("flag")), QStringLiteral("Fixture")));
    });
    BareSettings second;
    TestSettings associations;
    // A source refers to its settings and does not own them. The settings are therefore declared
    // before the manager, which is destroyed first and takes its pages with it.
    auto sourceOf = [](Core::SettingsInterface& settings) {
        return [&settings]() -> Core::SettingsInterface& {
            return settings;
        };
    };
    PreferenceSources sources;
    // Three types that cover the cases: the reserved id, one with a name for users and editors,
    // and one with neither.
    sources.differTypes
        = {{PreferenceContents::RESERVED_DIFFER_ID, sourceOf(second), {}},
           {QStringLiteral("fixture.first"), sourceOf(first), QStringLiteral("First comparison")},
           {QStringLiteral("fixture.second"), sourceOf(second), {}}};
    sources.fileAssociations = &associations;

    Workbench::PreferenceManager manager;
    PreferenceContents::createPreferenceContents(manager, sources);
    const auto roots = manager.getRootSubNodes();
    ASSERT_EQ(roots.size(), 3U);
    EXPECT_EQ(roots[0]->getId(), PreferenceContents::DIFFERS_NODE_ID);
    EXPECT_EQ(roots[1]->getId(), PreferenceContents::FILE_SYSTEMS_NODE_ID);
    EXPECT_EQ(roots[2]->getId(), PreferenceContents::ASSOCIATIONS_NODE_ID);
    EXPECT_EQ(manager.find(PreferenceContents::ASSOCIATIONS_NODE_ID), roots[2]);

    const auto differs = roots[0]->getSubNodes();
    // Three types went in and two nodes come out, in the order given: the reserved id gets no
    // node.
    ASSERT_EQ(differs.size(), 2U);
    EXPECT_EQ(differs[0]->getId(), QStringLiteral("fixture.first"));
    EXPECT_EQ(differs[1]->getId(), QStringLiteral("fixture.second"));
    // A page reads as the name users know the type by; a type without one shows its id.
    EXPECT_EQ(differs[0]->getPage()->getTitle(), QStringLiteral("First comparison"));
    EXPECT_EQ(differs[1]->getPage()->getTitle(), QStringLiteral("fixture.second"));

    // The fixture differ's page shows its editors; one without editors says so.
    QWidget parent;
    // Creating the control is what runs the function given to the first settings, which adds the
    // check box.
    auto* box = differs[0]->getPage()->createControl(&parent)->findChild<QCheckBox*>();
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->text(), QStringLiteral("Fixture"));
    const auto labels = differs[1]->getPage()->createControl(&parent)->findChildren<QLabel*>();
    ASSERT_EQ(labels.size(), 1);
    EXPECT_EQ(labels[0]->text(), QString::fromUtf8(SettingsPreferencePage::NOTHING_TO_EDIT));
}

TEST(PreferenceContentsTest, EveryFileSystemButTheLocalDiskHasAPage)
{
    coreSettings();
    // The list of file systems is shared by the whole process, so the test puts in its own two and
    // undoes that at the end.
    Core::FileSystemDescriptor::replaceAll(
        {std::make_shared<const Core::FileSystemDescriptor>(
             QStringLiteral("Local disk"), QStringLiteral("local"), QString(),
             std::make_shared<Core::Testing::FakeFileSystem>(QStringLiteral("local"))),
         std::make_shared<const Core::FileSystemDescriptor>(
             QStringLiteral("Fake remote"), QStringLiteral("remote"), QString(),
             std::make_shared<Core::Testing::FakeFileSystem>(QStringLiteral("remote")))});
    // A shared pointer runs its deleter even when it holds null, so the list is replaced again on
    // every way out of the test, also after a failed assertion. It is declared before the manager,
    // so the nodes go first.
    const std::shared_ptr<void> reset(
        nullptr, [](void*) { Core::FileSystemDescriptor::replaceAll({}, true); });
    Workbench::PreferenceManager manager;
    PreferenceContents::createPreferenceContents(manager, {});
    const auto* fileSystems = manager.find(PreferenceContents::FILE_SYSTEMS_NODE_ID);
    ASSERT_NE(fileSystems, nullptr);
    QStringList titles;
    for (const auto* node : fileSystems->getSubNodes())
        titles.append(node->getPage()->getTitle());
    EXPECT_EQ(titles, QStringList {QStringLiteral("Fake remote")});
}

TEST(PreferenceContentsTest, TheDialogShowsThePagesAndClosesOnOk)
{
    coreSettings();
    Workbench::PreferenceManager manager;
    // Added before the contents, so it is the first root node, the one the dialog starts on.
    manager.addToRoot(std::make_unique<CorePreferenceNode>(
        QStringLiteral("kelvane.core"), std::make_unique<CorePreferencePages>()));
    PreferenceContents::createPreferenceContents(manager, {});
    Workbench::PreferenceDialog dialog(nullptr, manager);
    EXPECT_EQ(dialog.currentNode(), manager.getRootSubNodes()[0]);
    // The dialog has not been shown, yet the page of its first node is already built, as its check
    // box can be found.
    ASSERT_NE(dialog.findChild<QCheckBox*>(), nullptr);
    dialog.showNode(manager.getRootSubNodes()[1]);
    dialog.accept();
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
}

} // namespace
} // namespace Kelvane::SettingsUi

namespace Kelvane::SettingsUi {
namespace {

/// An editor that keeps its edit until its page is hidden, as the rule table does.
class PendingEdit final : public QWidget
{
public:
    PendingEdit(QWidget* parent, Settings::SettingsAccessor& table)
        : QWidget(parent)
        , m_table(table)
    { }
    // Writes a value of its own, so that a control deleted after the file was read back would
    // leave a trace in the settings.
    ~PendingEdit() override { m_table.setValue(QStringLiteral("text"), QStringLiteral("late")); }
    QString pending;

protected:
    // Qt sends this event when a visible widget gets hidden, also through its parent. Without
    // pending text the table stays untouched.
    void hideEvent(QHideEvent* /*event*/) override
    {
        if (!pending.isEmpty())
            m_table.setValue(QStringLiteral("text"), pending);
    }

private:
    // Not owned: the table has to outlive the editor, whose destructor still writes to it.
    Settings::SettingsAccessor& m_table;
};

TEST(SettingsPreferencePageTest, OkStoresWhatTheEditorsHoldAndCancelDropsIt)
{
    // Declared first, so the folder is still there for as long as the settings bound to a file in
    // it.
    Settings::Testing::SettingsFolder folder;
    PendingEdit* editor = nullptr;
    TestSettings settings([&editor](TestSettings& self, QWidget* parent) {
        auto* layout = new QVBoxLayout(parent);
        editor = new PendingEdit(parent, self.table());
        layout->addWidget(editor);
    });
    settings.bindFile(folder.path(QStringLiteral("test.settings")));
    ASSERT_TRUE(settings.storeSettings());
    SettingsPreferencePage page(QStringLiteral("Test"),
                                [&settings]() -> Core::SettingsInterface& { return settings; });
    QWidget window;
    auto* layout = new QVBoxLayout(&window);
    layout->addWidget(page.createControl(&window));
    // The window must be visible, or hiding the page would send no hide event and the pending text
    // would never reach the table.
    window.show();
    ASSERT_NE(editor, nullptr);

    editor->pending = QStringLiteral("kept");
    // The text is in the editor only, so the page has to hide its control before it stores: hiding
    // puts "kept" into the table, and storing then writes it to the file. The control must be
    // visible again afterwards, because the page stays in use after OK.
    EXPECT_TRUE(page.performOk());
    EXPECT_TRUE(page.getControl()->isVisible());
    EXPECT_TRUE(Settings::Testing::readFile(settings.file()).contains(QStringLiteral("kept")));

    // Cancel: the editor's last word comes before the file is read back, and is dropped.
    EXPECT_TRUE(page.performCancel());
    EXPECT_EQ(page.getControl(), nullptr);
    // The cancel hides the editor, which writes "kept", and deletes it, which writes "late";
    // reading the file then restores "kept". Were the file read before the deletion, "late" would
    // be found here.
    EXPECT_EQ(settings.table().getString(QStringLiteral("text")), QStringLiteral("kept"));
}

} // namespace
} // namespace Kelvane::SettingsUi
