#include "ziparchivehandler.h"

#include "atomicfileoutput.h"
#include "bytecontent.h"
#include "fileentry.h"
#include "fileresolver.h"
#include "filesystemerrors.h"
#include "foldercontents.h"
#include "linkentry.h"
#include "streamentry.h"
#include "tempfile.h"
#include "tempfolder.h"

#include <core/services/util/checks.h>
#include <core/services/util/failures.h>

#include <QFile>
#include <QHash>
#include <QIODevice>
#include <QSet>
#include <QStringList>

#include <zip.h>

#include <algorithm>

namespace Kelvane::Core {

namespace {

const QLatin1String s_name("Zip archives");
const QLatin1String s_zip("zip");
const QLatin1String s_jar("jar");
const QLatin1String s_notOpened(": the archive could not be opened (");
const QLatin1String s_notRead(": the archive entry could not be read (");
const QLatin1String s_tooLarge(": the archive entry is too large to read.");
const QLatin1String
    s_inconsistent(": the archive entry holds more or fewer bytes than it declares.");
const QLatin1String s_kindMismatch("An archive entry's name and kind disagree: ");
const QLatin1String s_close(")");

constexpr QChar s_slash = u'/';
constexpr qint64 s_blockSize = qint64(64) * 1024;

QString zipErrorText(int code)
{
    zip_error_t error;
    zip_error_init_with_code(&error, code);
    const QString text = QString::fromLocal8Bit(zip_error_strerror(&error));
    zip_error_fini(&error);
    return text;
}

// One open archive: its entry names, decoded once, and their positions.
class Archive
{
public:
    explicit Archive(const QString& path)
        : m_path(path)
    {
        int code = 0;
        m_zip = zip_open(QFile::encodeName(path).constData(), ZIP_RDONLY, &code);
        if (!m_zip)
            throw CoreFailure(path + s_notOpened + zipErrorText(code) + s_close);
        const zip_int64_t count = zip_get_num_entries(m_zip, 0);
        m_names.reserve(count);
        for (zip_int64_t i = 0; i < count; ++i) {
            const char* name = zip_get_name(m_zip, zip_uint64_t(i), ZIP_FL_ENC_GUESS);
            m_names.append(name ? QString::fromUtf8(name) : QString());
            // The first of two entries of the same name is the one that counts.
            if (name && !m_indexes.contains(m_names.back()))
                m_indexes.insert(m_names.back(), i);
        }
    }
    ~Archive() { zip_discard(m_zip); }
    Archive(const Archive&) = delete;
    Archive& operator=(const Archive&) = delete;

    const QStringList& names() const { return m_names; }
    zip_int64_t find(const QString& name) const { return m_indexes.value(name, -1); }

    zip_stat_t stat(zip_int64_t index) const
    {
        zip_stat_t info;
        zip_stat_init(&info);
        if (zip_stat_index(m_zip, zip_uint64_t(index), 0, &info) != 0)
            throw CoreFailure(m_path + s_notRead + QString::fromLocal8Bit(zip_strerror(m_zip))
                              + s_close);
        return info;
    }
    static qint64 time(const zip_stat_t& info)
    {
        return (info.valid & ZIP_STAT_MTIME) ? qint64(info.mtime) * 1000 : 0;
    }

    zip_t* handle() const { return m_zip; }
    QString path() const { return m_path; }

private:
    QString m_path;
    zip_t* m_zip = nullptr;
    QStringList m_names;
    QHash<QString, zip_int64_t> m_indexes;
};

// The decompressed bytes of one entry as a sequential stream; a read that fails is an error
// of the stream.
class EntryStream : public QIODevice
{
public:
    EntryStream(const Archive& archive, zip_int64_t index)
    {
        m_file = zip_fopen_index(archive.handle(), zip_uint64_t(index), 0);
        if (!m_file)
            throw CoreFailure(archive.path() + s_notRead
                              + QString::fromLocal8Bit(zip_strerror(archive.handle())) + s_close);
        open(QIODevice::ReadOnly | QIODevice::Unbuffered);
    }
    ~EntryStream() override { zip_fclose(m_file); }

    bool isSequential() const override { return true; }
    bool failedRead() const { return m_failed; }

protected:
    qint64 readData(char* data, qint64 maxSize) override
    {
        const zip_int64_t count = zip_fread(m_file, data, zip_uint64_t(maxSize));
        if (count < 0) {
            m_failed = true;
            setErrorString(QString::fromLocal8Bit(zip_file_strerror(m_file)));
            return -1;
        }
        return count == 0 ? -1 : count;
    }
    qint64 writeData(const char*, qint64) override { return -1; }

private:
    zip_file_t* m_file = nullptr;
    bool m_failed = false;
};

// Reading on past the declared size must give nothing: that also lets the reader check
// the entry's checksum at its end.
void requireEnd(EntryStream& stream, const QString& where)
{
    char extra = 0;
    const qint64 count = stream.read(&extra, 1);
    if (count > 0 || stream.failedRead())
        throw CoreFailure(where + s_inconsistent);
}

std::shared_ptr<StreamEntry> readToTempFile(EntryStream& stream, qint64 size, qint64 time,
                                            const QString& where)
{
    std::shared_ptr<TempFile> file = FileResolver::instance().tempFolder().newTempFile();
    const std::unique_ptr<AtomicFileOutput> output = file->openOutput();
    QByteArray block(s_blockSize, Qt::Uninitialized);
    qint64 total = 0;
    while (total < size) {
        const qint64 wanted = std::min<qint64>(s_blockSize, size - total);
        const qint64 count = stream.read(block.data(), wanted);
        if (count <= 0 && stream.failedRead())
            throw CoreFailure(where + s_notRead + stream.errorString() + s_close);
        if (count <= 0)
            throw CoreFailure(where + s_inconsistent);
        if (output->write(block.constData(), count) != count)
            throw CoreFailure(file->path() + s_notRead + output->errorString() + s_close);
        total += count;
    }
    requireEnd(stream, where);
    output->commit();
    return std::make_shared<LinkEntry>(time, std::move(file));
}

} // namespace

ZipArchiveHandler::ZipArchiveHandler()
    : FileHandler(s_name, {s_zip, s_jar})
{ }

ZipArchiveHandler::~ZipArchiveHandler() = default;

std::shared_ptr<FileEntry> ZipArchiveHandler::stat(StreamEntry& containerContent,
                                                   const QString& segment,
                                                   ProgressMonitor& /*monitor*/)
{
    const Archive archive(containerContent.localFile()->path());
    if (segment.isEmpty() && !archive.names().isEmpty())
        return FileEntry::folder(containerContent.time(), true);
    if (const zip_int64_t index = archive.find(segment + s_slash); index >= 0)
        return FileEntry::folder(Archive::time(archive.stat(index)), true);
    if (const zip_int64_t index = archive.find(segment); index >= 0) {
        if (segment.endsWith(s_slash))
            throw CoreFailure(s_kindMismatch + segment);
        const zip_stat_t info = archive.stat(index);
        const qint64 size = (info.valid & ZIP_STAT_SIZE) ? qint64(info.size) : -1;
        return FileEntry::file(Archive::time(info), true, size);
    }
    const QString prefix = segment + s_slash;
    const QStringList& names = archive.names();
    for (qsizetype i = 0; i < names.size(); ++i) {
        if (names[i].startsWith(prefix))
            return std::make_shared<FileEntry>(Archive::time(archive.stat(i)), true, true, -1);
    }
    throw FileSystemErrors::failureAt(segment);
}

std::shared_ptr<StreamEntry> ZipArchiveHandler::content(StreamEntry& containerContent,
                                                        const QString& segment,
                                                        ProgressMonitor& /*monitor*/)
{
    const Archive archive(containerContent.localFile()->path());
    const zip_int64_t index = archive.find(segment);
    if (index < 0)
        throw FileSystemErrors::failureAt(segment);
    const zip_stat_t info = archive.stat(index);
    const QString where = archive.path() + u'|' + segment;
    if (!(info.valid & ZIP_STAT_SIZE) || info.size > zip_uint64_t(SIZE_LIMIT))
        throw CoreFailure(where + s_tooLarge);
    const auto size = qint64(info.size);
    const qint64 time = Archive::time(info);
    EntryStream stream(archive, index);
    if (size > MEMORY_LIMIT)
        return readToTempFile(stream, size, time, where);
    std::shared_ptr<ByteContent> bytes;
    try {
        bytes = std::make_shared<ByteContent>(time, qint32(size), stream);
    } catch (const CoreFailure&) {
        if (stream.failedRead())
            throw CoreFailure(where + s_notRead + stream.errorString() + s_close);
        throw CoreFailure(where + s_inconsistent);
    }
    requireEnd(stream, where);
    return bytes;
}

std::shared_ptr<FolderContents> ZipArchiveHandler::listing(StreamEntry& containerContent,
                                                           const QString& segment,
                                                           ProgressMonitor& /*monitor*/)
{
    const Archive archive(containerContent.localFile()->path());
    const QString prefix = segment + s_slash;
    const zip_int64_t own = archive.find(prefix);
    const qint64 time = own >= 0 ? Archive::time(archive.stat(own)) : 0;
    QSet<QString> folders;
    QSet<QString> files;
    const bool root = segment.isEmpty();
    for (const QString& name : archive.names()) {
        if (name.isNull())
            continue;
        if (!root && !name.startsWith(prefix))
            continue;
        const QString rest = root ? name : name.mid(prefix.size());
        if (rest.isEmpty())
            continue;
        const qsizetype slash = rest.indexOf(s_slash);
        if (slash >= 1)
            folders.insert(rest.left(slash));
        else
            files.insert(rest);
    }
    return std::make_shared<FolderContents>(time, QStringList(folders.begin(), folders.end()),
                                            QStringList(files.begin(), files.end()));
}

} // namespace Kelvane::Core
