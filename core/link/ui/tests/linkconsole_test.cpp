#include <core/link/ui/linkconsoleaction.h>
#include <core/link/ui/linkconsoledialog.h>

#include <core/link/protocol/menuvocabulary.h>
#include <core/link/tests/linkdoubles.h>
#include <core/link/tests/rawclient.h>
#include <core/ui/kit/instancemessagepanel.h>

#include <tests/support/qtprinters.h>

#include <gtest/gtest.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QPlainTextEdit>
#include <QTest>

namespace Kelvane::LinkUi {
namespace {

using namespace Qt::StringLiterals;
using Link::MenuVocabulary;

class LinkConsoleTest : public testing::Test
{
protected:
    void SetUp() override
    {
        m_server = m_action.createServer(m_folder.filePath(u".lock"_s), &m_application);
        m_server->startService();
        m_server->waitUntilUp();
    }
    void TearDown() override
    {
        m_server->stopServer();
        m_server.reset();
    }

    /// A "Just Query" conversation for one path, served while this thread pumps events.
    std::vector<std::u16string> query(const std::u16string& path = u"/tmp/a.txt")
    {
        const int port = m_server->port();
        const std::vector<std::u16string> lines {
            std::u16string(MenuVocabulary::GREETING),
            std::u16string(MenuVocabulary::VERSION),
            std::u16string(MenuVocabulary::CONFIRMATION_REQUIRED),
            u"1",
            path,
            u"Just Query"};
        std::future<std::string> bytes = std::async(
            std::launch::async, [=] { return Link::Testing::rawConversation(port, lines); });
        return Link::Testing::decodeServerLines(Link::Testing::pumpUntilReady(bytes));
    }

    QString consoleText() const
    {
        LinkConsoleDialog* dialog = m_action.dialog();
        return dialog && dialog->panel() ? dialog->panel()->textControl()->toPlainText()
                                         : QString();
    }
    bool waitForConsole(const QString& part) const
    {
        QElapsedTimer clock;
        clock.start();
        while (!consoleText().contains(part) && clock.elapsed() < 5000)
            QTest::qWait(5);
        return consoleText().contains(part);
    }

    QTemporaryDir m_folder;
    Link::Testing::ApplicationDouble m_application;
    LinkConsoleAction m_action;
    std::unique_ptr<Link::LinkServer> m_server;
};

TEST_F(LinkConsoleTest, RunningTheActionTwiceOpensOneWindow)
{
    m_action.trigger();
    LinkConsoleDialog* first = m_action.dialog();
    ASSERT_NE(first, nullptr);
    EXPECT_TRUE(first->isVisible());
    EXPECT_EQ(first->windowTitle(), LinkConsoleDialog::TITLE);
    EXPECT_EQ(first->size(), QSize(600, 400));
    m_action.trigger();
    EXPECT_EQ(m_action.dialog(), first);
    int windows = 0;
    for (QWidget* window : QApplication::topLevelWidgets())
        windows += qobject_cast<LinkConsoleDialog*>(window) && window->isVisible() ? 1 : 0;
    EXPECT_EQ(windows, 1);
}

TEST_F(LinkConsoleTest, AConversationShowsBothDirectionsOnlyWhileTheWindowIsOpen)
{
    m_action.writeLine(u"logged before the window"_s);
    ASSERT_FALSE(query().empty());

    m_action.run();
    const std::vector<std::u16string> answer = query();
    ASSERT_FALSE(answer.empty());
    EXPECT_TRUE(
        waitForConsole(LinkConsoleAction::SERVER_LABEL
                       + QString::fromUtf16(MenuVocabulary::COMMAND_HANDLED.data(),
                                            qsizetype(MenuVocabulary::COMMAND_HANDLED.size()))))
        << consoleText().toStdString();
    const QString text = consoleText();
    EXPECT_TRUE(text.contains(LinkConsoleAction::CLIENT_LABEL + u"/tmp/a.txt"_s));
    EXPECT_TRUE(text.contains(LinkConsoleAction::CLIENT_LABEL + u"Just Query"_s));
    EXPECT_TRUE(text.contains(LinkConsoleAction::SERVER_LABEL + u"\tJust Query"_s));
    EXPECT_FALSE(text.contains(u"logged before the window"_s));

    m_action.dialog()->close();
    EXPECT_EQ(m_action.dialog(), nullptr);
    QTest::qWait(10);
    // The conversations go on; their lines are dropped.
    EXPECT_EQ(query(), answer);
    m_action.writeLine(u"logged after the window"_s);
    m_action.run();
    m_action.writeLine(u"logged again"_s);
    EXPECT_TRUE(waitForConsole(u"logged again"_s));
    EXPECT_FALSE(consoleText().contains(u"logged after the window"_s));
}

TEST_F(LinkConsoleTest, ControlCharactersOfAClientAreShownEscaped)
{
    m_action.run();
    ASSERT_FALSE(query(u"/tmp/\x1b]0;owned\x07\x1b[2J\u009b31m.txt").empty());
    const QString shown = u"/tmp/\\x1b]0;owned\\x07\\x1b[2J\\x9b31m.txt"_s;
    EXPECT_TRUE(waitForConsole(LinkConsoleAction::CLIENT_LABEL + shown))
        << consoleText().toStdString();
    EXPECT_TRUE(waitForConsole(LinkConsoleAction::SERVER_LABEL + u"Command handled."_s))
        << consoleText().toStdString();
    for (const QChar character : consoleText()) {
        const char16_t unit = character.unicode();
        EXPECT_FALSE((unit < 0x20 && unit != u'\t' && unit != u'\n')
                     || (unit >= 0x7F && unit <= 0x9F))
            << "U+" << std::hex << int(unit);
    }
}

} // namespace
} // namespace Kelvane::LinkUi
