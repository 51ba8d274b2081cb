/*
 * Drives the language editor and its dialogs like a user and checks what ends up on screen, in the
 * settings, in the registry and in the definition files. The dialogs do not block, so a test first
 * queues an answer that polls for the dialog, then starts the action, then calls settle() until
 * the follow-up work is done. The fixture puts an editor over a temporary folder with one user
 * language, and edit() gives it something unsaved. Failure tests make that folder read-only and
 * collect the reported problems through the hook. Tests that expect no dialog drop their unused
 * answer at the end.
 */
#include <differs/text/view/diffsourceviewer.h>
#include <differs/text/view/languages/editor/languagechooser.h>
#include <differs/text/view/languages/editor/languagedefinitionpanel.h>
#include <differs/text/view/languages/editor/languageeditor.h>
#include <differs/text/view/languages/editor/languagenamedialog.h>
#include <differs/text/view/languages/editor/registryaccess.h>
#include <differs/text/view/languages/editor/reviewchangesdialog.h>
#include <differs/text/view/languages/language.h>
#include <differs/text/view/languages/languageregistry.h>
#include <differs/text/view/textcompareview.h>
#include <differs/text/view/textpanel.h>

#include <differs/text/textcomparemodel.h>
#include <differs/text/textinput.h>

#include <core/compare/choice/filelistpanel.h>
#include <core/services/failures/problemhook.h>
#include <tests/support/localfilesystem.h>

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QStackedWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextLayout>
#include <QTimer>

#include <unistd.h>

#include <functional>

namespace Kelvane::TextView {
namespace {

// Collects what is reported through the problem hook while it lives.
class EditorProblems
{
public:
    // The hook holds a pointer to this object, so the object must stay where it is until the
    // destructor puts an empty hook in its place. The failure arrives as an exception pointer and
    // has to be rethrown to get at its text.
    EditorProblems()
    {
        Core::ProblemHook::install([this](std::exception_ptr failure) {
            try {
                std::rethrow_exception(failure);
            } catch (const std::exception& problem) {
                texts.append(QString::fromUtf8(problem.what()));
            }
        });
    }
    ~EditorProblems() { Core::ProblemHook::install({}); }
    QStringList texts;
};

// An unreadable file gives a text that no definition equals, so a comparison with the expected
// bytes fails instead of taking a lost file for an empty one.
QByteArray fileBytes(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

// The fixture's user language has one rule and claims the extension mine. Tests compare the file
// with these exact bytes to show that nothing was written, and count "<rule " to see an added
// rule: 1 here, 2 after one edit.
const QByteArray MINE_DEFINITION = "Kelvane structured text 1, UTF-8\n"
                                   "<language>\n"
                                   "  <extensions words=\"mine\"/>\n"
                                   "  <rule name=\"keyword\">\n"
                                   "    <style red=\"1\" green=\"2\" blue=\"3\" bold=\"true\" "
                                   "italic=\"false\"/>\n"
                                   "    <Keywords ignoreCase=\"false\" words=\"alpha beta\"/>\n"
                                   "  </rule>\n"
                                   "</language>\n";

/// Once a visible top-level widget of type T shows up, runs `act` on it (once).
template<typename T>
void whenShown(std::function<void(T&)> act, int* shown = nullptr)
{
    // The application owns the timer, and its object name is how settle() and dropPendingAnswers()
    // find the answers still waiting.
    auto* timer = new QTimer(qApp);
    timer->setObjectName(QStringLiteral("pendingAnswer"));
    timer->setInterval(10);
    QObject::connect(timer, &QTimer::timeout, timer, [timer, act, shown] {
        for (QWidget* widget : QApplication::topLevelWidgets()) {
            auto* found = qobject_cast<T*>(widget);
            if (found && found->isVisible()) {
                // Stopped before the answer runs, as the answer may let events through and the
                // timer would then fire again. deleteLater() rather than delete, since this code
                // runs inside the timer's own signal and still uses the captured act and shown.
                timer->stop();
                timer->deleteLater();
                if (shown)
                    ++*shown;
                act(*found);
                return;
            }
        }
    });
    timer->start();
}

/// Drops the answers no dialog has met, so that they do not meet a later one.
void dropPendingAnswers()
{
    // Deleted outright, which works because this is called from a test and not from within a
    // timer's signal. A queued answer may point to a counter of the test, so it must not outlive
    // that test.
    for (QTimer* timer : qApp->findChildren<QTimer*>(QStringLiteral("pendingAnswer")))
        delete timer;
}

/// Runs the event loop's work until every answer has met its dialog and what the answers
/// started is done: the dialogs ask without waiting, so their outcome follows later.
void settle()
{
    // The limit of 300 rounds of 10 ms ends the wait after about 3 seconds, without failing the
    // test by itself. An answer whose dialog never comes uses up all of that and stays queued, so
    // tests that expect no dialog do not call this.
    for (int round = 0; round < 300; ++round) {
        QTest::qWait(10);
        const bool answersPending
            = !qApp->findChildren<QTimer*>(QStringLiteral("pendingAnswer")).isEmpty();
        bool dialogsOpen = false;
        for (QWidget* widget : QApplication::topLevelWidgets())
            dialogsOpen = dialogsOpen
                || ((qobject_cast<Ui::ShellDialog*>(widget) || qobject_cast<QMessageBox*>(widget))
                    && widget->isVisible());
        if (!answersPending && !dialogsOpen)
            break;
    }
    QTest::qWait(20); // the continuations posted once the last dialog closed
}

/// Answers the next review with the outcome's button.
void answerReview(ReviewOutcome outcome, int* shown)
{
    whenShown<ReviewChangesDialog>(
        [outcome](ReviewChangesDialog& review) {
            // The buttons stand in the order of the enum, so the ordinal is the button's index;
            // reordering one without the other would press the wrong answer.
            review.getButton(Core::enumOrdinal(outcome))->click();
        },
        shown);
}

/// Enters the name in the next name dialog and presses OK.
void answerName(const QString& name)
{
    whenShown<LanguageNameDialog>([name](LanguageNameDialog& dialog) {
        dialog.nameField()->setText(name);
        // An accepted name closes the dialog within the click, so a dialog still visible
        // afterwards has refused the name.
        dialog.getButton(0)->click();
        if (dialog.isVisible())
            dialog.getButton(1)->click(); // refused: cancel, so that the test goes on
    });
}

void answerQuestion(QMessageBox::StandardButton answer)
{
    whenShown<QMessageBox>([answer](QMessageBox& box) { box.button(answer)->click(); });
}

/// Runs the work with writes to the folder refused: the folder is made read-only, and a
/// test run by the superuser, which ignores that, does the work as an unprivileged user.
template<typename Work>
void withReadOnlyFolder(const QString& folder, Work work)
{
    // The old permissions come back at the end: without them later saves in the same test would
    // fail and the temporary folder could not be emptied.
    const auto permissions = QFile::permissions(folder);
    // Execute stays set so that files in the folder can still be opened and read; without write
    // permission none can be created, renamed or removed there.
    ASSERT_TRUE(QFile::setPermissions(folder,
                                      QFileDevice::ReadOwner | QFileDevice::ExeOwner
                                          | QFileDevice::ReadGroup | QFileDevice::ExeGroup
                                          | QFileDevice::ReadOther | QFileDevice::ExeOther));
    const bool superuser = ::geteuid() == 0;
    if (superuser) {
        // Only the effective user changes. The real one remains the superuser, which is what lets
        // seteuid(0) below switch back.
        ASSERT_EQ(::seteuid(65534), 0);
    }
    work();
    if (superuser) {
        // Back to the superuser before the permissions are restored, since the unprivileged user
        // does not own the folder and may not change them.
        ASSERT_EQ(::seteuid(0), 0);
    }
    QFile::setPermissions(folder, permissions);
}

// Keeps the settings in memory. The editor writes the language it shows into name, and tests read
// it there to see which one is current.
class TestSettings final : public LanguageEditorSettings
{
public:
    QString languageName() const override { return name; }
    void setLanguageName(const QString& value) override { name = value; }
    bool showWhitespace() const override { return false; }
    QString name = LanguageStore::DEFAULT_LANGUAGE_NAME;
};

/// An editor in a window over a registry with the built-in languages and one user language
/// "mine" in a folder of its own.
class EditorFixture
{
public:
    // The order matters: the definition file is on disk before the registry is built over its
    // folder, and settings.name is set before the editor is made, which opens on that language.
    explicit EditorFixture(const QString& language = QStringLiteral("mine"),
                           std::optional<Core::FileItem> sample = std::nullopt)
    {
        // Reachable by the unprivileged user of withReadOnlyFolder (whose group stays root's).
        QFile::setPermissions(m_folder.path(),
                              QFile::permissions(m_folder.path()) | QFileDevice::ReadGroup
                                  | QFileDevice::ExeGroup | QFileDevice::ReadOther
                                  | QFileDevice::ExeOther);
        userFolder = QDir(m_folder.path()).filePath(QStringLiteral("user"));
        QDir().mkpath(userFolder);
        QFile file(userFile(QStringLiteral("mine")));
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(MINE_DEFINITION);
        file.close();
        registry = std::make_unique<LanguageRegistry>(userFolder);
        settings.name = language;
        window.resize(1200, 800);
        auto* fill = new QHBoxLayout(&window);
        fill->setContentsMargins(5, 5, 5, 5);
        editor
            = new LanguageEditor(&window, settings, std::move(sample), RegistryAccess(*registry));
        window.show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&window));
        QApplication::setActiveWindow(&window);
    }

    // The file name is the language name plus .lang, so "my C" lives in "my C.lang"; this must
    // match what the registry writes.
    QString userFile(const QString& name) const
    {
        return QDir(userFolder).filePath(name + QStringLiteral(".lang"));
    }

    /// An edit of the language shown: one more rule.
    void edit() const { editor->definitionPanel()->addRule(); }

    QString userFolder;
    // Registry and settings are declared before the window, so they are destroyed after it and
    // after the editor inside it, which works on both.
    std::unique_ptr<LanguageRegistry> registry;
    TestSettings settings;
    QWidget window;
    LanguageEditor* editor = nullptr;

private:
    QTemporaryDir m_folder;
};

TEST(LanguageNameDialogTest, RefusesNamesThatAreTakenOrCannotBeFileNames)
{
    const QTemporaryDir user;
    LanguageRegistry registry(user.path());
    registry.addLanguage(QStringLiteral("mine"), Language(false, {}, {QStringLiteral("m")}));
    const LanguageNameDialog::KnownName known = [&](const QString& name) {
        return registry.isKnownName(name);
    };
    struct Case
    {
        QString name;
        std::optional<QString> refusal;
    };
    // The first character is judged before the rest: ".." is refused for its first character,
    // "a..b" for a later one. A name one character over the limit gets the same message as a
    // forbidden character. The last three pass: case counts, so "Mine" is free beside "mine", a
    // digit may lead, and blanks, single dots, #, - and _ are accepted further on.
    const Case cases[] = {
        {QStringLiteral("/"), LanguageNameDialog::FIRST_CHARACTER_MESSAGE},
        {QStringLiteral("a/b"), LanguageNameDialog::CHARACTERS_MESSAGE},
        {QStringLiteral("a\\b"), LanguageNameDialog::CHARACTERS_MESSAGE},
        {QStringLiteral(".."), LanguageNameDialog::FIRST_CHARACTER_MESSAGE},
        {QStringLiteral("a..b"), LanguageNameDialog::CHARACTERS_MESSAGE},
        {QStringLiteral("a\tb"), LanguageNameDialog::CHARACTERS_MESSAGE},
        {QStringLiteral("a\nb"), LanguageNameDialog::CHARACTERS_MESSAGE},
        {QStringLiteral("a") + QChar(0x7f), LanguageNameDialog::CHARACTERS_MESSAGE},
        {QString(QChar(1)) + QStringLiteral("a"), LanguageNameDialog::FIRST_CHARACTER_MESSAGE},
        {QString(), LanguageNameDialog::EMPTY_MESSAGE},
        {QStringLiteral("mine"), LanguageNameDialog::EXISTS_MESSAGE},
        {QStringLiteral("C"), LanguageNameDialog::EXISTS_MESSAGE},
        {LanguageStore::DEFAULT_LANGUAGE_NAME, LanguageNameDialog::EXISTS_MESSAGE},
        {QStringLiteral(" lead"), LanguageNameDialog::FIRST_CHARACTER_MESSAGE},
        {QStringLiteral("trail "), LanguageNameDialog::CHARACTERS_MESSAGE},
        {QStringLiteral("_x"), LanguageNameDialog::FIRST_CHARACTER_MESSAGE},
        {QString(LanguageStore::MAX_NAME_LENGTH + 1, u'a'), LanguageNameDialog::CHARACTERS_MESSAGE},
        {QStringLiteral("Mine"), std::nullopt},
        {QStringLiteral("C++ 20"), std::nullopt},
        {QStringLiteral("9 lives.x#-_"), std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name.toStdString());
        EXPECT_EQ(LanguageNameDialog::refusal(c.name, known), c.refusal);
    }
}

TEST(LanguageNameDialogTest, OkStaysRefusedUntilTheNameIsAccepted)
{
    QWidget parent;
    LanguageNameDialog dialog(&parent, LanguageNameMode::Rename, QStringLiteral("mine"),
                              [](const QString& name) { return name == QStringLiteral("mine"); });
    // The dialog is shown and control returns at once, so the test can type into it and press its
    // buttons from here.
    dialog.buildShellDialog();
    // The current name is taken: refused from the start.
    EXPECT_EQ(dialog.messageLabel()->text(), LanguageNameDialog::EXISTS_MESSAGE);
    EXPECT_EQ(dialog.messageImage(), LanguageNameDialog::ERROR_IMAGE);
    for (const QString& name : {QStringLiteral("mine"), QStringLiteral("../up")}) {
        dialog.nameField()->setText(name);
        EXPECT_EQ(dialog.messageImage(), LanguageNameDialog::ERROR_IMAGE);
        dialog.getButton(0)->click();
        EXPECT_TRUE(dialog.isVisible());
        EXPECT_FALSE(dialog.result());
    }
    dialog.nameField()->setText(QStringLiteral("yours"));
    EXPECT_EQ(dialog.messageImage(), LanguageNameDialog::ACCEPTED_IMAGE);
    EXPECT_EQ(dialog.messageLabel()->text(), LanguageNameDialog::ACCEPTED_MESSAGE);
    dialog.getButton(0)->click();
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_EQ(dialog.result(), QStringLiteral("yours"));
}

TEST(ReviewChangesDialogTest, ShowsStoredAgainstEditedReadOnlyAndRecordsTheButton)
{
    const Language stored(false, {}, {QStringLiteral("a")});
    const Language edited(false, {}, {QStringLiteral("a"), QStringLiteral("b")});
    for (const ReviewOutcome outcome : Core::enumValues<ReviewOutcome>()) {
        SCOPED_TRACE(Core::enumName(outcome));
        // Stored text goes left and edited text right, so the added extension b shows up only on
        // the right, as words="a b".
        auto model = std::make_shared<Text::TextCompareModel>(
            false, LanguageEditor::definitionText(stored), LanguageEditor::definitionText(edited));
        EXPECT_FALSE(model->isIdentical());
        QWidget parent;
        ReviewChangesDialog review(&parent, QStringLiteral("mine"), model, nullptr);
        review.buildShellDialog();
        // Cancel stands before any button is pressed. In the run for Cancel the outcome is thus
        // the same before and after, and the closed dialog is what shows that the click worked.
        EXPECT_EQ(review.outcome(), ReviewOutcome::Cancel);
        EXPECT_TRUE(review.windowTitle().startsWith(QStringLiteral("mine")));
        ASSERT_NE(review.view(), nullptr);
        for (const Compare::DiffSide side : {Compare::DiffSide::LEFT, Compare::DiffSide::RIGHT}) {
            EXPECT_TRUE(review.view()->viewerOf(side)->isReadOnly());
            EXPECT_FALSE(review.view()->isInputWritable(side));
        }
        EXPECT_TRUE(review.view()
                        ->viewerOf(Compare::DiffSide::RIGHT)
                        ->toPlainText()
                        .contains(QStringLiteral("words=\"a b\"")));
        EXPECT_EQ(review.getButton(0)->text(), QStringLiteral("Save"));
        review.getButton(Core::enumOrdinal(outcome))->click();
        EXPECT_FALSE(review.isVisible());
        EXPECT_EQ(review.outcome(), outcome);
    }
}

TEST(LanguageEditorTest, ButtonsFollowTheKindOfLanguage)
{
    EditorFixture fixture;
    LanguageEditor& editor = *fixture.editor;
    struct Case
    {
        QString name;
        bool builtIn, rename, copy, remove, panel;
    };
    // The default language can be neither changed nor copied, a built-in one only copied, and a
    // user language renamed, copied, deleted and edited.
    const Case cases[] = {
        {LanguageStore::DEFAULT_LANGUAGE_NAME, false, false, false, false, false},
        {QStringLiteral("C"), true, false, true, false, false},
        {QStringLiteral("mine"), false, true, true, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name.toStdString());
        editor.selectLanguage(c.name);
        EXPECT_EQ(fixture.settings.name, c.name);
        EXPECT_EQ(editor.chooser()->name(), c.name);
        EXPECT_EQ(editor.builtInBox()->isChecked(), c.builtIn);
        // The box only tells the kind of language; it cannot be switched by the user in any of the
        // three cases.
        EXPECT_FALSE(editor.builtInBox()->isEnabled());
        EXPECT_EQ(editor.renameButton()->isEnabled(), c.rename);
        EXPECT_EQ(editor.copyButton()->isEnabled(), c.copy);
        EXPECT_EQ(editor.deleteButton()->isEnabled(), c.remove);
        EXPECT_EQ(editor.definitionPanel()->isEditable(), c.panel);
    }
}

TEST(LanguageEditorTest, ClosingWithEditsAsksAndFollowsTheAnswer)
{
    EditorFixture fixture;
    const QString file = fixture.userFile(QStringLiteral("mine"));
    int reviews = 0;

    fixture.edit();
    answerReview(ReviewOutcome::Cancel, &reviews);
    // The close is refused at once; the review asks afterwards, and its answer decides.
    EXPECT_FALSE(fixture.window.close());
    settle();
    EXPECT_EQ(reviews, 1);
    EXPECT_TRUE(fixture.window.isVisible());
    EXPECT_EQ(fileBytes(file), MINE_DEFINITION);

    // No new edit is made: after Cancel the rule added before is still unsaved, so closing asks
    // again. With Discard close() still returns false, and the window goes away later, during
    // settle().
    answerReview(ReviewOutcome::Discard, &reviews);
    EXPECT_FALSE(fixture.window.close());
    settle();
    EXPECT_FALSE(fixture.window.isVisible());
    EXPECT_EQ(reviews, 2);
    EXPECT_EQ(fileBytes(file), MINE_DEFINITION);

    fixture.window.show();
    fixture.edit();
    answerReview(ReviewOutcome::Save, &reviews);
    fixture.window.close();
    settle();
    EXPECT_FALSE(fixture.window.isVisible());
    EXPECT_EQ(reviews, 3);
    const QByteArray saved = fileBytes(file);
    EXPECT_NE(saved, MINE_DEFINITION);
    // Two rules and not three: the one discarded earlier did not come back with the second edit.
    EXPECT_EQ(saved.count("<rule "), 2);
    EXPECT_EQ(fixture.registry->getLanguage(QStringLiteral("mine"))->rules().size(), 2u);
}

TEST(LanguageEditorTest, NothingIsAskedWithoutEditsOrOnPlainText)
{
    for (const QString& name :
         {QStringLiteral("mine"), QStringLiteral("C"), LanguageStore::DEFAULT_LANGUAGE_NAME}) {
        SCOPED_TRACE(name.toStdString());
        EditorFixture fixture(name);
        int reviews = 0;
        // This answer is there to catch a review that should not come; it raises the count if one
        // does.
        answerReview(ReviewOutcome::Cancel, &reviews);
        fixture.editor->chooser()->choose(QStringLiteral("Java"));
        EXPECT_EQ(fixture.settings.name, QStringLiteral("Java"));
        EXPECT_TRUE(fixture.window.close());
        // Time for several polls of the queued answer, so that a review shown late would still be
        // counted.
        QTest::qWait(50);
        EXPECT_EQ(reviews, 0);
        dropPendingAnswers();
    }
}

TEST(LanguageEditorTest, SwitchingAfterEditsAsksTheSame)
{
    EditorFixture fixture;
    LanguageEditor& editor = *fixture.editor;
    int reviews = 0;
    fixture.edit();
    answerReview(ReviewOutcome::Cancel, &reviews);
    editor.chooser()->choose(QStringLiteral("Java"));
    settle();
    EXPECT_EQ(reviews, 1);
    EXPECT_EQ(editor.chooser()->name(), QStringLiteral("mine"));
    EXPECT_EQ(fixture.settings.name, QStringLiteral("mine"));

    // The edit survived the Cancel, so the second switch asks again without another edit().
    answerReview(ReviewOutcome::Discard, &reviews);
    editor.chooser()->choose(QStringLiteral("Java"));
    settle();
    EXPECT_EQ(reviews, 2);
    EXPECT_EQ(editor.chooser()->name(), QStringLiteral("Java"));
    EXPECT_EQ(fileBytes(fixture.userFile(QStringLiteral("mine"))), MINE_DEFINITION);
}

TEST(LanguageEditorTest, ApplySavesWithoutAQuestionOnlyWhenChanged)
{
    EditorFixture fixture;
    const QString file = fixture.userFile(QStringLiteral("mine"));
    int reviews = 0;
    answerReview(ReviewOutcome::Cancel, &reviews);
    // Unchanged: the file is not written.
    const QDateTime before = QFileInfo(file).lastModified();
    // Lets the clock move on, so that a write would leave a later modification time than the one
    // noted.
    QTest::qWait(20);
    fixture.editor->definitionPanel()->applyButton()->click();
    EXPECT_EQ(QFileInfo(file).lastModified(), before);

    fixture.edit();
    // Apply saves within the click, so the file can be read right after it. settle() would wait in
    // vain here for the review that the queued answer expects.
    fixture.editor->definitionPanel()->applyButton()->click();
    EXPECT_EQ(reviews, 0);
    EXPECT_EQ(fileBytes(file).count("<rule "), 2);
    // Saved: leaving asks nothing.
    EXPECT_TRUE(fixture.window.close());
    EXPECT_EQ(reviews, 0);
    dropPendingAnswers();
}

TEST(LanguageEditorTest, CreateCopyRenameAndDeleteAUserLanguage)
{
    EditorFixture fixture(QStringLiteral("C"));
    LanguageEditor& editor = *fixture.editor;
    LanguageRegistry& registry = *fixture.registry;

    answerName(QStringLiteral("my C"));
    editor.copyLanguage();
    settle();
    EXPECT_EQ(fixture.settings.name, QStringLiteral("my C"));
    EXPECT_TRUE(registry.isKnownName(QStringLiteral("my C")));
    EXPECT_FALSE(editor.builtInBox()->isChecked());
    EXPECT_TRUE(QFile::exists(fixture.userFile(QStringLiteral("my C"))));

    // Renamed with an edit made just before: the edit travels with the new name.
    fixture.edit();
    int reviews = 0;
    // Two answers wait at once. Each looks for its own kind of dialog, so neither can take the
    // other's turn.
    answerReview(ReviewOutcome::Save, &reviews);
    answerName(QStringLiteral("C mine"));
    // The name dialog shows up only after the review is answered.
    editor.renameLanguage();
    settle();
    EXPECT_EQ(reviews, 1);
    EXPECT_EQ(fixture.settings.name, QStringLiteral("C mine"));
    EXPECT_FALSE(registry.isKnownName(QStringLiteral("my C")));
    EXPECT_FALSE(QFile::exists(fixture.userFile(QStringLiteral("my C"))));
    // Measured against the built-in C, so that the test does not depend on how many rules that
    // has. The extra one is the edit made before the rename.
    EXPECT_EQ(registry.getLanguage(QStringLiteral("C mine"))->rules().size(),
              registry.getLanguage(QStringLiteral("C"))->rules().size() + 1);

    answerQuestion(QMessageBox::No);
    editor.deleteLanguage();
    settle();
    EXPECT_TRUE(registry.isKnownName(QStringLiteral("C mine")));
    answerQuestion(QMessageBox::Yes);
    editor.deleteLanguage();
    settle();
    EXPECT_FALSE(registry.isKnownName(QStringLiteral("C mine")));
    EXPECT_FALSE(QFile::exists(fixture.userFile(QStringLiteral("C mine"))));
    EXPECT_EQ(fixture.settings.name, LanguageStore::DEFAULT_LANGUAGE_NAME);
    EXPECT_EQ(registry.languageForExtension(QStringLiteral("c")), QStringLiteral("C"));
}

TEST(LanguageEditorTest, ARenameThatCannotWriteKeepsTheOldLanguage)
{
    EditorFixture fixture;
    const QString file = fixture.userFile(QStringLiteral("mine"));
    // Installed after the fixture is built, so the list holds only what is reported from here on.
    EditorProblems problems;
    withReadOnlyFolder(fixture.userFolder, [&] {
        answerName(QStringLiteral("yours"));
        fixture.editor->renameLanguage();
        // settle() belongs inside: the rename goes on only after the name is answered, and by then
        // the folder must still be read-only.
        settle();
    });
    // Exactly one report is expected, and the texts are printed if the count is off. The checks
    // below cover file, registry, extension and setting, so a rename done by half would show in
    // one of them.
    EXPECT_EQ(problems.texts.size(), 1) << problems.texts.join(u'\n').toStdString();
    EXPECT_EQ(fileBytes(file), MINE_DEFINITION);
    EXPECT_FALSE(QFile::exists(fixture.userFile(QStringLiteral("yours"))));
    EXPECT_TRUE(fixture.registry->isKnownName(QStringLiteral("mine")));
    EXPECT_FALSE(fixture.registry->isKnownName(QStringLiteral("yours")));
    EXPECT_EQ(fixture.registry->languageForExtension(QStringLiteral("mine")),
              QStringLiteral("mine"));
    EXPECT_EQ(fixture.settings.name, QStringLiteral("mine"));
}

TEST(LanguageEditorTest, ASaveThatCannotWriteKeepsTheEditorOpenWithTheEdits)
{
    EditorFixture fixture;
    EditorProblems problems;
    int reviews = 0;
    fixture.edit();
    withReadOnlyFolder(fixture.userFolder, [&] {
        answerReview(ReviewOutcome::Save, &reviews);
        // With edits pending close() returns false for Discard as well, so this alone says little.
        // That the window is still open after settle() is what shows that the failed save held it
        // back.
        EXPECT_FALSE(fixture.window.close());
        settle();
    });
    EXPECT_EQ(reviews, 1);
    EXPECT_EQ(problems.texts.size(), 1) << problems.texts.join(u'\n').toStdString();
    EXPECT_TRUE(fixture.window.isVisible());
    EXPECT_EQ(fileBytes(fixture.userFile(QStringLiteral("mine"))), MINE_DEFINITION);
    EXPECT_EQ(fixture.editor->definitionPanel()->ruleCount(), 2);
    // Once the folder takes writes again, the same edits are saved.
    answerReview(ReviewOutcome::Save, &reviews);
    fixture.window.close();
    settle();
    EXPECT_FALSE(fixture.window.isVisible());
    EXPECT_EQ(fileBytes(fixture.userFile(QStringLiteral("mine"))).count("<rule "), 2);
}

TEST(LanguageEditorTest, ADeleteThatFailsKeepsTheLanguageListed)
{
    EditorFixture fixture;
    EditorProblems problems;
    withReadOnlyFolder(fixture.userFolder, [&] {
        answerQuestion(QMessageBox::Yes);
        fixture.editor->deleteLanguage();
        settle();
    });
    EXPECT_EQ(problems.texts.size(), 1) << problems.texts.join(u'\n').toStdString();
    EXPECT_TRUE(QFile::exists(fixture.userFile(QStringLiteral("mine"))));
    EXPECT_TRUE(fixture.registry->isKnownName(QStringLiteral("mine")));
    EXPECT_EQ(fixture.registry->languageForExtension(QStringLiteral("mine")),
              QStringLiteral("mine"));
    EXPECT_EQ(fixture.settings.name, QStringLiteral("mine"));
    EXPECT_TRUE(fixture.editor->deleteButton()->isEnabled());
}

TEST(LanguageEditorTest, ThePreviewShowsTheSampleWithTheEditedRules)
{
    {
        // Without a sample the input exists but its text is empty, and the row shows its second
        // page. The block ends this editor before the next one is made.
        EditorFixture fixture;
        ASSERT_NE(fixture.editor->sampleInput(), nullptr);
        EXPECT_EQ(fixture.editor->preview()->viewer()->toPlainText(), QString());
        EXPECT_EQ(fixture.editor->sampleRow()->currentIndex(), 1); // the placeholder
    }
    const Kelvane::Testing::LocalFileSystemScope local;
    const QTemporaryDir folder;
    const QString path = QDir(folder.path()).filePath(QStringLiteral("sample.mine"));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("alpha gamma\nbeta\n");
    file.close();
    EditorFixture fixture(QStringLiteral("mine"),
                          Kelvane::Testing::LocalFileSystemScope::item(path));
    QSignalSpy shown(fixture.editor, &LanguageEditor::sampleShown);
    // The sample may have been shown before the spy was connected; waiting for the signal then
    // would run into the time limit, so the text is looked at first.
    if (fixture.editor->preview()->viewer()->toPlainText().isEmpty()) {
        ASSERT_TRUE(shown.wait(5000));
    }
    EXPECT_EQ(fixture.editor->preview()->viewer()->toPlainText(),
              QStringLiteral("alpha gamma\nbeta\n"));
    EXPECT_EQ(fixture.editor->sampleRow()->currentIndex(), 0);
    EXPECT_EQ(fixture.editor->sampleList().items().size(), 1);

    // Shown with the stored rules: "alpha" is a bold keyword. After an edit that makes
    // "gamma" the keyword, Refresh shows the edited rules.
    const auto boldAt = [&](int position) {
        // Pending events are run first so that outstanding highlighting gets into the layout. The
        // first run that covers the position decides; where none does, the text counts as not
        // bold.
        QApplication::processEvents();
        const QTextBlock line = fixture.editor->preview()->viewer()->document()->firstBlock();
        for (const QTextLayout::FormatRange& range : line.layout()->formats()) {
            if (range.start <= position && position < range.start + range.length)
                return range.format.fontWeight() == QFont::Bold;
        }
        return false;
    };
    // In "alpha gamma" position 0 is the start of alpha and 6 the start of gamma.
    EXPECT_TRUE(boldAt(0));
    EXPECT_FALSE(boldAt(6));
    auto keyword = std::make_unique<KeywordDefinition>();
    keyword->words = QStringList {QStringLiteral("gamma")};
    std::vector<HighlightRule> rules;
    rules.emplace_back(QStringLiteral("keyword"), RuleStyle {0, 0, 0, RuleStyle::BOLD},
                       std::move(keyword));
    fixture.editor->definitionPanel()->setLanguage(
        Language(false, std::move(rules), {QStringLiteral("mine")}));
    fixture.editor->refreshButton()->click();
    EXPECT_FALSE(boldAt(0));
    EXPECT_TRUE(boldAt(6));
}

} // namespace
} // namespace Kelvane::TextView
