#include "s3filesystemtype.h"

#include "bucketkey.h"
#include "s3client.h"
#include "s3constants.h"
#include "s3objectoperation.h"
#include "s3plugin.h"
#include "s3secretsource.h"
#include "s3settings.h"

#include <core/net/httpclient.h>

#include <core/services/failures/failures.h>
#include <core/services/tasks/progressmonitor.h>
#include <core/services/vfs/fileentry.h>
#include <core/services/vfs/fileresolver.h>
#include <core/services/vfs/foldercontents.h>
#include <core/services/vfs/linkentry.h>
#include <core/services/vfs/tempfile.h>
#include <core/services/vfs/tempfolder.h>

#include <QFile>

namespace Kelvane::S3 {

const QString S3FileSystemType::ID = QStringLiteral("s3");
const QString S3FileSystemType::NAME = QStringLiteral("Amazon S3");
const QString S3FileSystemType::DELIMITER = QStringLiteral("/");
const QString S3FileSystemType::ID_LENGTH_FAILURE
    = QStringLiteral("The S3 access key id must be 20 characters long.");
const QString S3FileSystemType::SECRET_LENGTH_FAILURE
    = QStringLiteral("The S3 secret access key must be 40 characters long.");
const QString S3FileSystemType::NO_SECRET_SOURCE = S3Constants::NO_SECURE_STORE_TEXT;
const QString S3FileSystemType::PROMPT = QStringLiteral("The secret access key of the S3 account ");

namespace {

const QLatin1String s_settingsFileName("s3.settings");
const QLatin1String s_noInstance("The S3 file system has not been made.");
const QLatin1String s_cancelled("The listing was cancelled: ");
const QLatin1String s_stuckListing(
    "S3 sent a listing of %1 whose next page does not start after the last one (marker "
    "\"%2\"), so it was given up.");
const QLatin1String
    s_emptyListing("S3 sent a listing of %1 with %2 empty pages in a row, so it was given up.");

std::atomic<S3FileSystemType*> s_instance = nullptr;

std::shared_ptr<Core::FileEntry> folderEntry()
{
    return std::make_shared<Core::FileEntry>(Core::FileEntry::UNKNOWN_TIME, true, true, -1, false);
}

std::shared_ptr<Core::FileEntry> missingEntry()
{
    return std::make_shared<Core::FileEntry>(Core::FileEntry::UNKNOWN_TIME, false, false, -1,
                                             false);
}

} // namespace

struct S3FileSystemType::CachedClient
{
    std::shared_ptr<S3Client> client;
    std::shared_ptr<S3SecretSource> secrets;
    quint64 listener = 0;
};

S3FileSystemType::S3FileSystemType()
    : FileSystemType(NAME, ID)
{
    // In the program the bundle is loaded and its secrets come from the secure store;
    // elsewhere the owner sets a source.
    if (const S3Plugin* plugin = S3Plugin::instance())
        m_secrets.store(plugin->secretSource());
    s_instance = this;
}

S3FileSystemType::~S3FileSystemType()
{
    resetClient();
    S3FileSystemType* self = this;
    s_instance.compare_exchange_strong(self, nullptr);
}

S3FileSystemType& S3FileSystemType::instance()
{
    S3FileSystemType* type = s_instance;
    if (!type)
        throw Core::UncheckedFailure(s_noInstance);
    return *type;
}

QString S3FileSystemType::settingsFile() const
{
    return S3Plugin::dataFolderPath() + u'/' + s_settingsFileName;
}

std::unique_ptr<Core::SettingsInterface> S3FileSystemType::createSettings() const
{
    return std::make_unique<S3Settings>();
}

S3Settings& S3FileSystemType::s3Settings()
{
    return dynamic_cast<S3Settings&>(settings());
}

void S3FileSystemType::setSecretSource(std::shared_ptr<S3SecretSource> source)
{
    m_secrets.store(std::move(source));
    resetClient();
}

std::shared_ptr<S3Client> S3FileSystemType::clientFor()
{
    // Before the secure store may ask the user anything: S3 is never asked on the UI thread.
    Net::HttpClient::requireWorkerThread();
    if (const std::shared_ptr<CachedClient> cached = m_client.load())
        return cached->client;

    S3Settings& settings = s3Settings();
    const QString keyId = settings.accessKeyId();
    if (keyId.size() != 20)
        throw Core::CoreFailure(ID_LENGTH_FAILURE);
    const std::shared_ptr<S3SecretSource> secrets = m_secrets.load();
    if (!secrets)
        throw Core::CoreFailure(NO_SECRET_SOURCE);
    const QString storeKey = S3SecretSource::storeKey(keyId);
    // Listening starts before the question: a secret that changes while it is asked for
    // (or while the client is built) drops the new client at once instead of leaving it
    // with the old secret.
    auto cached = std::make_shared<CachedClient>();
    cached->secrets = secrets;
    const quint64 changesBefore = m_secretChanges.load();
    cached->listener = secrets->addKeyListener(storeKey, [this] {
        ++m_secretChanges;
        resetClient();
    });
    try {
        const QString secret = secrets->getSecretOrAsk(storeKey, PROMPT + keyId + u'.');
        if (secret.size() != 40)
            throw Core::CoreFailure(SECRET_LENGTH_FAILURE);
        cached->client = std::make_shared<S3Client>(QUrl(settings.endpoint()), settings.region(),
                                                    keyId, secret);
    } catch (...) {
        secrets->removeKeyListener(cached->listener);
        throw;
    }
    // Two threads may build a client at the same time: the later one wins, and the
    // listener of the one it replaces goes with it.
    if (std::shared_ptr<CachedClient> replaced = m_client.exchange(cached))
        replaced->secrets->removeKeyListener(replaced->listener);
    if (m_secretChanges.load() != changesBefore)
        resetClient(); // this caller still gets the client it asked for
    return cached->client;
}

void S3FileSystemType::resetClient()
{
    if (std::shared_ptr<CachedClient> old = m_client.exchange(nullptr))
        old->secrets->removeKeyListener(old->listener);
}

void S3FileSystemType::checkAccount()
{
    (void)clientFor()->listBuckets().owner;
}

std::shared_ptr<Core::FileEntry> S3FileSystemType::stat(const QString& innerText,
                                                        Core::ProgressMonitor& /*monitor*/)
{
    if (innerText.isEmpty())
        return folderEntry();
    const BucketKey path(innerText);
    const std::shared_ptr<S3Client> client = clientFor();
    if (path.key().isEmpty())
        return client->listBuckets().buckets.contains(path.bucket()) ? folderEntry()
                                                                     : missingEntry();
    // A key that ends with the delimiter names a folder, as "bucket/" names the bucket: the
    // object of that key, if any, is the folder's marker, never a file.
    const bool namesFolder = path.key().endsWith(DELIMITER);
    if (!namesFolder) {
        if (const std::optional<S3Object> object = client->headObject(path.bucket(), path.key()))
            return std::make_shared<Core::FileEntry>(object->lastModified, false, true,
                                                     object->size, false);
    }
    // No object of that key: a folder when some key continues it with the delimiter. (Two
    // keys of a delimited listing can't tell "a" beside "a.txt" and "a/b".)
    const QString prefix = namesFolder ? path.key() : path.key() + DELIMITER;
    const S3ListPage page = client->listObjects(path.bucket(), prefix, QString(), QString(), 1);
    if (!page.objects.isEmpty() || !page.commonPrefixes.isEmpty())
        return folderEntry();
    return missingEntry();
}

std::shared_ptr<Core::StreamEntry> S3FileSystemType::content(const QString& innerText,
                                                             Core::ProgressMonitor& monitor)
{
    const BucketKey path(innerText);
    const std::shared_ptr<S3Client> client = clientFor();
    std::shared_ptr<Core::TempFile> file
        = Core::FileResolver::instance().tempFolder().newTempFile();
    std::unique_ptr<QFile> output = file->openRandomAccess();
    // A failure drops the file (its last reference) before it reaches the caller.
    const S3Object object = client->getObject(path.bucket(), path.key(), *output,
                                              [&monitor] { return monitor.shouldContinue(); });
    if (!output->flush())
        throw Core::CoreFailure(file->path() + QStringLiteral(": ") + output->errorString());
    output->close();
    return std::make_shared<Core::LinkEntry>(object.lastModified, std::move(file));
}

std::shared_ptr<Core::FolderContents> S3FileSystemType::listing(const QString& innerText,
                                                                Core::ProgressMonitor& monitor)
{
    const std::shared_ptr<S3Client> client = clientFor();
    if (innerText.isEmpty())
        return std::make_shared<Core::FolderContents>(Core::FileEntry::UNKNOWN_TIME,
                                                      client->listBuckets().buckets, QStringList());
    const BucketKey path(innerText);
    QString prefix = path.key();
    if (!prefix.isEmpty() && !prefix.endsWith(DELIMITER))
        prefix += DELIMITER;
    QStringList folders;
    QStringList files;
    QString marker;
    int emptyPages = 0;
    for (;;) {
        if (!monitor.shouldContinue())
            throw Core::CoreFailure(s_cancelled + path.bucket() + u'/' + prefix);
        const S3ListPage page
            = client->listObjects(path.bucket(), prefix, marker, DELIMITER, PAGE_SIZE);
        // A doubled delimiter ("dir//x") would give a folder without a name, whose path
        // would be this folder's own.
        for (const QString& common : page.commonPrefixes)
            if (common.startsWith(prefix) && common.size() > prefix.size() + 1)
                folders.append(common.mid(prefix.size(), common.size() - prefix.size() - 1));
        for (const S3Object& object : page.objects) {
            // The folder's own marker has no name in it, whatever it holds: an empty name
            // can't be shown, and its path would be the folder's own. Failing instead would
            // hide every other object of the folder.
            if (object.key.size() > prefix.size() && object.key.startsWith(prefix))
                files.append(object.key.mid(prefix.size()));
        }
        if (!page.truncated)
            break;
        // A server that answers page after page with nothing in it while its marker moves on
        // would be followed for ever; a real one fills its pages.
        emptyPages = page.objects.isEmpty() && page.commonPrefixes.isEmpty() ? emptyPages + 1 : 0;
        if (emptyPages >= MAX_EMPTY_PAGES)
            throw Core::CoreFailure(
                QString(s_emptyListing).arg(path.bucket() + u'/' + prefix).arg(emptyPages));
        // Keys come in the order of their UTF-8 bytes: a next page that does not start
        // after this one's start would list the same keys again, for ever.
        if (page.nextMarker.toUtf8() <= marker.toUtf8())
            throw Core::CoreFailure(
                QString(s_stuckListing).arg(path.bucket() + u'/' + prefix, page.nextMarker));
        marker = page.nextMarker;
    }
    return std::make_shared<Core::FolderContents>(Core::FileEntry::UNKNOWN_TIME, std::move(folders),
                                                  std::move(files));
}

bool S3FileSystemType::canList() const
{
    return true;
}

bool S3FileSystemType::canBrowse() const
{
    return false;
}

void S3FileSystemType::declareOperations(std::vector<std::unique_ptr<Core::FileOperation>>& list)
{
    list.push_back(std::make_unique<S3ObjectOperation>(*this));
}

} // namespace Kelvane::S3
