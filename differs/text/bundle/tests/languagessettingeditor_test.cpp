/*
 * Checks the language setting through the form that TextDifferSettings builds, rather than by
 * constructing the editor directly. The cases cover storing a choice, picking the sample file from
 * the context, and reporting a failure to open the editor window. createEditors() takes a context
 * that is either an invalid variant, for the stored settings, or the list of a comparison's
 * inputs.
 */
#include <differs/text/bundle/languagessettingeditor.h>
#include <differs/text/bundle/textdiffersettings.h>

#include <differs/text/view/languages/editor/languagechooser.h>
#include <differs/text/view/languages/editor/languageeditor.h>

#include <core/services/failures/problemhook.h>
#include <core/services/vfs/itempath.h>
#include <core/settings/editors/settingsform.h>

#include <QApplication>
#include <QPushButton>
#include <QVariant>
#include <QWidget>

#include <gtest/gtest.h>

namespace {

using namespace Kelvane;
using TextBundle::LanguagesSettingEditor;
using TextBundle::TextDifferSettings;

TEST(LanguagesSettingEditorTest, TheFormShowsTheLanguageFirstAndAChoiceIsStored)
{
    const Core::FileItem item(Core::ItemPath(QStringLiteral("local|/tmp/a.c")));
    // Runs once without a comparison and once with one input; the form must behave the same in
    // both.
    for (const QVariant& context : {QVariant(), QVariant::fromValue(Compare::FileItems {item})}) {
        TextDifferSettings settings;
        settings.setLanguageName(QStringLiteral("C"));
        QWidget parent;
        settings.createEditors(&parent, context);
        auto* form = parent.findChild<SettingsUi::SettingsForm*>();
        ASSERT_NE(form, nullptr);
        const auto choosers = parent.findChildren<TextView::LanguageChooser*>();
        // An assertion, not an expectation: front() below needs a non-empty list.
        ASSERT_EQ(choosers.size(), 1);
        EXPECT_EQ(choosers.front()->name(), QStringLiteral("C"));
        choosers.front()->choose(QStringLiteral("Java"));
        // The choice must reach the settings at once, with no apply step in between.
        EXPECT_EQ(settings.languageName(), QStringLiteral("Java"));
        bool hasButton = false;
        for (const QPushButton* button : parent.findChildren<QPushButton*>())
            hasButton = hasButton || button->text() == LanguagesSettingEditor::EDIT_TEXT;
        EXPECT_TRUE(hasButton);
    }
}

TEST(LanguagesSettingEditorTest, FromAComparisonsOptionsTheFirstFileIsTheSample)
{
    const Core::FileItem first(Core::ItemPath(QStringLiteral("local|/tmp/a.c")));
    const Core::FileItem second(Core::ItemPath(QStringLiteral("local|/tmp/b.c")));
    struct Case
    {
        const char* name;
        QVariant context;
        std::optional<Core::FileItem> sample;
    };
    const Case cases[] = {
        {"the stored settings", QVariant(), std::nullopt},
        {"one input", QVariant::fromValue(Compare::FileItems {first}), first},
        {"two inputs", QVariant::fromValue(Compare::FileItems {first, second}), first},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TextDifferSettings settings;
        QWidget parent;
        // sampleFileOf() reads the inputs from the settings, so the context has to be handed over
        // here first.
        settings.createEditors(&parent, c.context);
        EXPECT_EQ(LanguagesSettingEditor::sampleFileOf(settings), c.sample);
    }
}

TEST(LanguagesSettingEditorTest, WithoutLanguagesTheEditorIsNotOpenedAndThatIsShown)
{
    QStringList problems;
    // The hook collects messages in a local list by reference, so it must be replaced before the
    // test returns.
    Core::ProblemHook::install([&](std::exception_ptr failure) {
        try {
            std::rethrow_exception(failure);
        } catch (const std::exception& problem) {
            problems.append(QString::fromUtf8(problem.what()));
        }
    });
    TextDifferSettings settings;
    QWidget parent;
    settings.createEditors(&parent, QVariant());
    QPushButton* button = nullptr;
    for (QPushButton* candidate : parent.findChildren<QPushButton*>()) {
        if (candidate->text() == LanguagesSettingEditor::EDIT_TEXT)
            button = candidate;
    }
    ASSERT_NE(button, nullptr);
    // The click runs openLanguageEditor() synchronously, so the failure has been reported by the
    // time the hook is reset.
    button->click();
    Core::ProblemHook::install({});
    EXPECT_EQ(problems.size(), 1);
    // Lets pending events run first, so that a window about to appear would be found by the loop.
    QApplication::processEvents();
    // Hidden top-level widgets are tolerated; a visible one other than the parent fails the test
    // and is named by its title.
    for (QWidget* window : QApplication::topLevelWidgets())
        EXPECT_TRUE(window == &parent || !window->isVisible())
            << window->windowTitle().toStdString();
}

} // namespace
