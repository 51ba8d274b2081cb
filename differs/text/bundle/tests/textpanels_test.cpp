// The two text panels over real files: the text an edit leaves is saved with the charset,
// byte-order mark and line ending each file had, and one key press is one step.

#include <differs/text/bundle/singletextpanel.h>
#include <differs/text/bundle/textcomparisonpanel.h>
#include <differs/text/bundle/textdiffersettings.h>
#include <differs/text/bundle/textdiffertype.h>

#include <core/compare/choice/comparisonhost.h>
#include <core/compare/differchoice.h>
#include <core/compare/differdescriptor.h>
#include <core/compare/ui/comparisonactionset.h>
#include <core/services/failures/failures.h>
#include <core/settings/settings/coresettings.h>
#include <core/settings/settings/settingsaccessor.h>
#include <core/ui/actions/historyactions.h>
#include <core/ui/find/textfindtarget.h>
#include <differs/text/textinput.h>
#include <differs/text/view/diffsourceviewer.h>
#include <differs/text/view/fileinfobar.h>
#include <differs/text/view/panefont.h>
#include <differs/text/view/textcompareview.h>
#include <differs/text/view/textpanel.h>
#include <tests/support/localfilesystem.h>
#include <tests/support/qtprinters.h>

#include <QAction>
#include <QClipboard>
#include <QDropEvent>
#include <QFile>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QStringEncoder>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBlock>
#include <QTextLayout>
#include <QToolBar>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <functional>
#include <ostream>

namespace {

using namespace Kelvane;
using TextBundle::SingleTextPanel;
using TextBundle::TextComparisonPanel;

// A host made of plain widgets that does nothing on most calls. It remembers the dirty mark a
// panel sets, which the tests read as `dirty`, and lends the panel its tool bar and content area.
class Host : public Compare::ComparisonHost
{
public:
    Host()
    {
        auto* layout = new QVBoxLayout(&window);
        layout->addWidget(&bar);
        layout->addWidget(&content, 1);
        window.resize(700, 500);
    }
    void close() override { }
    QWidget& keyBindings() override { return window; }
    QString title() const override { return {}; }
    QWidget& contentParent() override { return content; }
    QToolBar& toolBar() override { return bar; }
    bool isDirty() const override { return dirty; }
    void setDirty(bool value) override { dirty = value; }
    void setTitleImage(const QString&) override { }
    void setTitle(const QString&) override { }
    void bringToFront() override { }
    void setToolTip(const QString&) override { }

    // The window must stay declared before the two widgets that have it as parent. Members are
    // destroyed in reverse order, so the bar and the content detach themselves first; the other
    // way round the window would delete children that are not on the heap.
    QWidget window;
    QToolBar bar {&window};
    QWidget content {&window};
    bool dirty = false;
};

QByteArray utf16WithMark(const QString& text)
{
    // A new encoder for each call, because the mark goes in front of the first output of an
    // encoder only. The text "a" becomes ff fe 61 00.
    QStringEncoder encoder(QStringEncoder::Utf16LE, QStringEncoder::Flag::WriteBom);
    return encoder(text);
}

QByteArray latin1(const QString& text)
{
    // One byte per character, so é is the single byte e9. Followed by a space or a line feed, that
    // byte is not valid UTF-8, which lets a reader tell the file from a UTF-8 one.
    return text.toLatin1();
}

struct Fixture
{
    const char* name;
    // Turns a whole text into the bytes of a file. The tests use it both to write the original and
    // to compute what a save must produce.
    QByteArray (*encode)(const QString&);
    const char* lineEnding;
};

QByteArray utf16LittleEndian(const QString& text)
{
    // Without the WriteBom flag no mark is written: "a" becomes 61 00. The charset then has to be
    // found from the bytes alone.
    QStringEncoder encoder(QStringEncoder::Utf16LE);
    return encoder(text);
}

QByteArray utf16BigEndian(const QString& text)
{
    // The opposite byte order, again without a mark: "a" becomes 00 61.
    QStringEncoder encoder(QStringEncoder::Utf16BE);
    return encoder(text);
}

// The order matters to the test of copied blocks, which pairs the first entry with the second and
// every other one with the first.
const Fixture s_fixtures[] = {
    {"UTF-16LE with a mark and CR LF", &utf16WithMark, "\r\n"},
    {"UTF-16LE without a mark and CR LF", &utf16LittleEndian, "\r\n"},
    {"UTF-16BE without a mark and LF", &utf16BigEndian, "\n"},
    {"Latin-1 without a mark and LF", &latin1, "\n"},
};

QString lines(const QStringList& texts, const char* ending)
{
    // The join puts endings only between the texts, so one more is added at the end: {"a", "b"}
    // with CR LF gives "a\r\nb\r\n".
    return texts.join(QString::fromLatin1(ending)) + QString::fromLatin1(ending);
}

class TextPanelsTest : public ::testing::Test
{
protected:
    void SetUp() override { ASSERT_TRUE(m_folder.isValid()); }

    Core::FileItem write(const QString& name, const QByteArray& bytes)
    {
        const QString path = m_folder.filePath(name);
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        // The stream is closed on return, as `file` goes out of scope, so the panel opened
        // afterwards finds the complete bytes.
        return Testing::LocalFileSystemScope::item(path);
    }
    static QByteArray read(const Core::FileItem& item)
    {
        // The first segment of the item's path is the path on disk. The file is read without the
        // text flag, so line endings arrive as they are stored and can be compared byte for byte.
        QFile file(item.path().segmentAt(0));
        EXPECT_TRUE(file.open(QIODevice::ReadOnly));
        return file.readAll();
    }
    Compare::DifferChoice choice()
    {
        // Each call makes its own type, descriptor and settings, so a panel opened in one round of
        // a loop shares none of them with the panel of the next round.
        auto descriptor = std::make_shared<const Compare::DifferDescriptor>(
            QStringLiteral("kelvane.text"), std::make_shared<TextBundle::TextDifferType>(),
            std::nullopt, true);
        return Compare::DifferChoice(descriptor,
                                     std::make_unique<TextBundle::TextDifferSettings>());
    }
    /// Shows the host and waits for the panel's first load.
    template<typename Panel>
    std::unique_ptr<Panel> open(const Compare::FileItems& items)
    {
        // Construction already starts the load. The spy a few lines below is still in time,
        // because the result is delivered through the event loop, which first runs in the wait.
        auto panel = std::make_unique<Panel>(m_host, items, choice());
        // The host is shared by all panels a test opens one after another, so the layout is made
        // for the first one only.
        if (!m_host.content.layout())
            m_host.content.setLayout(new QVBoxLayout);
        // The widget gets the content area as parent while the unique_ptr keeps owning it. Callers
        // must let go of the panel before the host dies; destroying it takes it out of its parent.
        m_host.content.layout()->addWidget(panel.get());
        QSignalSpy loaded(panel.get(), &Compare::InputComparisonPanel::loadEnded);
        m_host.window.show();
        QApplication::setActiveWindow(&m_host.window);
        EXPECT_TRUE(loaded.wait(10000));
        // The first argument of the signal says whether the load succeeded. value() gives an empty
        // default when nothing was recorded, so a timeout ends as a failed expectation and not as
        // an access out of range.
        EXPECT_TRUE(loaded.value(0).value(0).toBool());
        panel->activate();
        return panel;
    }

    /// Opens the bytes as one file in the single-file panel, lets `edit` work in its pane,
    /// saves through the panel's action and gives the bytes saved.
    QByteArray savedAfter(const QString& name, const QByteArray& original,
                          const std::function<void(QPlainTextEdit&)>& edit)
    {
        const Core::FileItem item = write(name, original);
        auto panel = open<SingleTextPanel>({item});
        // A function with a return value cannot use ASSERT, so the failure is recorded by hand.
        // The empty bytes returned then fail the caller's comparison as well.
        if (!panel->textPanel()) {
            ADD_FAILURE() << "no text panel";
            return {};
        }
        QPlainTextEdit& pane = *panel->textPanel()->viewer();
        pane.setFocus();
        edit(pane);
        // An edit that ends with the original text would fail here. That is why many edits type an
        // X first and leave it in: what is undone afterwards still leaves the file something to
        // save.
        EXPECT_TRUE(panel->input()->isDirty());
        panel->saveAction()->trigger();
        // The panel is gone and the window hidden before the file is read and before the next
        // panel takes their place.
        panel.reset();
        m_host.window.hide();
        return read(item);
    }

    Testing::LocalFileSystemScope m_files;
    QTemporaryDir m_folder;
    Host m_host;
};

TEST_F(TextPanelsTest, OneFileOpensEditableAndEachKeyIsOneStepThatSavingKeepsInItsEncoding)
{
    for (const Fixture& fixture : s_fixtures) {
        SCOPED_TRACE(fixture.name);
        const QString original = lines(
            {QStringLiteral("caf\u00e9 au lait"), QStringLiteral("(tea)")}, fixture.lineEnding);
        const Core::FileItem item = write(QStringLiteral("one.txt"), fixture.encode(original));
        auto panel = open<SingleTextPanel>({item});
        ASSERT_NE(panel->textPanel(), nullptr);
        QPlainTextEdit& pane = *panel->textPanel()->viewer();
        ASSERT_FALSE(pane.isReadOnly());
        pane.setFocus();
        pane.moveCursor(QTextCursor::Start);
        EXPECT_FALSE(panel->undoAction()->isEnabled());

        QTest::keyClicks(&pane, QStringLiteral("X"));
        EXPECT_TRUE(panel->input()->isDirty());
        EXPECT_TRUE(m_host.dirty);
        EXPECT_TRUE(panel->undoAction()->isEnabled());
        // The keys go to the pane, not to the panel's undo action, so this covers the way from a
        // key press to the history.
        QTest::keyClick(&pane, Qt::Key_Z, Qt::ControlModifier);
        // The pane separates lines with a line feed whatever the file uses, so the CRs are taken
        // out of the expected text; chopped(0) removes nothing.
        EXPECT_EQ(pane.toPlainText(), QString(original).replace(u'\r', QString()).chopped(0));
        EXPECT_FALSE(m_host.dirty) << "undone back to the file";
        EXPECT_FALSE(panel->input()->isDirty());
        QTest::keyClick(&pane, Qt::Key_Y, Qt::ControlModifier);
        EXPECT_TRUE(pane.toPlainText().startsWith(QStringLiteral("Xcaf")))
            << pane.toPlainText().toStdString();
        // One redo must insert the letter once. If both the text document and the panel's history
        // acted on the same key press, the text would begin with XX.
        EXPECT_FALSE(pane.toPlainText().startsWith(QStringLiteral("XX")));

        panel->saveAction()->trigger();
        // The X is added before encoding, so with a byte-order mark it is expected behind the
        // mark. Comparing whole files covers charset, mark and endings in one go.
        EXPECT_EQ(read(item), fixture.encode(u'X' + original));
        EXPECT_FALSE(m_host.dirty);
        panel.reset();
        m_host.window.hide();
    }
}

TEST_F(TextPanelsTest, ThePanesLayTheTextOutInTheFontTheyShow)
{
    // The setting as read last, then changed before the first comparison opens: the panes
    // show the new font, and their documents lay the text out in it.
    QTemporaryDir folder;
    Settings::CoreSettings settings(folder.filePath(QStringLiteral("core.settings")));
    settings.table().setValue(Settings::CoreSettings::FONT_NAME_KEY, QStringLiteral("Courier"));
    settings.table().setValue(Settings::CoreSettings::FONT_HEIGHT_KEY, 13);
    // The source hands out a pointer to a local, so it has to be removed again before the settings
    // object goes out of scope.
    TextView::PaneFont::setSource([&settings] { return &settings; });
    // Changed after the source was set: the panes must show 17, and a size of 13 would mean that a
    // font read earlier was kept.
    settings.table().setValue(Settings::CoreSettings::FONT_HEIGHT_KEY, 17);

    // Opened with the window in the background: no focus change reads the setting.
    auto panel = std::make_unique<TextComparisonPanel>(
        m_host,
        Compare::FileItems {write(QStringLiteral("left.txt"), "one\ntwo\n"),
                            write(QStringLiteral("right.txt"), "one\n")},
        choice());
    QSignalSpy loaded(panel.get(), &Compare::InputComparisonPanel::loadEnded);
    ASSERT_TRUE(loaded.wait(10000));
    ASSERT_NE(panel->view(), nullptr);
    // The casts give both list elements one type, which the loop over a braced list needs.
    for (QPlainTextEdit* pane : {static_cast<QPlainTextEdit*>(panel->view()->leftViewer()),
                                 static_cast<QPlainTextEdit*>(panel->view()->rightViewer())}) {
        EXPECT_EQ(pane->font().pointSize(), 17);
        // The document has a default font of its own besides the widget's. If it lagged behind,
        // lines would be measured in one font and painted in another.
        EXPECT_EQ(pane->document()->defaultFont().pointSize(), 17);
    }
    panel.reset();
    TextView::PaneFont::setSource({});
}

TEST_F(TextPanelsTest, AOneLineFileWithoutALineEndOpensAndPaints)
{
    // A document of one block is the one a plain-text layout lays out as soon as its text
    // goes in: made on the loading thread, whose font engines go with it, it was shown with
    // engines that were gone.
    auto panel = open<SingleTextPanel>({write(QStringLiteral("hello.txt"), "hello")});
    ASSERT_NE(panel->textPanel(), nullptr);
    QPlainTextEdit& pane = *panel->textPanel()->viewer();
    // Painting needs a window that is really on the screen; without the wait, the repaint below
    // could do nothing and the test would pass without having painted.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&m_host.window));
    ASSERT_EQ(pane.document()->blockCount(), 1);
    pane.viewport()->repaint();
    EXPECT_EQ(pane.toPlainText(), QStringLiteral("hello"));
    // One line in the layout shows that the block was laid out for display. The text is then
    // edited and painted again, so that the layout also has to survive a change.
    EXPECT_EQ(pane.document()->firstBlock().layout()->lineCount(), 1);
    QTest::keyClick(&pane, Qt::Key_End);
    QTest::keyClicks(&pane, QStringLiteral("!"));
    pane.viewport()->repaint();
    EXPECT_EQ(pane.toPlainText(), QStringLiteral("hello!"));
}

TEST_F(TextPanelsTest, ACopiedBlockIsTheOnlyChangeASaveMakesToTheFile)
{
    for (const Fixture& leftFixture : s_fixtures) {
        // Pairs the first fixture with the second and all the others with the first, so the two
        // files always differ in charset, mark or ending. A block copied without conversion would
        // show up in the bytes.
        const Fixture& rightFixture
            = &leftFixture == &s_fixtures[0] ? s_fixtures[1] : s_fixtures[0];
        for (const CompareUi::DiffCommand copy :
             {CompareUi::DiffCommand::COPY_LEFT, CompareUi::DiffCommand::COPY_RIGHT}) {
            SCOPED_TRACE(std::string(leftFixture.name) + " | " + std::string(Core::enumName(copy)));
            // Each file holds a character beyond ASCII, so that the Latin-1 one reads as such.
            const QStringList leftLines {QStringLiteral("caf\u00e9"), QStringLiteral("tw\u00e9"),
                                         QStringLiteral("three")};
            const QStringList rightLines {QStringLiteral("caf\u00e9"), QStringLiteral("TWO"),
                                          QStringLiteral("three")};
            const Core::FileItem left
                = write(QStringLiteral("left.txt"),
                        leftFixture.encode(lines(leftLines, leftFixture.lineEnding)));
            const Core::FileItem right
                = write(QStringLiteral("right.txt"),
                        rightFixture.encode(lines(rightLines, rightFixture.lineEnding)));
            auto panel = open<TextComparisonPanel>({left, right});
            ASSERT_NE(panel->view(), nullptr);
            CompareUi::ComparisonActionSet& actions = *panel->view()->actionSet();
            actions.action(CompareUi::DiffCommand::FIRST_DIFF)->trigger();
            // Moving to a difference can update the actions later, so pending events are handled
            // before the copy action is asked whether it is enabled.
            QApplication::processEvents();
            ASSERT_TRUE(actions.action(copy)->isEnabled());
            actions.action(copy)->trigger();
            // Which side changed is read from the inputs, not derived from the command's name.
            // Exactly one side may be dirty, and the expected bytes below follow from that.
            const bool leftChanged = panel->leftInput()->isDirty();
            ASSERT_NE(leftChanged, panel->rightInput()->isDirty());
            EXPECT_TRUE(m_host.dirty);

            panel->saveAction()->trigger();
            // After the copy both files hold the same lines, each in its own form. If the left one
            // changed, its second line is TWO, written in the left charset with the left ending,
            // while the right file must equal what was there before.
            EXPECT_EQ(read(left),
                      leftFixture.encode(
                          lines(leftChanged ? rightLines : leftLines, leftFixture.lineEnding)));
            EXPECT_EQ(read(right),
                      rightFixture.encode(
                          lines(leftChanged ? rightLines : leftLines, rightFixture.lineEnding)));
            panel.reset();
            m_host.window.hide();
        }
    }
}

TEST_F(TextPanelsTest, ACopyIntoAFileOfMixedEndingsChangesOnlyTheCopiedLines)
{
    // The left file's first difference is copied to it from the right, then saved: every
    // line keeps its own ending, a line the copy adds takes the ending of the line before it.
    struct Case
    {
        const char* name;
        QByteArray left;
        QByteArray right;
        QByteArray saved;
    };
    // In the second row the new line c gets LF from b before it, not CR LF from d after it. In the
    // fourth the last line has no ending, so the new break between c and d is the LF that ended b,
    // and d stays open at the end. The last row mixes a NUL, a byte ff and a lone CR around the
    // change, and all of them must come through. Its literals are split so that \x7f does not take
    // the E as a hex digit, and the length is given because of the NUL.
    const Case cases[] = {
        {"a changed line keeps its ending", "a\r\nb\nc\r\nd\n", "a\nB\nc\nd\n", "a\r\nB\nc\r\nd\n"},
        {"an added line takes the ending before it", "a\r\nb\nd\r\n", "a\nb\nc\nd\n",
         "a\r\nb\nc\nd\r\n"},
        {"a removed line leaves the others", "a\r\nb\nc\r\n", "a\nc\n", "a\r\nc\r\n"},
        {"a line added at the end", "a\r\nb\nc", "a\nb\nc\nd", "a\r\nb\nc\nd"},
        {"bytes of a binary around a change",
         QByteArray("\x7f"
                    "ELF\x01\n\x00"
                    "a\r\n\xff\rx\n",
                    14),
         QByteArray("\x7f"
                    "ELF\x01\n\x00"
                    "b\r\n\xff\rx\n",
                    14),
         QByteArray("\x7f"
                    "ELF\x01\n\x00"
                    "b\r\n\xff\rx\n",
                    14)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Core::FileItem left = write(QStringLiteral("mixed-left.txt"), c.left);
        const Core::FileItem right = write(QStringLiteral("mixed-right.txt"), c.right);
        auto panel = open<TextComparisonPanel>({left, right});
        ASSERT_NE(panel->view(), nullptr);
        CompareUi::ComparisonActionSet& actions = *panel->view()->actionSet();
        actions.action(CompareUi::DiffCommand::FIRST_DIFF)->trigger();
        QApplication::processEvents();
        ASSERT_TRUE(actions.action(CompareUi::DiffCommand::COPY_LEFT)->isEnabled());
        actions.action(CompareUi::DiffCommand::COPY_LEFT)->trigger();
        ASSERT_TRUE(panel->leftInput()->isDirty());
        panel->saveAction()->trigger();
        EXPECT_EQ(read(left), c.saved);
        // COPY_LEFT writes to the left side only; saving must leave the right file as it was.
        EXPECT_EQ(read(right), c.right);
        panel.reset();
        m_host.window.hide();
    }
}

TEST_F(TextPanelsTest, UndoingBackToTheSavedTextClearsTheMark)
{
    // Against the right file this gives two separate differences, b with B and d with D, so that
    // one can be copied before the save and the other after it.
    const QByteArray leftBytes = "a\r\nb\nc\r\nd\ne\r\n";
    const Core::FileItem left = write(QStringLiteral("undo-left.txt"), leftBytes);
    const Core::FileItem right = write(QStringLiteral("undo-right.txt"), "a\nB\nc\nD\ne\n");
    auto panel = open<TextComparisonPanel>({left, right});
    ASSERT_NE(panel->view(), nullptr);
    CompareUi::ComparisonActionSet& actions = *panel->view()->actionSet();
    Ui::HistoryActions& history = panel->view()->history();
    // Goes to a difference first and then copies it, with events handled in between, since the
    // copy works on the current difference.
    const auto copyDifference = [&actions](CompareUi::DiffCommand move) {
        actions.action(move)->trigger();
        QApplication::processEvents();
        actions.action(CompareUi::DiffCommand::COPY_LEFT)->trigger();
        QApplication::processEvents();
    };
    struct Step
    {
        const char* name;
        std::function<void()> act;
        bool dirty;
    };
    // The steps run on one panel, each from the state the one before left. Dirty means different
    // from what was last saved, not that something can be undone: the save makes the text with B
    // the clean state, so undoing that copy brings b back and marks the input dirty again, and the
    // redo clears the mark.
    const Step steps[] = {
        {"a copy", [&] { copyDifference(CompareUi::DiffCommand::FIRST_DIFF); }, true},
        {"its undo, back to the file", [&] { history.undo(); }, false},
        {"its redo", [&] { history.redo(); }, true},
        {"a save", [&] { panel->saveAction()->trigger(); }, false},
        {"a second copy", [&] { copyDifference(CompareUi::DiffCommand::LAST_DIFF); }, true},
        {"its undo, back to the save", [&] { history.undo(); }, false},
        {"undo of the saved copy", [&] { history.undo(); }, true},
        {"redo, back to the save", [&] { history.redo(); }, false},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        step.act();
        QApplication::processEvents();
        EXPECT_EQ(m_host.dirty, step.dirty);
        EXPECT_EQ(panel->leftInput()->isDirty(), step.dirty);
        EXPECT_EQ(panel->saveAction()->isEnabled(), step.dirty);
    }
    // Every undo gives back the lines with their own endings.
    history.undo();
    // The undo just before takes back the saved copy once more, so the file on disk holds B until
    // this save restores the original bytes.
    panel->saveAction()->trigger();
    EXPECT_EQ(read(left), leftBytes);
    panel.reset();
}

TEST_F(TextPanelsTest, RemovingALineBreakKeepsTheEndingsOfTheLinesThatStay)
{
    // In a file of mixed endings, the break the user removes goes; the lines that stay end
    // as they did in the file.
    struct Case
    {
        const char* name;
        std::function<void(QPlainTextEdit&)> edit;
        QByteArray saved;
    };
    // A joined line ends as its second half did. Removing the CR LF after a gives "ab" with the LF
    // of b; removing the LF after b gives "bc" with the CR LF of c. Deleting the whole line b
    // takes its LF along and leaves both neighbours alone.
    const Case cases[] = {
        {"Delete at the end of the first line",
         [](QPlainTextEdit& pane) {
             pane.moveCursor(QTextCursor::EndOfLine);
             QTest::keyClick(&pane, Qt::Key_Delete);
         },
         "ab\nc\r\n"},
        {"Backspace at the start of the third line",
         [](QPlainTextEdit& pane) {
             pane.moveCursor(QTextCursor::Down);
             pane.moveCursor(QTextCursor::Down);
             QTest::keyClick(&pane, Qt::Key_Backspace);
         },
         "a\r\nbc\r\n"},
        {"the second line deleted whole",
         [](QPlainTextEdit& pane) {
             pane.moveCursor(QTextCursor::Down);
             // KeepAnchor stretches the selection from the start of b to the start of c, so it
             // includes the break after b.
             pane.moveCursor(QTextCursor::Down, QTextCursor::KeepAnchor);
             QTest::keyClick(&pane, Qt::Key_Delete);
         },
         "a\r\nc\r\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Core::FileItem item = write(QStringLiteral("breaks.txt"), "a\r\nb\nc\r\n");
        auto panel = open<SingleTextPanel>({item});
        ASSERT_NE(panel->textPanel(), nullptr);
        QPlainTextEdit& pane = *panel->textPanel()->viewer();
        pane.setFocus();
        // The edits count their moves from the start of the text, so the caret is put there first.
        pane.moveCursor(QTextCursor::Start);
        c.edit(pane);
        ASSERT_TRUE(panel->input()->isDirty());
        panel->saveAction()->trigger();
        EXPECT_EQ(read(item), c.saved);
        panel.reset();
        m_host.window.hide();
    }
}

// Edits, undone and redone, in the single-file pane of a file whose first lines end with
// CR LF and the others with LF: each line keeps its own ending, whatever the history did.
struct HistoryCase
{
    const char* name;
    std::function<void(QPlainTextEdit&)> edit;
    QByteArray saved;
};

// googletest finds this by the argument's type and prints the name in reports; otherwise it would
// dump the raw bytes of the struct.
void PrintTo(const HistoryCase& historyCase, std::ostream* out)
{
    *out << historyCase.name;
}

void historyKey(QPlainTextEdit& pane, Qt::Key key, Qt::KeyboardModifiers modifiers = {},
                int times = 1)
{
    for (int i = 0; i < times; ++i)
        QTest::keyClick(&pane, key, modifiers);
}

// The caret to the start of a line (counted from 0), then `column` characters on.
void caretTo(QPlainTextEdit& pane, int line, int column = 0)
{
    // Starting from the top makes the result independent of where the caret was. Down moves by
    // displayed line, so the counting holds only while lines are too short to wrap, as they are
    // here.
    historyKey(pane, Qt::Key_Home, Qt::ControlModifier);
    historyKey(pane, Qt::Key_Down, {}, line);
    historyKey(pane, Qt::Key_Right, {}, column);
}

// Types X at the start of the second line, then selects from the middle of the third line
// (CR LF) to the middle of the seventh (LF) and deletes it.
void typeThenDeleteAcrossEndings(QPlainTextEdit& pane)
{
    caretTo(pane, 1);
    QTest::keyClicks(&pane, QStringLiteral("X"));
    caretTo(pane, 2, 1);
    // Four lines down from column 1 of a2 reaches column 1 of b6. The selection holds four breaks,
    // three CR LF and one LF, and deleting it leaves "a" and "6" as the line a6, which ends with
    // the LF of b6.
    historyKey(pane, Qt::Key_Down, Qt::ShiftModifier, 4);
    historyKey(pane, Qt::Key_Delete);
}

void undoKey(QPlainTextEdit& pane)
{
    historyKey(pane, Qt::Key_Z, Qt::ControlModifier);
}

void redoKey(QPlainTextEdit& pane)
{
    historyKey(pane, Qt::Key_Y, Qt::ControlModifier);
}

// Five lines end with CR LF and three with LF, and the digit is the line number that caretTo
// counts by. These constants must stay above the case tables, which copy them while the program
// starts up, in order of definition.
const QByteArray s_mixedEndings = "a0\r\na1\r\na2\r\na3\r\na4\r\nb5\nb6\nb7\n";
const QByteArray s_withX = "a0\r\nXa1\r\na2\r\na3\r\na4\r\nb5\nb6\nb7\n";

class TextHistoryTest : public TextPanelsTest, public ::testing::WithParamInterface<HistoryCase>
{
};

TEST_P(TextHistoryTest, SavingAfterTheStepsChangesOnlyWhatTheUserChanged)
{
    const HistoryCase& c = GetParam();
    // Each case runs write, open, edit, save and read in savedAfter; the comparison covers the
    // entire file, so an ending changed far away from the edit also fails.
    EXPECT_EQ(savedAfter(QStringLiteral("f.py"), s_mixedEndings, c.edit), c.saved);
}

const HistoryCase s_historyCases[] = {
    {"a delete across endings undone",
     [](QPlainTextEdit& pane) {
         typeThenDeleteAcrossEndings(pane);
         undoKey(pane);
     },
     s_withX},
    {"the undone delete redone",
     [](QPlainTextEdit& pane) {
         typeThenDeleteAcrossEndings(pane);
         undoKey(pane);
         redoKey(pane);
     },
     "a0\r\nXa1\r\na6\nb7\n"},
    {"the delete undone, redone and undone again",
     [](QPlainTextEdit& pane) {
         typeThenDeleteAcrossEndings(pane);
         undoKey(pane);
         redoKey(pane);
         undoKey(pane);
     },
     s_withX},
    {"a join of a CR LF line with an LF line undone",
     [](QPlainTextEdit& pane) {
         caretTo(pane, 0);
         QTest::keyClicks(&pane, QStringLiteral("X"));
         caretTo(pane, 4);
         historyKey(pane, Qt::Key_End);
         // Joins a4, which ends with CR LF, and b5, which ends with LF. The joined line keeps only
         // the LF, so the undo has to bring the lost CR LF back for a4.
         historyKey(pane, Qt::Key_Delete);
         undoKey(pane);
     },
     "Xa0\r\na1\r\na2\r\na3\r\na4\r\nb5\nb6\nb7\n"},
    {"whole lines cut and undone",
     [](QPlainTextEdit& pane) {
         caretTo(pane, 1);
         QTest::keyClicks(&pane, QStringLiteral("X"));
         caretTo(pane, 3);
         // Selects from the start of a3 to the start of b7: four whole lines with their breaks,
         // two of each ending.
         historyKey(pane, Qt::Key_Down, Qt::ShiftModifier, 4);
         historyKey(pane, Qt::Key_X, Qt::ControlModifier);
         undoKey(pane);
     },
     s_withX},
    {"lines pasted over a selection across endings, undone",
     [](QPlainTextEdit& pane) {
         QApplication::clipboard()->setText(QStringLiteral("p\nq\nr"));
         caretTo(pane, 1);
         QTest::keyClicks(&pane, QStringLiteral("X"));
         caretTo(pane, 3, 1);
         // The selection runs from the middle of a3 to the middle of b6 and holds three breaks, CR
         // LF, CR LF and LF, while the pasted text has only two. The undo must bring back all
         // three in their order.
         historyKey(pane, Qt::Key_Down, Qt::ShiftModifier, 3);
         historyKey(pane, Qt::Key_V, Qt::ControlModifier);
         undoKey(pane);
     },
     s_withX},
    {"the paste redone",
     [](QPlainTextEdit& pane) {
         QApplication::clipboard()->setText(QStringLiteral("p\nq\nr"));
         caretTo(pane, 1);
         QTest::keyClicks(&pane, QStringLiteral("X"));
         caretTo(pane, 3, 1);
         historyKey(pane, Qt::Key_Down, Qt::ShiftModifier, 3);
         historyKey(pane, Qt::Key_V, Qt::ControlModifier);
         undoKey(pane);
         // The paste is expected as in the first run: its two breaks take the first two endings of
         // the selection, both CR LF, and "6" from b6 follows the pasted r and keeps its LF.
         redoKey(pane);
     },
     // The pasted breaks take the places of the selected ones, in order.
     "a0\r\nXa1\r\na2\r\nap\r\nq\r\nr6\nb7\n"},
    {"a replace-all over lines of both endings, undone",
     [](QPlainTextEdit& pane) {
         caretTo(pane, 1);
         QTest::keyClicks(&pane, QStringLiteral("X"));
         Ui::TextFindTarget* target = Ui::TextFindTarget::attach(pane);
         // The pattern takes a digit, the break and the next character, so every match joins two
         // lines. Asking for more than one makes sure that something was replaced, and the single
         // undo below must take back all the replacements together.
         EXPECT_GT(
             target->replaceAll(QStringLiteral("\\d\\n."), QStringLiteral("-"), true, false, true),
             1);
         undoKey(pane);
     },
     s_withX},
};

INSTANTIATE_TEST_SUITE_P(SingleText, TextHistoryTest, ::testing::ValuesIn(s_historyCases),
                         [](const ::testing::TestParamInfo<HistoryCase>& param) {
                             // googletest allows only letters, digits and underscores in these
                             // names, so everything else is dropped from the case name. Names must
                             // therefore still differ once spaces and punctuation are gone.
                             QString name = QString::fromLatin1(param.param.name);
                             name.replace(QRegularExpression(QStringLiteral("[^A-Za-z0-9]")),
                                          QString());
                             return name.toStdString();
                         });

// Edits in the single-file pane of a file whose lines end with CR LF, LF and CR, each case
// through the keys (and the drop and Replace All roads) and saved: every line is written
// with its own ending, wherever the edits, their undo and redo moved it.
struct EndingCase
{
    const char* name;
    // Part of the case here, since some rows bring their own bytes: thousands of lines, UTF-16, or
    // text with a no-break space.
    QByteArray original;
    std::function<void(QPlainTextEdit&)> edit;
    QByteArray saved;
};

void PrintTo(const EndingCase& endingCase, std::ostream* out)
{
    *out << endingCase.name;
}

// Each line names its own ending: c for CR LF, n for LF and r for CR, followed by its number.
// After an edit, the saved bytes thus show at once whether a line was moved together with its
// ending.
const QByteArray s_threeEndings = "c0\r\nc1\r\nc2\r\nn3\nn4\nr5\rr6\rn7\nc8\r\nn9\n";
const QByteArray s_threeEndingsWithX = "Xc0\r\nc1\r\nc2\r\nn3\nn4\nr5\rr6\rn7\nc8\r\nn9\n";

// Lines 3 to 5 (LF, LF, CR) cut and pasted before line 8 (CR LF).
const QByteArray s_threeLinesMoved = "Xc0\r\nc1\r\nc2\r\nr6\rn7\nn3\nn4\nr5\rc8\r\nn9\n";

// Many lines whose endings take turns (CR LF, LF, CR), enough for more than 4,096 joins of
// two lines each.
constexpr int s_joins = 4200;

QByteArray manyLines(bool withX)
{
    static const char* const endings[] = {"\r\n", "\n", "\r"};
    QByteArray bytes = withX ? "X" : "";
    // Gives 8410 lines whose endings go round by line number: 0 has CR LF, 1 has LF, 2 has CR. The
    // last line is ended too, so a pane shows one more, empty, line.
    for (int line = 0; line < 2 * s_joins + 10; ++line)
        bytes += "j" + QByteArray::number(line) + endings[line % 3];
    return bytes;
}

// Types X at the start of the first line, so that the edits under test leave the text
// changed after they were undone.
void typeX(QPlainTextEdit& pane)
{
    caretTo(pane, 0);
    QTest::keyClicks(&pane, QStringLiteral("X"));
}

// From the middle of line 2 (CR LF) to the middle of line 6 (CR), across LF lines.
void selectAcrossEndings(QPlainTextEdit& pane)
{
    // Selects "2", "n3", "n4", "r5" and the "r" of r6, with the breaks CR LF, LF, LF and CR
    // between them.
    caretTo(pane, 2, 1);
    historyKey(pane, Qt::Key_Down, Qt::ShiftModifier, 4);
}

void typeOverSelection(QPlainTextEdit& pane)
{
    typeX(pane);
    selectAcrossEndings(pane);
    // Only the first letter replaces the selection and the other three follow it. The cases expect
    // a single undo to take back the word and the deletion together.
    QTest::keyClicks(&pane, QStringLiteral("pass"));
}

void cutAndPasteLines(QPlainTextEdit& pane)
{
    typeX(pane);
    caretTo(pane, 3);
    historyKey(pane, Qt::Key_Down, Qt::ShiftModifier, 3);
    historyKey(pane, Qt::Key_X, Qt::ControlModifier);
    caretTo(pane, 5);
    historyKey(pane, Qt::Key_V, Qt::ControlModifier);
}

// Drops what the pane gives a drag of its selection at the start of `line`, as the pane's
// drop handling receives it.
void dropSelectionAt(QPlainTextEdit& pane, int line)
{
    // Copying makes the pane put its own form of the selection on the clipboard, and the events
    // borrow that data. The clipboard goes on owning it, so nothing here may delete it or copy
    // again before the drop.
    historyKey(pane, Qt::Key_C, Qt::ControlModifier);
    const QMimeData* dragged = QApplication::clipboard()->mimeData();
    ASSERT_NE(dragged, nullptr);
    QTextCursor target(pane.document()->findBlockByNumber(line));
    // The point is in viewport coordinates, and the events go to the viewport, as those of a real
    // drag do.
    const QPoint at = pane.cursorRect(target).center();
    QDragEnterEvent enter(at, Qt::CopyAction | Qt::MoveAction, dragged, Qt::LeftButton, {});
    QApplication::sendEvent(pane.viewport(), &enter);
    QDragMoveEvent move(at, Qt::CopyAction | Qt::MoveAction, dragged, Qt::LeftButton, {});
    QApplication::sendEvent(pane.viewport(), &move);
    // Enter and move come before it, in the order of a real drag. The case that uses this expects
    // the dragged lines in both places afterwards, as after a copy.
    QDropEvent drop(at, Qt::CopyAction | Qt::MoveAction, dragged, Qt::LeftButton, {});
    QApplication::sendEvent(pane.viewport(), &drop);
    ASSERT_TRUE(drop.isAccepted());
}

class LineEndingEditTest : public TextPanelsTest, public ::testing::WithParamInterface<EndingCase>
{
};

TEST_P(LineEndingEditTest, SavingWritesEveryLineWithItsOwnEnding)
{
    const EndingCase& c = GetParam();
    // The same round trip as in the history test, but from the bytes each row brings along.
    EXPECT_EQ(savedAfter(QStringLiteral("m.py"), c.original, c.edit), c.saved);
}

// Rows start from a newly opened file and do not depend on each other. Those that undo their edit
// type an X first, since savedAfter demands a change; rows such as the Shift+Enter one do without
// it, because their edit stays in the text.
const EndingCase s_endingCases[] = {
    {"several characters typed over lines of three endings, undone", s_threeEndings,
     [](QPlainTextEdit& pane) {
         typeOverSelection(pane);
         undoKey(pane);
     },
     s_threeEndingsWithX},
    {"the typing undone and redone", s_threeEndings,
     [](QPlainTextEdit& pane) {
         typeOverSelection(pane);
         undoKey(pane);
         // "c" from c2, the typed word and "6" from r6 form the line cpass6, which ends with the
         // CR of r6.
         redoKey(pane);
     },
     "Xc0\r\nc1\r\ncpass6\rn7\nc8\r\nn9\n"},
    {"the whole text selected, typed over and undone", s_threeEndings,
     [](QPlainTextEdit& pane) {
         typeX(pane);
         // With everything selected no line is left to take an ending from, so the undo must
         // restore all ten endings from the history alone.
         historyKey(pane, Qt::Key_A, Qt::ControlModifier);
         QTest::keyClicks(&pane, QStringLiteral("word"));
         undoKey(pane);
     },
     s_threeEndingsWithX},
    {"more than 4096 joins undone", manyLines(false),
     [](QPlainTextEdit& pane) {
         typeX(pane);
         caretTo(pane, 1);
         // Each round joins the current line with the next and moves down one: 1 with 2, then 3
         // with 4, up to 8399 with 8400.
         for (int join = 0; join < s_joins; ++join) {
             historyKey(pane, Qt::Key_End);
             historyKey(pane, Qt::Key_Delete);
             historyKey(pane, Qt::Key_Down);
         }
         ASSERT_EQ(pane.blockCount(), s_joins + 11);
         historyKey(pane, Qt::Key_Z, Qt::ControlModifier, s_joins);
     },
     manyLines(true)},
    {"lines of three endings cut and pasted", s_threeEndings, &cutAndPasteLines, s_threeLinesMoved},
    {"the cut and paste undone and redone", s_threeEndings,
     [](QPlainTextEdit& pane) {
         cutAndPasteLines(pane);
         // The first undo takes back the paste and the second the cut; the redos repeat them in
         // the original order, and the pasted lines must again bring LF, LF and CR.
         undoKey(pane);
         undoKey(pane);
         redoKey(pane);
         redoKey(pane);
     },
     s_threeLinesMoved},
    {"the cut and paste undone", s_threeEndings,
     [](QPlainTextEdit& pane) {
         cutAndPasteLines(pane);
         undoKey(pane);
         undoKey(pane);
     },
     s_threeEndingsWithX},
    {"lines dragged and dropped between lines of another ending", s_threeEndings,
     [](QPlainTextEdit& pane) {
         typeX(pane);
         caretTo(pane, 4);
         // Selects n4 and r5 as whole lines. Dropped before c1, they keep LF and CR although the
         // lines around them end with CR LF.
         historyKey(pane, Qt::Key_Down, Qt::ShiftModifier, 2);
         dropSelectionAt(pane, 1);
     },
     "Xc0\r\nn4\nr5\rc1\r\nc2\r\nn3\nn4\nr5\rr6\rn7\nc8\r\nn9\n"},
    {"a line split by Enter", s_threeEndings,
     [](QPlainTextEdit& pane) {
         typeX(pane);
         caretTo(pane, 5, 1);
         // Splitting r5 makes a new break, which takes the CR of the split line; both halves end
         // with CR.
         historyKey(pane, Qt::Key_Return);
     },
     "Xc0\r\nc1\r\nc2\r\nn3\nn4\nr\r5\rr6\rn7\nc8\r\nn9\n"},
    {"a line split by Shift+Enter", s_threeEndings,
     [](QPlainTextEdit& pane) {
         caretTo(pane, 5, 1);
         // In a Qt text edit this key would by default put a line separator inside the block. The
         // file must still get a real line end, the same CR as for plain Enter.
         historyKey(pane, Qt::Key_Return, Qt::ShiftModifier);
     },
     "c0\r\nc1\r\nc2\r\nn3\nn4\nr\r5\rr6\rn7\nc8\r\nn9\n"},
    {"lines pasted from elsewhere", s_threeEndings,
     [](QPlainTextEdit& pane) {
         // Text set from outside the pane does not keep its endings: its CR LF and its LF both
         // become the CR of line r5, where it lands. Lines the pane copied itself keep theirs, as
         // the cut and paste cases show.
         QApplication::clipboard()->setText(QStringLiteral("p\r\nq\nr"));
         typeX(pane);
         caretTo(pane, 5, 1);
         historyKey(pane, Qt::Key_V, Qt::ControlModifier);
     },
     "Xc0\r\nc1\r\nc2\r\nn3\nn4\nrp\rq\rr5\rr6\rn7\nc8\r\nn9\n"},
    {"Replace All joining lines of three endings", s_threeEndings,
     [](QPlainTextEdit& pane) {
         typeX(pane);
         Ui::TextFindTarget* target = Ui::TextFindTarget::attach(pane);
         // The pattern meets every break as a line feed, whatever the file has. It matches after
         // 2, 3 and 4, and the line joined from c2, n3, n4 and r5 ends with the CR of r5.
         EXPECT_EQ(target->replaceAll(QStringLiteral("([234])\\n"), QStringLiteral("$1-"), true,
                                      false, true),
                   3);
     },
     "Xc0\r\nc1\r\nc2-n3-n4-r5\rr6\rn7\nc8\r\nn9\n"},
    {"Replace All undone", s_threeEndings,
     [](QPlainTextEdit& pane) {
         typeX(pane);
         Ui::TextFindTarget* target = Ui::TextFindTarget::attach(pane);
         EXPECT_EQ(target->replaceAll(QStringLiteral("([234])\\n"), QStringLiteral("$1-"), true,
                                      false, true),
                   3);
         undoKey(pane);
     },
     s_threeEndingsWithX},
    // A line split over a selection: the head of the first line keeps its ending, the tail
    // of the last keeps its own.
    {"Enter typed over a selection across endings", s_threeEndings,
     [](QPlainTextEdit& pane) {
         typeX(pane);
         caretTo(pane, 2, 1);
         historyKey(pane, Qt::Key_Down, Qt::ShiftModifier);
         historyKey(pane, Qt::Key_Return);
     },
     "Xc0\r\nc1\r\nc\r\n3\nn4\nr5\rr6\rn7\nc8\r\nn9\n"},
    {"Replace All of matches across line breaks by lines", s_threeEndings,
     [](QPlainTextEdit& pane) {
         typeX(pane);
         Ui::TextFindTarget* target = Ui::TextFindTarget::attach(pane);
         // Every match puts back exactly what it found, so the text stays the same and only the
         // endings could suffer. Each match takes the digit, the break and the next letter, which
         // leaves the following digit free for the next match: eight in all, from 1 to 8.
         EXPECT_EQ(target->replaceAll(QStringLiteral("([1-8])\\n(.)"), QStringLiteral("$1\n$2"),
                                      true, false, true),
                   8);
     },
     s_threeEndingsWithX},
    {"everything copied, typed over and pasted back", s_threeEndings,
     [](QPlainTextEdit& pane) {
         typeX(pane);
         historyKey(pane, Qt::Key_A, Qt::ControlModifier);
         historyKey(pane, Qt::Key_C, Qt::ControlModifier);
         QTest::keyClicks(&pane, QStringLiteral("word"));
         historyKey(pane, Qt::Key_A, Qt::ControlModifier);
         // The history is not involved here: the endings have to travel with the copied text and
         // replace the single line "word".
         historyKey(pane, Qt::Key_V, Qt::ControlModifier);
     },
     s_threeEndingsWithX},
    {"copied lines without their last break pasted at the end", s_threeEndings,
     [](QPlainTextEdit& pane) {
         caretTo(pane, 3);
         historyKey(pane, Qt::Key_Down, Qt::ShiftModifier, 2);
         // One character past the start of r5, so the copy is "n3\nn4\nr" and ends without a
         // break. Pasted on the empty last line, it must not gain a final ending.
         historyKey(pane, Qt::Key_Right, Qt::ShiftModifier);
         historyKey(pane, Qt::Key_C, Qt::ControlModifier);
         historyKey(pane, Qt::Key_End, Qt::ControlModifier);
         historyKey(pane, Qt::Key_V, Qt::ControlModifier);
     },
     s_threeEndings + "n3\nn4\nr"},
    {"UTF-16 typed over and undone", utf16WithMark(QString::fromLatin1(s_threeEndings)),
     [](QPlainTextEdit& pane) {
         typeOverSelection(pane);
         undoKey(pane);
     },
     utf16WithMark(QString::fromLatin1(s_threeEndingsWithX))},
    // The searched text has a no-break space as a space; the text between the matches goes
    // back as the file has it.
    {"Replace All keeping a no-break space between the matches", "c0\r\nn\xc2\xa0m\rc2\r\n",
     [](QPlainTextEdit& pane) {
         Ui::TextFindTarget* target = Ui::TextFindTarget::attach(pane);
         // Only the 0 and the 2 match, so the no-break space lies between the matches and must
         // return as c2 a0, not as an ordinary space.
         EXPECT_EQ(
             target->replaceAll(QStringLiteral("[02]"), QStringLiteral("-"), true, false, true), 2);
     },
     "c-\r\nn\xc2\xa0m\rc-\r\n"},
};

INSTANTIATE_TEST_SUITE_P(SingleText, LineEndingEditTest, ::testing::ValuesIn(s_endingCases),
                         [](const ::testing::TestParamInfo<EndingCase>& param) {
                             QString name = QString::fromLatin1(param.param.name);
                             name.replace(QRegularExpression(QStringLiteral("[^A-Za-z0-9]")),
                                          QString());
                             return name.toStdString();
                         });

TEST_F(TextPanelsTest, AJoinSavedThenUndoneIsSavedWithTheEndingsItHad)
{
    const Core::FileItem item = write(QStringLiteral("m.py"), s_threeEndings);
    auto panel = open<SingleTextPanel>({item});
    ASSERT_NE(panel->textPanel(), nullptr);
    QPlainTextEdit& pane = *panel->textPanel()->viewer();
    pane.setFocus();
    typeX(pane);
    caretTo(pane, 4);
    historyKey(pane, Qt::Key_End);
    // Joins n4 and r5 and so drops the LF of n4. The save that follows writes the file without it,
    // and from then on only the history knows that ending.
    historyKey(pane, Qt::Key_Delete);
    panel->saveAction()->trigger();
    EXPECT_EQ(read(item), "Xc0\r\nc1\r\nc2\r\nn3\nn4r5\rr6\rn7\nc8\r\nn9\n");
    undoKey(pane);
    // The join was saved, so undoing it moves the text away from the file and has to mark the
    // input dirty again.
    ASSERT_TRUE(panel->input()->isDirty());
    panel->saveAction()->trigger();
    EXPECT_EQ(read(item), s_threeEndingsWithX);
    // The second undo removes the X, typed before either save, so the third save must reproduce
    // the original bytes.
    undoKey(pane);
    panel->saveAction()->trigger();
    EXPECT_EQ(read(item), s_threeEndings);
    panel.reset();
    m_host.window.hide();
}

TEST_F(TextPanelsTest, MixedLineEndingsAreNamedInTheInformationBar)
{
    const Core::FileItem item = write(QStringLiteral("mixed.txt"), "a\r\nb\nc\r\n");
    auto panel = open<SingleTextPanel>({item});
    ASSERT_NE(panel->textPanel(), nullptr);
    QApplication::processEvents();
    // The fourth value of the bar is the one that names the line endings. value() gives an empty
    // text if the bar has fewer, so that shows as a failed expectation.
    EXPECT_TRUE(panel->textPanel()->infoBar()->values().value(3).contains(
        TextView::FileInfoBar::MIXED_LINE_ENDINGS))
        << panel->textPanel()->infoBar()->values().join(u'|').toStdString();
    panel.reset();
}

TEST_F(TextPanelsTest, YourVersionOfATextNotLoadedYetIsAClearFailure)
{
    const Core::FileItem left = write(QStringLiteral("left.c"), "int a;\n");
    const Core::FileItem right = write(QStringLiteral("right.c"), "int b;\n");
    // The panels start loading when made; the event loop never hands them the result here.
    SingleTextPanel single(m_host, {left}, choice());
    TextComparisonPanel pair(m_host, {left, right}, choice());
    // Covers the one side of the single panel and both sides of the pair, each through the common
    // base class.
    const QList<std::pair<Compare::ContentComparisonPanel*, int>> cases {
        {&single, 0}, {&pair, 0}, {&pair, 1}};
    for (const auto& [panel, index] : cases) {
        SCOPED_TRACE(index);
        try {
            panel->writeSnapshot(index);
            // Reached only if writeSnapshot returned: without loaded content it has to throw
            // instead of writing something out.
            ADD_FAILURE() << "a snapshot without content";
        } catch (const Core::CoreFailure& failure) {
            const QString text = QString::fromUtf8(failure.what());
            // The message must name the input that was asked for, so for the pair, index 1 has to
            // give the path of right.c.
            EXPECT_TRUE(text.contains(panel->inputs()[index].path().text())) << failure.what();
            EXPECT_TRUE(text.contains(QStringLiteral("not loaded"))) << failure.what();
        }
    }
}

} // namespace
