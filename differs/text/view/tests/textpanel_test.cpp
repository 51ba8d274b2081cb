// The single-file pane over a document made on a loading thread, as the text bundle makes it:
// laid out on the UI thread only, highlighted, and reporting to its text only the user's own
// edits.

#include <differs/text/view/diffsourceviewer.h>
#include <differs/text/view/languages/language.h>
#include <differs/text/view/languages/languagehighlighter.h>
#include <differs/text/view/languages/languageregistry.h>
#include <differs/text/view/textpanel.h>

#include <differs/text/singleinputdocument.h>
#include <differs/text/textinput.h>

#include <QCoreApplication>
#include <QPlainTextEdit>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextLayout>
#include <QThread>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <memory>

// Helpers get a namespace of their own: test files are compiled several to a unit.
namespace Kelvane::TextView::TextPanelTests {
namespace {

TEST(TextPanelLoading, AHighlightedTextMadeOnALoadingThreadReportsOnlyTheUsersEdit)
{
    QTemporaryDir userLanguages;
    LanguageRegistry registry(userLanguages.path());
    const std::shared_ptr<const Language> language = registry.getLanguage(QStringLiteral("C"));
    ASSERT_NE(language, nullptr);
    auto input = std::make_shared<Text::TextInput>(QStringLiteral("int a;\nint b;\nint c;"));
    QThread* loader = QThread::create([&] {
        DiffSourceViewer::prepareMirror(input->document(), language,
                                        QCoreApplication::instance()->thread());
    });
    loader->start();
    loader->wait();
    delete loader;

    QWidget window;
    auto* layout = new QVBoxLayout(&window);
    auto* panel = new TextPanel(&window, false);
    layout->addWidget(panel);
    panel->setInput(false, language, input);
    window.resize(400, 300);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    QPlainTextEdit& pane = *panel->viewer();
    ASSERT_NE(LanguageHighlighter::of(*pane.document()), nullptr);
    EXPECT_FALSE(pane.document()->firstBlock().layout()->formats().isEmpty())
        << "the loading thread highlighted the text";

    // The formats given off the UI thread are no edit: the first key is reported alone.
    QSignalSpy changes(pane.document(), &QTextDocument::contentsChange);
    QTextCursor caret = pane.textCursor();
    caret.setPosition(7);
    pane.setTextCursor(caret);
    pane.setFocus();
    QTest::keyClicks(&pane, QStringLiteral("x"));
    ASSERT_FALSE(changes.isEmpty());
    const QList<QVariant> first = changes.front();
    EXPECT_EQ(QStringLiteral("%1 %2 %3")
                  .arg(first.value(0).toInt())
                  .arg(first.value(1).toInt())
                  .arg(first.value(2).toInt())
                  .toStdString(),
              "7 0 1")
        << "position, characters removed, characters added";
    EXPECT_EQ(input->document().text(), QStringLiteral("int a;\nxint b;\nint c;"));
}

} // namespace
} // namespace Kelvane::TextView::TextPanelTests
