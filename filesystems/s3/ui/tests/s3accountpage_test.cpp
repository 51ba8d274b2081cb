/*
 * Drives the S3 settings' page as a user would, against a local test server and a file system
 * registered for each test. A click starts the check on a thread of its own, the secret source
 * answers there, and the outcome comes back as a posted event, so the tests have to run the event
 * loop to see it. Secret sources that block or leave a mark let a test stop a check midway or
 * watch its thread end. The server is shared by the suite; the store, the file system and the page
 * are new for each test.
 */
#include "s3testserver.h"
#include "secretsourcedouble.h"

#include <filesystems/s3/s3client.h>
#include <filesystems/s3/s3filesystemtype.h>
#include <filesystems/s3/s3secretsource.h>
#include <filesystems/s3/s3settings.h>
#include <filesystems/s3/storesecretsource.h>
#include <filesystems/s3/ui/s3accountpanel.h>
#include <filesystems/s3/ui/s3accountssettingeditor.h>

#include <core/services/failures/failures.h>
#include <core/services/tasks/threads.h>
#include <core/services/vfs/filesystemdescriptor.h>
#include <core/settings/editors/settingsform.h>
#include <core/settings/securestore/securestore.h>
#include <core/settings/securestoreui/credentialspanel.h>
#include <core/settings/securestoreui/secretdialogs.h>
#include <core/settings/securestoreui/securestoreui.h>
#include <core/settings/settings/settingsaccessor.h>
#include <core/settings/settings/settingseditors.h>
#include <core/tree/ui/pathinputfield.h>

#include <gtest/gtest.h>

#include <QApplication>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QJsonArray>
#include <QLabel>
#include <QLineEdit>
#include <QLoggingCategory>
#include <QPointer>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <QTimer>
#include <QVariant>

#include <atomic>
#include <chrono>
#include <future>
#include <memory>
#include <thread>

namespace Kelvane::S3 {
namespace {

using Testing::S3TestServer;
using Testing::SecretSourceDouble;

// Runs the event loop on the test's own thread until the predicate holds, as outcomes are posted
// to that thread and would never arrive during a plain sleep. The predicate is tried first, so a
// condition that already holds returns at once; after the time limit the result is false.
template<class Predicate>
bool waitUntil(Predicate predicate, int milliseconds = 20000)
{
    QDeadlineTimer deadline(milliseconds);
    while (!predicate()) {
        if (deadline.hasExpired())
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        // A short pause, so that an empty event queue does not turn the wait into a busy loop.
        QThread::msleep(5);
    }
    return true;
}

// Uses up the whole time whatever happens. It is for outcomes that leave no sign to wait for, such
// as one that arrives after its panel has gone.
void processEventsFor(int milliseconds)
{
    QDeadlineTimer deadline(milliseconds);
    while (!deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
}

/// The store's secrets, answered only once the test lets the question through: a check
/// is then mid-way for as long as the test wants.
class HeldSecrets : public SecretSourceDouble
{
public:
    QString getSecretOrAsk(const QString& key, const QString& prompt) override
    {
        // Signals before it blocks, so waitUntilAsked returns while the check is certain to be
        // unfinished.
        m_asked.set_value();
        m_release.get_future().wait();
        // Counted by the base class here, so asked() stays 0 while the question is held.
        return SecretSourceDouble::getSecretOrAsk(key, prompt);
    }
    // Blocks without running events. That works because the check gets as far as its question
    // without the UI thread.
    void waitUntilAsked() { m_asked.get_future().wait(); }
    void release() { m_release.set_value(); }

private:
    // A promise can be set and waited for once, so an object of this class serves a single
    // question. The name hides the base class's private counter, which is a separate member.
    std::promise<void> m_asked;
    std::promise<void> m_release;
};

// Set by the end of the thread that asked for a secret, a little late, so that a thread left
// to end on its own has not ended yet when the test looks.
struct AskingThreadEnd
{
    // Runs when the thread ends, as the object is thread_local. A thread that was never marked has
    // no flag and leaves without the delay.
    ~AskingThreadEnd()
    {
        if (!ended)
            return;
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        ended->store(true);
    }
    // Shared with the source that marked the thread, so the flag is still there however late the
    // thread ends.
    std::shared_ptr<std::atomic<bool>> ended;
};
// One object per thread: marking it on the asking thread ties the flag to the end of that thread
// and no other.
thread_local AskingThreadEnd t_askingThreadEnd;

/// The store's secrets, marking the thread that asks for one.
class MarkingSecrets : public SecretSourceDouble
{
public:
    QString getSecretOrAsk(const QString& key, const QString& prompt) override
    {
        // Runs on the thread of the check, so it is that thread's object that gets the flag.
        t_askingThreadEnd.ended = ended;
        return SecretSourceDouble::getSecretOrAsk(key, prompt);
    }
    const std::shared_ptr<std::atomic<bool>> ended = std::make_shared<std::atomic<bool>>(false);
};

class S3AccountPageTest : public ::testing::Test
{
protected:
    // Runs once for the suite. A server that does not start is noted as a text, and SetUp then
    // fails each test with it.
    static void SetUpTestSuite()
    {
        // What the bundle does when it is loaded.
        S3AccountsSettingEditor::registerEditors();
        try {
            s_server = std::make_unique<S3TestServer>(QJsonObject {
                {QStringLiteral("buckets"),
                 QJsonArray {QJsonObject {{QStringLiteral("name"), QStringLiteral("bucket")},
                                          {QStringLiteral("objects"), QJsonObject()}}}}});
        } catch (const std::exception& failure) {
            s_startFailure = failure.what();
        }
    }
    static void TearDownTestSuite() { s_server.reset(); }

    // Sets up two separate places for secrets. The store is the one the page shows and needs in
    // order to open; the double is the one the file system asks. A secret put into m_store
    // therefore does not reach a check until a test installs a StoreSecretSource.
    void SetUp() override
    {
        ASSERT_TRUE(s_server) << s_startFailure;
        m_store = std::make_shared<Settings::SecureStore>(
            m_folder.filePath(Settings::SecureStore::FILE_NAME));
        ASSERT_TRUE(m_store->setPassword(QStringLiteral("pässword")));
        Settings::SecureStore::setInstance(m_store);
        m_type = std::make_shared<S3FileSystemType>();
        useSecrets(std::make_shared<SecretSourceDouble>());
        Settings::SettingsAccessor& table = m_type->s3Settings().table();
        table.putValue(S3Settings::ACCESS_KEY_ID_KEY, S3TestServer::keyId());
        table.putValue(S3Settings::ENDPOINT_KEY, s_server->endpoint());
        // The panel finds the file system through the registered descriptors, so without this a
        // check would end with NO_FILE_SYSTEM.
        Core::FileSystemDescriptor::replaceAll({std::make_shared<const Core::FileSystemDescriptor>(
            m_type->name(), m_type->id(), QString(), m_type)});
        // The server outlives the single test, so requests of an earlier one would still be
        // counted.
        s_server->clearRequests();
    }
    void TearDown() override
    {
        // The page goes first, while the settings and the store it works on still exist. A test
        // may have deleted it already: the QPointer is then null and the delete does nothing.
        delete m_page.data();
        Core::FileSystemDescriptor::replaceAll({}, true);
        Settings::SecureStore::setInstance(nullptr);
    }

    void useSecrets(std::shared_ptr<SecretSourceDouble> secrets)
    {
        // Stored before the type gets the source, so this put finds no listener of it.
        secrets->put(S3SecretSource::storeKey(S3TestServer::keyId()), S3TestServer::secret());
        m_type->setSecretSource(secrets);
        m_secrets = std::move(secrets);
    }

    /// The S3 settings' page, as the preference dialog builds it.
    S3AccountsSettingEditor& openPage()
    {
        // Has no parent, so TearDown deletes it, or the test itself. The returned editor belongs
        // to the page's form and is valid only as long as the page.
        m_page = new QWidget;
        m_page->resize(500, 300);
        EXPECT_TRUE(
            Settings::SettingsEditors::createEditorsOf(m_type->settings(), m_page, QVariant()));
        auto* form = m_page->findChild<SettingsUi::SettingsForm*>();
        m_page->show();
        return *dynamic_cast<S3AccountsSettingEditor*>(form->editors().at(0));
    }

    // The button is enabled again by showOutcome alone, so this tells that the outcome is on the
    // page. A click disables the button before it returns, so a wait begun right after a click
    // can't mistake the state before it for the end.
    static bool idle(S3AccountPanel& panel) { return panel.checkButton()->isEnabled(); }

    static std::unique_ptr<S3TestServer> s_server;
    static std::string s_startFailure;
    // Declared before the store, so it is destroyed after it: the store's file lies in this
    // folder.
    QTemporaryDir m_folder;
    std::shared_ptr<Settings::SecureStore> m_store;
    std::shared_ptr<S3FileSystemType> m_type;
    std::shared_ptr<SecretSourceDouble> m_secrets;
    QPointer<QWidget> m_page;
};

std::unique_ptr<S3TestServer> S3AccountPageTest::s_server;
std::string S3AccountPageTest::s_startFailure;

TEST_F(S3AccountPageTest, TheButtonIsDisabledWhileTheCheckRuns)
{
    auto held = std::make_shared<HeldSecrets>();
    useSecrets(held);
    S3AccountPanel& panel = *openPage().accountPanel();
    EXPECT_EQ(panel.statusField()->text(), S3AccountPanel::INITIAL_STATUS);
    // Readable, not greyed: a label the user can select but not edit.
    EXPECT_TRUE(panel.statusField()->isEnabled());
    EXPECT_TRUE(panel.statusField()->wordWrap());

    panel.checkButton()->click();
    held->waitUntilAsked();
    // Would deliver an outcome posted too early, which would enable the button and fail the checks
    // below.
    QCoreApplication::processEvents();
    EXPECT_FALSE(panel.checkButton()->isEnabled());
    EXPECT_EQ(panel.statusField()->text(), S3AccountPanel::RUNNING_STATUS);

    held->release();
    ASSERT_TRUE(waitUntil([&] { return idle(panel); }));
    EXPECT_EQ(panel.statusField()->text(), S3AccountPanel::SUCCESS_STATUS);
    EXPECT_FALSE(s_server->requests().isEmpty());
}

TEST_F(S3AccountPageTest, TheApplicationsEndWaitsForACheckUnderWay)
{
    auto held = std::make_shared<HeldSecrets>();
    useSecrets(held);
    S3AccountPanel& panel = *openPage().accountPanel();
    panel.checkButton()->click();
    held->waitUntilAsked();
    // The check is held at its question, so its thread still counts as running and the 50 ms run
    // out.
    EXPECT_FALSE(Core::finishThreads(std::chrono::milliseconds(50))) << "the check still runs";
    held->release();
    // Succeeds although no events run here: the thread posts its outcome and ends without waiting
    // for this thread. The outcome stays queued until waitUntil delivers it.
    EXPECT_TRUE(Core::finishThreads(std::chrono::seconds(10)));
    ASSERT_TRUE(waitUntil([&] { return idle(panel); }));
    EXPECT_EQ(panel.statusField()->text(), S3AccountPanel::SUCCESS_STATUS);
}

TEST_F(S3AccountPageTest, TheCheckLeavesNoThreadOnceItsOutcomeIsShown)
{
    auto marking = std::make_shared<MarkingSecrets>();
    useSecrets(marking);
    S3AccountPanel& panel = *openPage().accountPanel();
    panel.checkButton()->click();
    ASSERT_TRUE(waitUntil([&] { return idle(panel); }));
    EXPECT_EQ(panel.statusField()->text(), S3AccountPanel::SUCCESS_STATUS);
    // The check deletes itself with deleteLater, and the processEvents calls in waitUntil do not
    // carry that out. Sending the event here destroys the check, which joins its thread.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // The flag is set 100 ms after the thread begins to end, so a thread that was let go instead
    // of joined would still show false here.
    EXPECT_TRUE(marking->ended->load());
}

TEST_F(S3AccountPageTest, FailuresEndAsStatusTexts)
{
    struct Case
    {
        const char* name;
        QString keyId;
        QString secret;
        QString message;
        bool requests;
    };
    // The first two cases fail on a length before a request is sent. The third has a secret of the
    // right length, so the server is asked and refuses it; its empty message means that the
    // server's error code is looked for instead.
    const Case cases[] = {
        {"19-character id", QString(19, u'K'), S3TestServer::secret(),
         S3FileSystemType::ID_LENGTH_FAILURE, false},
        {"41-character secret", S3TestServer::keyId(), S3TestServer::secret() + u'x',
         S3FileSystemType::SECRET_LENGTH_FAILURE, false},
        {"wrong secret", S3TestServer::keyId(), QString(40, u'y'), QString(), true},
    };
    S3AccountsSettingEditor& editor = openPage();
    S3AccountPanel& panel = *editor.accountPanel();
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        s_server->clearRequests();
        // Stored under the case's own id, so the lookup succeeds even for the short id and the
        // failure comes from the length. Each case sets both id and secret, so nothing is left
        // over from the one before.
        m_secrets->put(S3SecretSource::storeKey(test.keyId), test.secret);
        m_type->s3Settings().table().putValue(S3Settings::ACCESS_KEY_ID_KEY, test.keyId);
        // The id was written to the table and not typed on the page, so no editor has dropped the
        // client.
        m_type->resetClient();
        panel.checkButton()->click();
        ASSERT_TRUE(waitUntil([&] { return idle(panel); }));
        const QString status = panel.statusField()->text();
        EXPECT_TRUE(status.startsWith(S3AccountPanel::FAILURE_PREFIX)) << status.toStdString();
        EXPECT_EQ(S3AccountPanel::FAILURE_PREFIX.size(), 8);
        if (!test.message.isEmpty())
            EXPECT_EQ(status, S3AccountPanel::FAILURE_PREFIX + test.message);
        else
            EXPECT_TRUE(status.contains(QLatin1String("SignatureDoesNotMatch")))
                << status.toStdString();
        // Shows where the failure arose: no request for the two lengths, at least one for the
        // wrong secret.
        EXPECT_EQ(!s_server->requests().isEmpty(), test.requests);
    }
}

TEST_F(S3AccountPageTest, AFailedCheckWritesToTheConsoleOnlyWhenItsLogIsAskedFor)
{
    struct Case
    {
        const char* rules;
        bool line;
    };
    // The status shows the failure in both cases; the rules decide only whether it is also logged.
    // With empty rules the info line is off.
    const Case cases[] = {{"", false}, {"kelvane.s3.info=true", true}};
    const QString wrongSecret(40, u'y');
    S3AccountPanel& panel = *openPage().accountPanel();
    m_secrets->put(S3SecretSource::storeKey(S3TestServer::keyId()), wrongSecret);
    m_type->resetClient();
    for (const Case& each : cases) {
        SCOPED_TRACE(each.rules);
        QLoggingCategory::setFilterRules(QString::fromLatin1(each.rules));
        testing::internal::CaptureStderr();
        panel.checkButton()->click();
        // The result is kept and asserted later: a failed ASSERT returns at once and would leave
        // stderr captured and the filter rules set for the tests that follow.
        const bool ended = waitUntil([&] { return idle(panel); });
        const std::string console = testing::internal::GetCapturedStderr();
        QLoggingCategory::setFilterRules(QString());
        ASSERT_TRUE(ended);
        EXPECT_TRUE(panel.statusField()->text().startsWith(S3AccountPanel::FAILURE_PREFIX));
        EXPECT_EQ(console.find("SignatureDoesNotMatch") != std::string::npos, each.line) << console;
        // The secret must not show up on the console, with or without the log line.
        EXPECT_EQ(console.find(wrongSecret.toStdString()), std::string::npos) << console;
    }
}

TEST_F(S3AccountPageTest, TheCheckAsksTheEndpointAndRegionTypedOnThePage)
{
    // What a new user starts from: nothing but the defaults stored.
    Settings::SettingsAccessor& table = m_type->s3Settings().table();
    table.putValue(S3Settings::ENDPOINT_KEY, S3Settings::DEFAULT_ENDPOINT);
    table.putValue(S3Settings::REGION_KEY, S3Settings::DEFAULT_REGION);
    // The table was changed directly, which drops no client by way of the page.
    m_type->resetClient();
    S3AccountsSettingEditor& editor = openPage();
    ASSERT_NE(editor.endpointField(), nullptr);
    ASSERT_NE(editor.regionField(), nullptr);
    EXPECT_EQ(editor.endpointField()->text(), S3Settings::DEFAULT_ENDPOINT);
    EXPECT_EQ(editor.regionField()->text(), S3Settings::DEFAULT_REGION);
    // A client built before the edit must not survive it.
    (void)std::async(std::launch::async, [&] { return m_type->clientFor(); }).get();

    // Ends with both values typed: the endpoint has to lead to the test server, as the stored one
    // was the default until then.
    const struct
    {
        QLineEdit* field;
        QString typed;
        QString key;
    } edits[] = {
        {editor.endpointField(), s_server->endpoint(), S3Settings::ENDPOINT_KEY},
        {editor.regionField(), QStringLiteral("eu-central-1"), S3Settings::REGION_KEY},
    };
    for (const auto& edit : edits) {
        // Selected, so that the first key replaces the old text. Every key is an edit of its own:
        // for the region the table holds "e", then "eu", and so on up to the whole name.
        edit.field->selectAll();
        QTest::keyClicks(edit.field, edit.typed);
        EXPECT_EQ(table.getString(edit.key), edit.typed);
    }
    S3AccountPanel& panel = *editor.accountPanel();
    panel.checkButton()->click();
    ASSERT_TRUE(waitUntil([&] { return idle(panel); }));
    // Success needs the typed endpoint, as this server was not the stored one when the page
    // opened.
    EXPECT_EQ(panel.statusField()->text(), S3AccountPanel::SUCCESS_STATUS);
    EXPECT_FALSE(s_server->requests().isEmpty());
}

TEST_F(S3AccountPageTest, ALongFailureIsShownWholeOverSeveralLines)
{
    // The address is from a block reserved for documentation, so no server is expected to answer.
    // The long path makes the failure text long enough to wrap.
    m_type->s3Settings().table().putValue(
        S3Settings::ENDPOINT_KEY,
        QStringLiteral("http://192.0.2.1/a/rather/long/path/for/a/server"));
    m_type->resetClient();
    S3AccountPanel& panel = *openPage().accountPanel();
    panel.checkButton()->click();
    ASSERT_TRUE(waitUntil([&] { return idle(panel); }));
    const QString status = panel.statusField()->text();
    EXPECT_TRUE(status.startsWith(S3AccountPanel::FAILURE_PREFIX)) << status.toStdString();
    EXPECT_TRUE(status.contains(QLatin1String("192.0.2.1"))) << status.toStdString();
    // Narrower than the 500 pixels the page opened with, so the text has to be laid out again.
    m_page->resize(300, 400);
    QCoreApplication::processEvents();
    // Wrapped within the page's width instead of running out of sight.
    EXPECT_LE(panel.statusField()->width(), 300);
    // More than two lines of the label's font at its present width, so the text is wrapped and not
    // cut off.
    EXPECT_GT(panel.statusField()->heightForWidth(panel.statusField()->width()),
              panel.statusField()->fontMetrics().height() * 2);
}

TEST_F(S3AccountPageTest, ClosingThePageMidCheckIsSafe)
{
    auto held = std::make_shared<HeldSecrets>();
    useSecrets(held);
    S3AccountPanel& panel = *openPage().accountPanel();
    panel.checkButton()->click();
    held->waitUntilAsked();
    // Deletes the panel as well, so the reference above must not be used from here on.
    delete m_page.data();
    held->release();
    // The late outcome arrives after the request and finds the panel gone.
    ASSERT_TRUE(waitUntil([&] { return !s_server->requests().isEmpty(); }));
    // The request comes before the outcome, so events run on for a while to let the posted outcome
    // find the panel gone. The test passes when that does nothing.
    processEventsFor(300);
}

TEST_F(S3AccountPageTest, TypingTheIdStoresItAndDropsTheClient)
{
    S3AccountsSettingEditor& editor = openPage();
    Settings::CredentialsPanel& credentials = *editor.credentials();
    EXPECT_EQ(credentials.getAccessKey(), S3TestServer::keyId());
    EXPECT_TRUE(credentials.isUsingStore());
    // Asks for the client on another thread, as a worker does, and waits for it.
    const auto client = [&] {
        return std::async(std::launch::async, [&] { return m_type->clientFor(); }).get();
    };
    // Held until the end, so that the new client can't get the same address and look like the old
    // one.
    const std::shared_ptr<S3Client> first = client();
    const QString other = QStringLiteral("KELVANETESTKEY000002");
    // Stored before the id changes, as a client for the new id needs its secret. The id has 20
    // characters, as the length check wants.
    m_secrets->put(S3SecretSource::storeKey(other), S3TestServer::secret());
    credentials.storeAccessKey()->setText(other);
    EXPECT_EQ(m_type->s3Settings().accessKeyId(), other);
    EXPECT_NE(client(), first);
    // Neither the edit nor the building of a client sends a request.
    EXPECT_TRUE(s_server->requests().isEmpty());
}

TEST_F(S3AccountPageTest, TheSecretIsKeptInTheStoreUnderTheSharedPrefix)
{
    S3AccountsSettingEditor& editor = openPage();
    EXPECT_EQ(editor.credentials()->prefix(), Settings::SecureStore::S3_SECRET_PREFIX);
    ASSERT_TRUE(m_store->putSecret(S3SecretSource::storeKey(S3TestServer::keyId()),
                                   S3TestServer::secret()));
    // The store lists the keys with the prefix cut off, so the bare id is expected.
    EXPECT_EQ(m_store->keysWithPrefix(Settings::SecureStore::S3_SECRET_PREFIX),
              QStringList {S3TestServer::keyId()});
}

TEST_F(S3AccountPageTest, EnablingIsNotSupportedAndTheUiThreadIsRefused)
{
    S3AccountsSettingEditor& editor = openPage();
    EXPECT_THROW(editor.setEnabled(false), Core::IllegalArgument);
    // The test runs on the UI thread, where the check would block the very thread a question for
    // the secret needs. It is refused before the secret is asked for, so the count stays 0.
    EXPECT_THROW(m_type->checkAccount(), Core::CoreFailure);
    EXPECT_EQ(m_secrets->asked(), 0);
    EXPECT_TRUE(s_server->requests().isEmpty());
}

// The check asks the application's store for a secret it lacks: the request dialog opens on
// the UI thread while the check waits, and a cancelled dialog ends as a failed check.
TEST_F(S3AccountPageTest, AMissingSecretIsAskedForAndACancelledAnswerFailsTheCheck)
{
    Settings::installSecureStoreUi();
    // Takes the place of the double that SetUp installed. The store holds no secret for the id, so
    // the check has to ask the user.
    m_type->setSecretSource(std::make_shared<StoreSecretSource>());
    S3AccountPanel& panel = *openPage().accountPanel();
    // The dialog runs in an event loop of its own: the user is a timer.
    bool disabledWhileAsked = false;
    bool answered = false;
    QTimer user;
    // Fires inside the dialog's own loop. waitUntil can't look at its predicate or its deadline
    // while that loop runs, so something within it has to close the dialog.
    QObject::connect(&user, &QTimer::timeout, [&] {
        for (QWidget* top : QApplication::topLevelWidgets()) {
            auto* request = qobject_cast<Settings::SecretRequestDialog*>(top);
            // Acts on the first visible dialog alone; later ticks leave the recorded state as it
            // is.
            if (request && request->isVisible() && !answered) {
                disabledWhileAsked = !panel.checkButton()->isEnabled();
                answered = true;
                request->close();
            }
        }
    });
    user.start(20);
    panel.checkButton()->click();
    ASSERT_TRUE(waitUntil([&] { return idle(panel); }));
    EXPECT_TRUE(answered);
    EXPECT_TRUE(disabledWhileAsked);
    EXPECT_TRUE(panel.statusField()->text().startsWith(S3AccountPanel::FAILURE_PREFIX))
        << panel.statusField()->text().toStdString();
    // Without a secret there is nothing to sign with, so the server is never asked.
    EXPECT_TRUE(s_server->requests().isEmpty());
}

TEST_F(S3AccountPageTest, TheStoreStatusFollowsASecretSavedWhileThePageIsOpen)
{
    S3AccountsSettingEditor& editor = openPage();
    const QLineEdit* status = editor.credentials()->statusField();
    ASSERT_EQ(status->text(), QStringLiteral("The secure store holds no secret for this key."));
    // Goes into the store and not into m_secrets, as the credentials panel shows the state of the
    // store.
    ASSERT_TRUE(m_store->putSecret(S3SecretSource::storeKey(S3TestServer::keyId()),
                                   S3TestServer::secret()));
    // Waits with events running, so the text may change after putSecret has returned.
    EXPECT_TRUE(waitUntil(
        [&] { return status->text() == QStringLiteral("The secret is in the secure store."); }));
    m_store->remove(S3SecretSource::storeKey(S3TestServer::keyId()));
    EXPECT_TRUE(waitUntil([&] {
        return status->text() == QStringLiteral("The secure store holds no secret for this key.");
    }));
}

// A path typed into the path field is looked up as it is typed; a locked store opens no
// window then, which would take the keys still being typed: the field says what is needed.
TEST_F(S3AccountPageTest, TypingAnS3PathOpensNoSecretWindowAndSaysWhatIsNeeded)
{
    Settings::installSecureStoreUi();
    m_type->setSecretSource(std::make_shared<StoreSecretSource>());
    // The secrets can't be read from here on, so a lookup that needs one would have to ask the
    // user.
    m_store->lock();
    QWidget window;
    auto* path = new Tree::PathInputField(&window);
    window.resize(500, 80);
    window.show();
    QApplication::setActiveWindow(&window);
    path->field()->setFocus();
    // Keys are sent once the field really has the focus, so the focus check at the end means
    // something.
    ASSERT_TRUE(waitUntil([&] { return path->field()->hasFocus(); }));
    QTest::keyClicks(path->field(), m_type->id() + QStringLiteral("|bucket/a.txt"));
    const auto asking = [] {
        for (QWidget* top : QApplication::topLevelWidgets())
            if (qobject_cast<Settings::SecretRequestDialog*>(top) && top->isVisible())
                return true;
        return false;
    };
    // Ends on either result, the reason in the field or a dialog, so an unwanted dialog fails the
    // test without using up the time limit.
    const bool answered = waitUntil([&] { return !path->reason()->isHidden() || asking(); });
    // Recorded before the loop below closes the dialogs and with them the evidence.
    const bool asked = asking();
    // Let a question that came go, so that nothing waits on it.
    for (QWidget* top : QApplication::topLevelWidgets())
        if (qobject_cast<Settings::SecretRequestDialog*>(top))
            top->close();
    // Asserted after the dialogs are closed: a failed ASSERT returns at once and would leave a
    // lookup waiting for its answer.
    ASSERT_TRUE(answered);
    EXPECT_FALSE(asked);
    EXPECT_TRUE(path->reason()->text().contains(S3SecretSource::storeKey(S3TestServer::keyId())))
        << path->reason()->text().toStdString();
    // The focus has stayed in the field, so no window has taken the keys still being typed.
    EXPECT_EQ(QApplication::focusWidget(), path->field());
    EXPECT_TRUE(s_server->requests().isEmpty());
}

} // namespace
} // namespace Kelvane::S3
