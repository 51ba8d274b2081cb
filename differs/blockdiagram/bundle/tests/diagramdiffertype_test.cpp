/*
 * Checks which inputs the differ type accepts, which viewer class it names for them, and how many
 * editors the settings page builds for a context. The acceptance and settings tests run tables of
 * named cases, and the viewer test calls the type directly. Paths are only built as values here;
 * no test writes a model file.
 */
#include <differs/blockdiagram/bundle/diagramdiffertype.h>
#include <differs/blockdiagram/bundle/diagramsettingspage.h>
#include <differs/blockdiagram/comparison/diagramdiffersettings.h>

#include <core/services/failures/failures.h>
#include <core/services/vfs/fileentry.h>
#include <core/services/vfs/fileitem.h>
#include <core/services/vfs/itempath.h>
#include <core/settings/editors/settingsform.h>

#include <tests/support/qtprinters.h>

#include <gtest/gtest.h>

#include <QWidget>

namespace Kelvane::BlockDiagram {
namespace {

std::shared_ptr<Core::FileEntry> entry(const QString& name, bool folder = false)
{
    return Core::FileEntry::forPath(Core::ItemPath(QStringLiteral("local|/models/") + name),
                                    folder);
}

TEST(DiagramDifferTypeTest, AcceptsOneOrTwoModelFiles)
{
    struct Case
    {
        const char* name;
        Compare::FileEntries entries;
        bool accepted;
    };
    // Acceptance depends on the count, the folder flag and the name. The last extension decides
    // for a.mdl.txt (refused) and a.txt.mdl (accepted), yet model.slx.orig is accepted although it
    // ends in neither model extension. Case matters for a.MDL, which is refused, but a.slx.MDL is
    // accepted.
    const Case cases[] = {
        {"text form", {entry(QStringLiteral("a.mdl"))}, true},
        {"two forms", {entry(QStringLiteral("a.mdl")), entry(QStringLiteral("b.slx"))}, true},
        {"none", {}, false},
        {"three",
         {entry(QStringLiteral("a.mdl")), entry(QStringLiteral("b.mdl")),
          entry(QStringLiteral("c.mdl"))},
         false},
        {"a folder named like a model", {entry(QStringLiteral("a.mdl"), true)}, false},
        {"extension in capitals", {entry(QStringLiteral("a.MDL"))}, false},
        {"capitals with the archive mark", {entry(QStringLiteral("a.slx.MDL"))}, true},
        {"no dot", {entry(QStringLiteral("model"))}, false},
        {"archive copy", {entry(QStringLiteral("model.slx.orig"))}, true},
        {"two dots, last counts", {entry(QStringLiteral("a.mdl.txt"))}, false},
        {"two dots, model last", {entry(QStringLiteral("a.txt.mdl"))}, true},
        {"one of two is no model",
         {entry(QStringLiteral("a.mdl")), entry(QStringLiteral("b.txt"))},
         false},
    };
    const DiagramDifferType type;
    for (const Case& c : cases) {
        // Adds the case name to a failure message, since the expectation is the same line for
        // every row.
        SCOPED_TRACE(c.name);
        EXPECT_EQ(type.canCompare(c.entries), c.accepted);
    }
}

TEST(DiagramDifferTypeTest, PanelClassesByInputCount)
{
    const DiagramDifferType type;
    const Core::FileItem item(Core::ItemPath(QStringLiteral("local|/a.mdl")));
    EXPECT_EQ(type.panelClassFor({item}).name, DiagramDifferType::MODEL_VIEWER);
    // The same item twice is enough, because the expected class differs only with the number of
    // inputs.
    EXPECT_EQ(type.panelClassFor({item, item}).name, DiagramDifferType::COMPARISON_VIEWER);
    EXPECT_THROW(type.panelClassFor({}), Core::IllegalArgument);
    EXPECT_THROW(type.panelClassFor({item, item, item}), Core::IllegalArgument);
    // The callback registered by the settings page throws for any other settings type, so this
    // type has to match.
    EXPECT_NE(dynamic_cast<DiagramDifferSettings*>(type.createSettings().get()), nullptr);
}

TEST(DiagramSettingsPageTest, OneModelHasNoEditors)
{
    const Core::FileItem item(Core::ItemPath(QStringLiteral("local|/a.mdl")));
    struct Case
    {
        const char* name;
        QVariant context;
        std::size_t editors;
    };
    // Four is two groups of two editors. An empty QVariant counts as no inputs and keeps them all;
    // only a list whose size is not two drops them.
    const Case cases[] = {
        {"no inputs", QVariant(), 4},
        {"one input", QVariant::fromValue(Compare::FileItems {item}), 0},
        {"two inputs", QVariant::fromValue(Compare::FileItems {item, item}), 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DiagramDifferSettings settings;
        // Declared after the settings, so it is destroyed first, while the settings behind its
        // form still exist.
        QWidget parent;
        DiagramSettingsPage::createEditorControls(settings, &parent, c.context);
        auto* form = parent.findChild<SettingsUi::SettingsForm*>();
        // The form must exist even when it has no editors; the assertion also ends the test before
        // a null pointer is used below.
        ASSERT_NE(form, nullptr);
        EXPECT_EQ(form->editors().size(), c.editors);
    }
}

} // namespace
} // namespace Kelvane::BlockDiagram
