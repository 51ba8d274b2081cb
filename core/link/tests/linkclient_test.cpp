/*
 * Runs the link client against a real server in the same process, with doubles for the application
 * and the menu provider. The fixture starts the server and waits for it; a helper then runs a
 * whole conversation on a second thread while the test thread serves the commands. Other tests
 * drive the client step by step, or point it at a port where nobody answers. They check the
 * client's final state, its failure message, the lines it copied and the menu tree it offers after
 * a failure.
 */
#include "linkdoubles.h"

#include <core/link/linkclient.h>
#include <core/link/protocol/linesocket.h>
#include <core/link/protocol/menuvocabulary.h>
#include <core/services/failures/failures.h>

#include <gtest/gtest.h>

namespace Kelvane::Link {
namespace {

using Testing::pumpUntilReady;

class LinkClientTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_server = std::make_unique<LinkServer>(
            m_log, m_log, m_folder.filePath(QStringLiteral(".lock")), &m_application);
        m_server->addProvider(m_provider);
        m_server->startService();
        // The tests ask the server for its port right away, so they must not begin before it is
        // up.
        m_server->waitUntilUp();
    }

    /// Runs a whole conversation while this thread serves the commands.
    std::unique_ptr<LinkClient> converse(LineOutput& sink, const QStringList& files,
                                         const QString& selection)
    {
        auto client = LinkClient::create(sink, true, m_server->port());
        client->setVerbose(false);
        // The lambda borrows this function's variables. That holds because the function does not
        // return before the future is ready.
        std::future<void> done = std::async(std::launch::async, [&] {
            client->start();
            // Without a server the steps below make no sense, and submitSelection() would throw.
            if (!client->serverFound())
                return;
            client->setFiles(files);
            client->submitSelection(selection);
            client->awaitFinished();
        });
        // Waiting on the future alone would leave the commands unserved, and the conversation
        // could not finish.
        pumpUntilReady(done);
        return client;
    }

    QTemporaryDir m_folder;
    CapturedLines m_log;
    Testing::ApplicationDouble m_application;
    Testing::ProviderDouble m_provider;
    // Declared last and so destroyed first, while the log, the application and the provider it was
    // given still exist.
    std::unique_ptr<LinkServer> m_server;
};

TEST_F(LinkClientTest, ACommandWithConfirmationCopiesItsOutputAndSucceeds)
{
    // Separate from the server's log, so that it holds only what the client wrote.
    CapturedLines sink;
    const auto client
        = converse(sink, {QStringLiteral("/tmp/\u4e2d x")}, QStringLiteral("Just Query"));
    EXPECT_TRUE(client->succeeded()) << client->failureMessage().toStdString();
    EXPECT_EQ(client->state(), LinkState::FOUND);
    // The entry for the file shows its name without the folder, and an entry that cannot be chosen
    // is listed with "(disabled)" in front.
    EXPECT_EQ(sink.lines(),
              (QStringList {QStringLiteral("Commands and menu entries for the given files:"),
                            QStringLiteral("\tOpen"), QStringLiteral("\tAdd to Tallylist"),
                            QStringLiteral("\tJust Start"), QStringLiteral("\tJust Query"),
                            QStringLiteral("\tKelvane...,\u4e2d x"),
                            QStringLiteral("\t(disabled) Kelvane...,Locked")}));
}

TEST_F(LinkClientTest, ARefusedCommandFailsWithTheRejectionAndTheErrorTree)
{
    CapturedLines sink;
    const auto client = converse(sink, {QStringLiteral("/tmp/a")}, QStringLiteral("NoSuchCommand"));
    EXPECT_FALSE(client->succeeded());
    EXPECT_EQ(client->failureMessage(), QStringLiteral("The server rejected the command"));
    EXPECT_EQ(client->state(), LinkState::NOT_FOUND);
    // After a failure waitForMenus() still returns a tree to show: the reason as a disabled entry
    // below the problem node, then an entry to start the program.
    const std::shared_ptr<const MenuModel> tree = client->waitForMenus();
    EXPECT_EQ(tree->toLines(),
              (std::vector<std::u16string> {u"Kelvane...,Nu1l$#@,enabled",
                                            u"*Problem finding Kelvane,images\\Stop.bmp,enabled",
                                            u"**The server rejected the command,Nu1l$#@,disabled",
                                            u"*Start Kelvane,Nu1l$#@,enabled"}));
    EXPECT_TRUE(sink.lines().isEmpty());
}

TEST_F(LinkClientTest, APathHoldingALineFeedIsNeverSentAsTwoLines)
{
    // Sent as it is, the part after the line feed would be read as the selection.
    CapturedLines sink;
    const auto client = converse(sink, {QStringLiteral("/tmp/a\nAdd to Tallylist")},
                                 QStringLiteral("Just Query"));
    EXPECT_FALSE(client->succeeded());
    // Neither the text after the line feed nor the real selection may reach the application.
    EXPECT_TRUE(m_application.calls().isEmpty()) << m_application.calls().join(u' ').toStdString();
    EXPECT_TRUE(sink.lines().isEmpty());
}

TEST_F(LinkClientTest, TheMenusArriveBeforeTheSelectionIsChosen)
{
    auto client = LinkClient::create(m_log, false, m_server->port());
    client->setVerbose(false);
    // Driven from the test thread without converse(), so that the menus can be looked at between
    // setFiles() and submitSelection().
    client->start();
    ASSERT_TRUE(client->serverFound());
    client->setFiles({QStringLiteral("/tmp/a")});
    const std::shared_ptr<const MenuModel> menus = client->waitForMenus();
    ASSERT_EQ(menus->children().size(), 2u);
    EXPECT_EQ(menus->children().front()->path(), u"Kelvane...,a");
    // A menu entry is chosen by its path, the same text that path() returned above.
    client->submitSelection(QStringLiteral("Kelvane...,a"));
    client->awaitFinished();
    EXPECT_TRUE(client->succeeded());
}

TEST_F(LinkClientTest, NoServerMeansNotFoundAndASilentListenerIsToldApart)
{
    struct Case
    {
        const char* name;
        bool listenSilently;
    };
    for (const Case c :
         {Case {"a stale port", false}, Case {"a listener that never answers", true}}) {
        SCOPED_TRACE(c.name);
        // Nobody calls accept(), yet the system completes the connection for a listening socket.
        // The client therefore connects and then waits for an answer that does not come.
        auto listener = std::make_unique<LineListener>(1);
        const int port = listener->port();
        // Destroying the listener closes the port, so in this case the connection itself fails.
        if (!c.listenSilently)
            listener.reset();
        CapturedLines sink;
        auto client = LinkClient::create(sink, true, port);
        client->setVerbose(false);
        client->start();
        EXPECT_FALSE(client->serverFound());
        EXPECT_EQ(client->state(), LinkState::NOT_FOUND);
        EXPECT_EQ(client->listenerSilent(), c.listenSilently);
        EXPECT_FALSE(client->failureMessage().isEmpty());
        // Only the silent listener may be reported as not answering; a stale port needs a
        // different message.
        EXPECT_EQ(client->failureMessage().contains(QStringLiteral("did not answer within")),
                  c.listenSilently)
            << client->failureMessage().toStdString();
    }
}

TEST_F(LinkClientTest, ASelectionBeforeTheServerIsFoundIsRefused)
{
    CapturedLines sink;
    // The server is running, but without start() the client has not looked for it, so the
    // selection must be refused.
    auto client = LinkClient::create(sink, true, m_server->port());
    EXPECT_THROW(client->submitSelection(QStringLiteral("Abort")), Core::IllegalArgument);
    auto failed = LinkClient::failed(QStringLiteral("no, port"));
    EXPECT_EQ(failed->state(), LinkState::NOT_FOUND);
    // The reason becomes a node's text, which cannot contain a comma, so "no, port" is shown as
    // "no; port".
    EXPECT_EQ(failed->waitForMenus()->children().front()->children().front()->text(), u"no; port");
}

} // namespace
} // namespace Kelvane::Link
