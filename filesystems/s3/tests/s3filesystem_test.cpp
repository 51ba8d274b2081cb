/*
 * Runs the S3 file system type against a local S3 server seeded with fixed objects, checking
 * entries, listings, reads, credentials and failures. The server is started once and shared by the
 * suite, while each test gets a new file system type and a new secret source. Calls meant to reach
 * the network go through onWorker, because the type refuses them on the test's own thread. The
 * server's request log then shows how many requests a call made, or that it made none.
 */
#include "s3testserver.h"
#include "secretsourcedouble.h"

#include <filesystems/s3/s3client.h>
#include <filesystems/s3/s3filesystemtype.h>
#include <filesystems/s3/s3secretsource.h>
#include <filesystems/s3/s3settings.h>

#include <core/services/failures/failures.h>
#include <core/services/tasks/noprogress.h>
#include <core/services/vfs/fileentry.h>
#include <core/services/vfs/fileitem.h>
#include <core/services/vfs/fileresolver.h>
#include <core/services/vfs/filesystemdescriptor.h>
#include <core/services/vfs/foldercontents.h>
#include <core/services/vfs/operationsignature.h>
#include <core/services/vfs/streamentry.h>
#include <core/services/vfs/tempfile.h>
#include <core/services/vfs/tempfolder.h>
#include <core/settings/settings/settingsaccessor.h>
#include <core/tree/local/localfilesystemtype.h>
#include <differs/text/textcomparemodel.h>
#include <differs/text/textinput.h>

#include <gtest/gtest.h>
#include <tests/support/onworker.h>

#include <QFile>
#include <QJsonArray>
#include <QTemporaryDir>

#include <future>

namespace Kelvane::S3 {
namespace {

using Testing::onWorker;

using Testing::S3TestServer;
using Testing::SecretSourceDouble;

// The expected values of the tests rest on these objects. "a" is both an object and the prefix of
// "a/b"; "marked/", "badmarker/" and "lonely/" are folder markers, the first empty and the other
// two with content. The length of a text is the size EntriesOfPaths expects: "one\ntwo\nthree\n"
// is 4 + 4 + 6 = 14 bytes.
QJsonObject seed()
{
    QJsonObject objects {{QStringLiteral("a"), QStringLiteral("plain a")},
                         {QStringLiteral("a.txt"), QStringLiteral("one\ntwo\nthree\n")},
                         {QStringLiteral("a/b"), QStringLiteral("under a")},
                         {QStringLiteral("with space/ü+é~.txt"), QStringLiteral("encoded")},
                         {QStringLiteral("marked/"), QString()},
                         {QStringLiteral("marked/in.txt"), QStringLiteral("in")},
                         {QStringLiteral("badmarker/"), QStringLiteral("content")},
                         {QStringLiteral("badmarker/in.txt"), QStringLiteral("in")},
                         {QStringLiteral("lonely/"), QStringLiteral("only a marker")}};
    QJsonObject bucket {
        {QStringLiteral("name"), QStringLiteral("bucket")},
        {QStringLiteral("objects"), objects},
        {QStringLiteral("stuckListing"), QStringLiteral("stuck/")},
        {QStringLiteral("growingListing"), QStringLiteral("growing/")},
        {QStringLiteral("generated"),
         QJsonArray {QJsonObject {{QStringLiteral("prefix"), QStringLiteral("many/k")},
                                  {QStringLiteral("count"), 450},
                                  {QStringLiteral("size"), 3}}}}};
    QJsonObject other {{QStringLiteral("name"), QStringLiteral("other")},
                       {QStringLiteral("objects"),
                        QJsonObject {{QStringLiteral("deep/x/y.txt"), QStringLiteral("deep")}}}};
    return QJsonObject {{QStringLiteral("buckets"), QJsonArray {bucket, other}}};
}

class S3FileSystemTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        // The failure is kept as text and s_server stays null, so that SetUp can report the reason
        // in each test.
        try {
            s_server = std::make_unique<S3TestServer>(seed());
        } catch (const std::exception& failure) {
            s_startFailure = failure.what();
        }
    }
    // Stops the node process when the suite ends rather than during static destruction at program
    // exit.
    static void TearDownTestSuite() { s_server.reset(); }

    void SetUp() override
    {
        // Without the server the tests fail, saying why; they are never skipped.
        ASSERT_TRUE(s_server) << s_startFailure;
        m_type = std::make_shared<S3FileSystemType>();
        m_secrets = std::make_shared<SecretSourceDouble>();
        m_type->setSecretSource(m_secrets);
        // Comes after the type and the secret source are made and joined, since it writes to both.
        setAccount(S3TestServer::keyId(), S3TestServer::secret());
        m_local = std::make_shared<Tree::LocalFileSystemType>();
        // Registers both types process-wide, so that items named by a type and a path, such as
        // "s3|bucket/a.txt", can be resolved.
        Core::FileSystemDescriptor::replaceAll(
            {std::make_shared<const Core::FileSystemDescriptor>(m_local->name(), m_local->id(),
                                                                QString(), m_local),
             std::make_shared<const Core::FileSystemDescriptor>(m_type->name(), m_type->id(),
                                                                QString(), m_type)});
        Core::FileResolver::instance().clear();
        // The server outlives the test, so its log still holds the requests of the test before.
        // Tests that count requests rely on starting from an empty log.
        s_server->clearRequests();
    }
    // GoogleTest calls this even when the assertion in SetUp failed, so it touches only the
    // process-wide registries and neither the server nor the members, which may be null then.
    void TearDown() override
    {
        Core::FileSystemDescriptor::replaceAll({}, true);
        Core::FileResolver::instance().clear();
    }

    // Makes the given credentials current. The secret goes under the key derived from this key id,
    // where the file system type looks for it, and the client is reset last, so that the next one
    // is built from the new values.
    void setAccount(const QString& keyId, const QString& secret)
    {
        Settings::SettingsAccessor& table = m_type->s3Settings().table();
        table.putValue(S3Settings::ACCESS_KEY_ID_KEY, keyId);
        table.putValue(S3Settings::ENDPOINT_KEY, s_server->endpoint());
        m_secrets->put(S3SecretSource::storeKey(keyId), secret);
        m_type->resetClient();
    }

    // Runs on a worker thread because the type refuses network requests on the test's thread. A
    // failure thrown there reaches the caller, which the tests of failures depend on.
    std::shared_ptr<Core::FileEntry> stat(const QString& path)
    {
        return onWorker([&] { return m_type->stat(path, Core::NoProgress::instance()); });
    }
    std::shared_ptr<Core::FolderContents> list(const QString& path)
    {
        return onWorker([&] { return m_type->listing(path, Core::NoProgress::instance()); });
    }
    // Counts the listing requests sent to "bucket". The question mark right after the name tells
    // them from object requests, whose path goes on with a slash, and requests to other buckets
    // don't match.
    int listRequests() const
    {
        int count = 0;
        for (const QString& line : s_server->requests())
            count += line.startsWith(QLatin1String("GET /bucket?")) ? 1 : 0;
        return count;
    }

    static std::unique_ptr<S3TestServer> s_server;
    static std::string s_startFailure;
    std::shared_ptr<S3FileSystemType> m_type;
    std::shared_ptr<SecretSourceDouble> m_secrets;
    std::shared_ptr<Tree::LocalFileSystemType> m_local;
};

std::unique_ptr<S3TestServer> S3FileSystemTest::s_server;
std::string S3FileSystemTest::s_startFailure;

TEST_F(S3FileSystemTest, TheRootIsAFolderListingTheBuckets)
{
    EXPECT_TRUE(stat(QString())->isFolder());
    const auto contents = list(QString());
    EXPECT_EQ(contents->folderNames(),
              QStringList({QStringLiteral("bucket"), QStringLiteral("other")}));
    EXPECT_TRUE(contents->fileNames().isEmpty());
}

TEST_F(S3FileSystemTest, EntriesOfPaths)
{
    // A size of -1 stands for "not compared": only existing files have their size and time
    // checked.
    const struct
    {
        const char* path;
        bool exists;
        bool folder;
        qint64 size;
    } cases[] = {
        {"bucket", true, true, -1},
        {"bucket/", true, true, -1},
        {"nobucket", false, false, -1},
        {"other/deep", true, true, -1},
        {"other/deep/x", true, true, -1},
        {"bucket/a", true, false, 7},
        {"bucket/a.txt", true, false, 14},
        {"bucket/a/b", true, false, 7},
        {"bucket/marked", true, true, -1},
        {"bucket/marked/", true, true, -1},
        {"bucket/badmarker", true, true, -1},
        {"bucket/badmarker/", true, true, -1},
        {"bucket/lonely", true, true, -1},
        {"bucket/lonely/", true, true, -1},
        {"bucket/a/", true, true, -1},
        {"bucket/a.txt/", false, false, -1},
        {"bucket/none/", false, false, -1},
        {"bucket/none", false, false, -1},
        {"bucket/with space", true, true, -1},
        {"bucket/with space/ü+é~.txt", true, false, 7},
        {"other/de", false, false, -1},
    };
    for (const auto& item : cases) {
        SCOPED_TRACE(item.path);
        const auto entry = stat(QString::fromUtf8(item.path));
        EXPECT_EQ(entry->exists(), item.exists);
        EXPECT_EQ(entry->isFolder(), item.folder);
        EXPECT_FALSE(entry->isWritable());
        if (item.exists && !item.folder) {
            EXPECT_EQ(entry->size(), item.size);
            EXPECT_GT(entry->time(), 0);
        }
    }
}

TEST_F(S3FileSystemTest, ListingsSplitAtTheDelimiter)
{
    const auto top = list(QStringLiteral("bucket"));
    // "a" is expected both here and among the files, as it is an object and a prefix at once.
    // "many" comes from the generated keys; the prefixes of the misbehaving listings don't appear.
    EXPECT_EQ(top->folderNames(),
              QStringList({QStringLiteral("a"), QStringLiteral("badmarker"),
                           QStringLiteral("lonely"), QStringLiteral("many"),
                           QStringLiteral("marked"), QStringLiteral("with space")}));
    EXPECT_EQ(top->fileNames(), QStringList({QStringLiteral("a"), QStringLiteral("a.txt")}));
    const auto marked = list(QStringLiteral("bucket/marked"));
    EXPECT_TRUE(marked->folderNames().isEmpty());
    // The marker "marked/" equals the listed prefix itself and must not show up beside "in.txt".
    EXPECT_EQ(marked->fileNames(), QStringList(QStringLiteral("in.txt")));
    const auto deep = list(QStringLiteral("other/deep"));
    // Only the next level is listed: "deep/x/y.txt" yields the folder "x" and no file.
    EXPECT_EQ(deep->folderNames(), QStringList(QStringLiteral("x")));
    EXPECT_TRUE(deep->fileNames().isEmpty());
}

TEST_F(S3FileSystemTest, AFolderMarkerIsNeverAFileOfItsFolder)
{
    // Empty or not, the marker "dir/" would be a file without a name in "dir".
    const struct
    {
        const char* path;
        QStringList files;
    } cases[] = {
        {"bucket/marked", {QStringLiteral("in.txt")}},
        {"bucket/badmarker", {QStringLiteral("in.txt")}},
        {"bucket/badmarker/", {QStringLiteral("in.txt")}},
        {"bucket/lonely", {}},
    };
    for (const auto& item : cases) {
        SCOPED_TRACE(item.path);
        const auto contents = list(QString::fromUtf8(item.path));
        EXPECT_TRUE(contents->folderNames().isEmpty());
        EXPECT_EQ(contents->fileNames(), item.files);
    }
}

TEST_F(S3FileSystemTest, FourHundredFiftyKeysComeInThreePages)
{
    const auto contents = list(QStringLiteral("bucket/many"));
    // Asserted before the loop, which would otherwise index past the end of a shorter list.
    ASSERT_EQ(contents->fileNames().size(), 450);
    // Names are relative to the folder and padded to three digits: 7 gives "k007", 449 gives
    // "k449". Comparing by position also shows that the pages were joined in order, with no key
    // lost or repeated.
    for (int i = 0; i < 450; ++i)
        ASSERT_EQ(contents->fileNames()[i], QStringLiteral("k%1").arg(i, 3, 10, QLatin1Char('0')));
    // Also shows that listing a folder costs no extra listing request beyond its pages.
    EXPECT_EQ(listRequests(), 3);
}

TEST_F(S3FileSystemTest, AListingWhoseMarkerDoesNotMoveOnFailsSayingSo)
{
    // The server answers every page as truncated with the same next marker.
    try {
        list(QStringLiteral("bucket/stuck"));
        FAIL() << "no failure";
    } catch (const Core::CoreFailure& failure) {
        EXPECT_TRUE(failure.message().contains(QLatin1String("bucket/stuck/")))
            << failure.message().toStdString();
        EXPECT_TRUE(failure.message().contains(QLatin1String("stuck/k")));
    }
    // The first page supplies the marker and the second repeats it, which is the earliest point at
    // which a standstill can be seen.
    EXPECT_EQ(listRequests(), 2);
}

// The marker does move here, so the check for a repeated marker can't end the listing; the limit
// on consecutive empty pages has to.
TEST_F(S3FileSystemTest, AListingOfEmptyPagesWhoseMarkerGrowsIsGivenUp)
{
    // Every page is empty and truncated, its next marker one letter longer than the last.
    try {
        list(QStringLiteral("bucket/growing"));
        FAIL() << "no failure";
    } catch (const Core::CoreFailure& failure) {
        EXPECT_TRUE(failure.message().contains(QLatin1String("bucket/growing/")))
            << failure.message().toStdString();
        EXPECT_TRUE(failure.message().contains(
            QStringLiteral("%1 empty pages in a row").arg(S3FileSystemType::MAX_EMPTY_PAGES)))
            << failure.message().toStdString();
    }
    // Giving up happens on the empty page that reaches the limit, without one request more.
    EXPECT_EQ(listRequests(), S3FileSystemType::MAX_EMPTY_PAGES);
}

TEST_F(S3FileSystemTest, AWrongSecretIsRefusedBySignature)
{
    // The wrong secret has the proper 40 characters, so it passes the length check and the refusal
    // comes from the server.
    setAccount(S3TestServer::keyId(), QString(40, u'x'));
    try {
        stat(QStringLiteral("bucket/a.txt"));
        FAIL() << "no failure";
    } catch (const S3ServiceError& error) {
        EXPECT_EQ(error.code(), QStringLiteral("SignatureDoesNotMatch"));
        // The secret must not leak into a message that may be shown or logged.
        EXPECT_FALSE(error.message().contains(QString(40, u'x')));
    }
}

TEST_F(S3FileSystemTest, CredentialsOfTheWrongLengthFailBeforeAnyRequest)
{
    // Each case is off by one from the valid lengths, 20 for the id and 40 for the secret, with
    // the other value correct.
    const struct
    {
        int idLength;
        int secretLength;
        QString message;
    } cases[] = {
        {19, 40, S3FileSystemType::ID_LENGTH_FAILURE},
        {21, 40, S3FileSystemType::ID_LENGTH_FAILURE},
        {20, 39, S3FileSystemType::SECRET_LENGTH_FAILURE},
        {20, 41, S3FileSystemType::SECRET_LENGTH_FAILURE},
    };
    for (const auto& item : cases) {
        // Packs both lengths into one number for the failure message: 19 and 40 give 1940.
        SCOPED_TRACE(item.idLength * 100 + item.secretLength);
        setAccount(QString(item.idLength, u'K'), QString(item.secretLength, u's'));
        // The count runs on across the cases, so the difference is what belongs to this one.
        const int askedBefore = m_secrets->asked();
        try {
            list(QStringLiteral("bucket"));
            ADD_FAILURE() << "no failure";
        } catch (const Core::CoreFailure& failure) {
            EXPECT_EQ(failure.message(), item.message);
        }
        // The secret is not even asked for when the id is wrong.
        EXPECT_EQ(m_secrets->asked() - askedBefore, item.idLength == 20 ? 1 : 0);
    }
    // Checked once after the loop, as the log gathers the requests of all four cases.
    EXPECT_TRUE(s_server->requests().isEmpty());
}

// Follows the client through two changes of the secret. The type listens to the store key while it
// holds a client; a change drops both client and listener, and the next request builds them anew.
TEST_F(S3FileSystemTest, AChangedSecretBuildsANewClient)
{
    const std::shared_ptr<S3Client> first = onWorker([&] { return m_type->clientFor(); });
    // The same pointer means the client is reused while the account stays unchanged.
    EXPECT_EQ(onWorker([&] { return m_type->clientFor(); }), first);
    EXPECT_EQ(m_secrets->listenerCount(), 1u);
    m_secrets->put(S3SecretSource::storeKey(S3TestServer::keyId()), QString(40, u'y'));
    // Put has already run the listener when it returns, so the count is zero without any wait.
    EXPECT_EQ(m_secrets->listenerCount(), 0u);
    // The new secret is wrong but 40 characters long, so a client is built with it and the server
    // refuses the request. That proves the old client is no longer used.
    EXPECT_THROW(stat(QStringLiteral("bucket/a")), S3ServiceError);
    m_secrets->put(S3SecretSource::storeKey(S3TestServer::keyId()), S3TestServer::secret());
    EXPECT_TRUE(stat(QStringLiteral("bucket/a"))->exists());
    // One listener, not several: registrations don't pile up as clients are replaced.
    EXPECT_EQ(m_secrets->listenerCount(), 1u);
}

TEST_F(S3FileSystemTest, NothingIsAskedOnTheUiThread)
{
    const int askedBefore = m_secrets->asked();
    try {
        // Called directly and not through the stat helper, so that it runs on the test's own
        // thread, which counts as the UI thread.
        m_type->stat(QStringLiteral("bucket/a"), Core::NoProgress::instance());
        ADD_FAILURE() << "no failure";
    } catch (const Core::CoreFailure& failure) {
        // A sentence that says what was refused, not the program's name.
        EXPECT_EQ(failure.message(),
                  QStringLiteral("Network requests are not made on the UI thread."));
    }
    EXPECT_EQ(m_secrets->asked(), askedBefore);
    EXPECT_TRUE(s_server->requests().isEmpty());
}

TEST_F(S3FileSystemTest, APlainHttpEndpointOfAnotherMachineIsRefused)
{
    // The address is from a range reserved for documentation. The test server is plain http too,
    // but on the loopback address, which is accepted; the refusal therefore depends on the host.
    m_type->s3Settings().table().putValue(S3Settings::ENDPOINT_KEY,
                                          QStringLiteral("http://192.0.2.1:9000"));
    m_type->resetClient();
    // Building the client is enough to fail; no request is needed.
    EXPECT_THROW(onWorker([&] { return m_type->clientFor(); }), Core::CoreFailure);
}

TEST_F(S3FileSystemTest, NoOperationIsOfferedOnS3Items)
{
    // No S3 entry is writable, so the delete operation doesn't accept this object either.
    const auto operations = onWorker([&] {
        return m_type->operations(QStringLiteral("bucket/a.txt"), Core::NoProgress::instance());
    });
    EXPECT_TRUE(operations.isEmpty());
}

TEST_F(S3FileSystemTest, AnObjectComparesEqualToTheSameLocalFile)
{
    QTemporaryDir folder;
    const QString localPath = folder.filePath(QStringLiteral("a.txt"));
    QFile local(localPath);
    ASSERT_TRUE(local.open(QIODevice::WriteOnly));
    local.write("one\ntwo\nthree\n");
    // Closing flushes the buffered bytes to disk before the comparison opens the file by its path.
    local.close();

    const Core::FileItem remote(QStringLiteral("s3|bucket/a.txt"));
    const Core::FileItem localItem(Tree::LocalFileSystemType::localItemPath(localPath));
    const bool identical = onWorker([&] {
        const auto remoteContent = remote.content();
        std::unique_ptr<QIODevice> input = remoteContent->openInput();
        // EXPECT and not ASSERT: a failed ASSERT returns without a value, which doesn't compile in
        // a lambda that returns bool.
        EXPECT_EQ(input->readAll(), QByteArray("one\ntwo\nthree\n"));
        const Text::TextCompareModel model(false,
                                           std::make_shared<Text::TextInput>(remote, 1 << 20),
                                           std::make_shared<Text::TextInput>(localItem, 1 << 20));
        return model.isIdentical();
    });
    EXPECT_TRUE(identical);
}

TEST_F(S3FileSystemTest, AnObjectReadsIntoATemporaryFile)
{
    const auto content = onWorker([&] {
        return m_type->content(QStringLiteral("bucket/a/b"), Core::NoProgress::instance());
    });
    const std::shared_ptr<Core::TempFile> file = content->localFile();
    ASSERT_TRUE(file);
    // The object "a/b" holds "under a", 7 bytes. Its key contains a slash, so this also covers a
    // key that isn't a plain file name.
    EXPECT_EQ(file->length(), 7);
    EXPECT_GT(content->time(), 0);
}

TEST_F(S3FileSystemTest, AMissingObjectFailsAndLeavesNoTemporaryFile)
{
    const QString folder = Core::FileResolver::instance().tempFolder().folder();
    // The folder may hold other temporary files, so the count before is compared with the count
    // after instead of with zero.
    const auto before = QDir(folder).entryList(QDir::Files).size();
    // The failure must come from content itself, not later when the file is first read.
    EXPECT_THROW(onWorker([&] {
                     return m_type->content(QStringLiteral("bucket/none"),
                                            Core::NoProgress::instance());
                 }),
                 S3ServiceError);
    EXPECT_EQ(QDir(folder).entryList(QDir::Files).size(), before);
}

} // namespace
} // namespace Kelvane::S3
