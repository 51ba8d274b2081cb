/*
 * Tests how StoreSecretSource answers from the application-wide SecureStore and passes its changes
 * on to key listeners, and how S3FileSystemType keeps or drops its cached client as secrets
 * change. The fixture puts a store in a temporary folder in place as the shared instance, and the
 * tests change that store directly to see what reaches the source. The last test needs no store: a
 * double changes the secret in the middle of a question.
 */
#include <filesystems/s3/s3client.h>
#include <filesystems/s3/s3filesystemtype.h>
#include <filesystems/s3/s3secretsource.h>
#include <filesystems/s3/s3settings.h>
#include <filesystems/s3/storesecretsource.h>

#include "secretsourcedouble.h"

#include <core/services/failures/failures.h>
#include <core/settings/securestore/securestore.h>
#include <core/settings/settings/settingsaccessor.h>

#include <gtest/gtest.h>
#include <tests/support/onworker.h>

#include <QTemporaryDir>

#include <atomic>
#include <chrono>
#include <future>
#include <thread>

namespace Kelvane::S3 {
namespace {

using Testing::onWorker;

using Settings::SecureStore;

// The id has 20 characters and the secrets 40, the lengths a client needs: the account page's
// tests show an id of 19 and a secret of 41 refused.
const QString s_keyId = QStringLiteral("AKIDEXAMPLE000000001");
const QString s_secret = QString(40, u'a');
const QString s_otherSecret = QString(40, u'b');

class StoreSecretSourceTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // m_source was built before this, when no store was set, so the tests also rely on the
        // source looking the store up when it is used.
        m_store = std::make_shared<SecureStore>(m_folder.filePath(SecureStore::FILE_NAME));
        ASSERT_TRUE(m_store->setPassword(QStringLiteral("pässword")));
        SecureStore::setInstance(m_store);
    }
    // The instance is shared by the whole process: left in place, it would reach the next test
    // with its folder gone.
    void TearDown() override { SecureStore::setInstance(nullptr); }

    QString storeKey() const { return S3SecretSource::storeKey(s_keyId); }

    QTemporaryDir m_folder;
    std::shared_ptr<SecureStore> m_store;
    StoreSecretSource m_source;
};

TEST_F(StoreSecretSourceTest, TheNameIsTheStoresSharedPrefixThenTheKeyId)
{
    EXPECT_EQ(storeKey(), SecureStore::S3_SECRET_PREFIX + s_keyId);
    ASSERT_TRUE(m_store->putSecret(storeKey(), s_secret));
    EXPECT_EQ(onWorker([&] { return m_source.getSecretOrAsk(storeKey(), QStringLiteral("?")); }),
              s_secret);
}

TEST_F(StoreSecretSourceTest, WithoutAStoreTheQuestionFailsAndListenersStaySilent)
{
    // The fixture still holds the store, so it can be written to below, but the source no longer
    // finds it.
    SecureStore::setInstance(nullptr);
    try {
        m_source.getSecretOrAsk(storeKey(), QStringLiteral("?"));
        FAIL() << "no failure";
    } catch (const Core::CoreFailure& failure) {
        EXPECT_EQ(failure.message(), StoreSecretSource::NO_STORE);
    }
    int calls = 0;
    const quint64 handle = m_source.addKeyListener(storeKey(), [&calls] { ++calls; });
    // The listener was added while there was no instance, so a change of this store does not reach
    // it.
    ASSERT_TRUE(m_store->putSecret(storeKey(), s_secret));
    EXPECT_EQ(calls, 0);
    m_source.removeKeyListener(handle);
    m_source.removeKeyListener(handle); // a second removal does nothing
}

TEST_F(StoreSecretSourceTest, ARemovedListenerIsNoLongerCalled)
{
    int calls = 0;
    const quint64 handle = m_source.addKeyListener(storeKey(), [&calls] { ++calls; });
    ASSERT_TRUE(m_store->putSecret(storeKey(), s_secret));
    ASSERT_TRUE(m_store->remove(storeKey()));
    // One call for the stored secret and one for its removal, both made before putSecret and
    // remove returned.
    EXPECT_EQ(calls, 2);
    m_source.removeKeyListener(handle);
    ASSERT_TRUE(m_store->putSecret(storeKey(), s_otherSecret));
    EXPECT_EQ(calls, 2);
}

TEST_F(StoreSecretSourceTest, RemovalWaitsForARunningCallbackOnAnotherThread)
{
    std::promise<void> started;
    std::atomic<bool> ended = false;
    const quint64 handle = m_source.addKeyListener(storeKey(), [&] {
        // A promise can be set once, so the secret is changed a single time in this test.
        started.set_value();
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        ended = true;
    });
    std::future<void> running = started.get_future();
    std::thread remover([&] {
        running.wait();
        m_source.removeKeyListener(handle);
        // Once removal has returned, the owner may go: its callback has ended.
        EXPECT_TRUE(ended);
    });
    // Runs the callback on this thread. Its 100 ms of sleep give the remover time to ask for the
    // removal while it runs; a removal that did not wait would find ended still false.
    ASSERT_TRUE(m_store->putSecret(storeKey(), s_secret));
    remover.join();
}

// The file system over the store: a changed secret drops the client, the replaced client's
// listener goes with it, and the listener of a type that is gone never runs.
TEST_F(StoreSecretSourceTest, TheFileSystemFollowsTheStoresSecret)
{
    ASSERT_TRUE(m_store->putSecret(storeKey(), s_secret));
    // Held outside the block, so that it outlives the type: the type itself has to take its
    // listener away, as the source's end does not do it.
    auto source = std::make_shared<StoreSecretSource>();
    {
        S3FileSystemType type;
        type.setSecretSource(source);
        type.s3Settings().table().putValue(S3Settings::ACCESS_KEY_ID_KEY, s_keyId);
        // The test keeps each client it compares against, so a new one can't be given the same
        // address and pass for the old.
        const std::shared_ptr<S3Client> first = onWorker([&] { return type.clientFor(); });
        EXPECT_EQ(onWorker([&] { return type.clientFor(); }), first);
        ASSERT_TRUE(m_store->putSecret(storeKey(), s_otherSecret));
        const std::shared_ptr<S3Client> second = onWorker([&] { return type.clientFor(); });
        EXPECT_NE(second, first);
        ASSERT_TRUE(m_store->remove(storeKey()));
        // The client is dropped even though the secret ends as the very one the first client was
        // built with.
        ASSERT_TRUE(m_store->putSecret(storeKey(), s_secret));
        EXPECT_NE(onWorker([&] { return type.clientFor(); }), second);
    }
    // The type is gone: a change runs no callback of it.
    EXPECT_TRUE(m_store->putSecret(storeKey(), s_otherSecret));
    EXPECT_TRUE(m_store->remove(storeKey()));
}

/// Answers the first question with the secret it holds and changes that secret meanwhile, as
/// a user does who edits it in the manager while a worker is asking.
class ChangingSecrets : public Testing::SecretSourceDouble
{
public:
    QString getSecretOrAsk(const QString& key, const QString& prompt) override
    {
        const QString answer = SecretSourceDouble::getSecretOrAsk(key, prompt);
        // True for the first question alone. The put calls the listeners on the asking thread,
        // after the old answer was read and before the caller gets it.
        if (!m_changed.exchange(true))
            put(key, s_otherSecret);
        return answer;
    }

private:
    std::atomic<bool> m_changed = false;
};

TEST(S3ClientCacheTest, ASecretThatChangesWhileItIsAskedForIsAskedForAgain)
{
    auto secrets = std::make_shared<ChangingSecrets>();
    // Stored before the type has a listener; put is no question, so it leaves asked() at 0 and the
    // change still to come.
    secrets->put(S3SecretSource::storeKey(s_keyId), s_secret);
    S3FileSystemType type;
    type.setSecretSource(secrets);
    type.s3Settings().table().putValue(S3Settings::ACCESS_KEY_ID_KEY, s_keyId);
    // Built from the old secret, which changed during the question: the caller gets this client,
    // but it must not stay cached.
    const std::shared_ptr<S3Client> first = onWorker([&] { return type.clientFor(); });
    const std::shared_ptr<S3Client> second = onWorker([&] { return type.clientFor(); });
    EXPECT_NE(second, first);
    EXPECT_EQ(onWorker([&] { return type.clientFor(); }), second);
    // The first two calls asked once each and the third was served from the cache. One listener is
    // left, so the dropped client's is gone.
    EXPECT_EQ(secrets->asked(), 2);
    EXPECT_EQ(secrets->listenerCount(), 1u);
}

} // namespace
} // namespace Kelvane::S3
