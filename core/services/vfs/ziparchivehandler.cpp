#include "ziparchivehandler.h"

#include "atomicfileoutput.h"
#include "bytecontent.h"
#include "fileentry.h"
#include "fileresolver.h"
#include "filesystemerrors.h"
#include "foldercontents.h"
#include "linkentry.h"
#include "shownpaths.h"
#include "streamentry.h"
#include "tempfile.h"
#include "tempfolder.h"

#include <core/services/failures/checks.h>
#include <core/services/failures/failures.h>
#include <core/services/tasks/progressmonitor.h>

#include <QFile>
#include <QHash>
#include <QIODevice>
#include <QSet>
#include <QStringList>
#include <QThread>
#include <QUtf8StringView>

#include <zip.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>
#include <vector>

namespace Kelvane::Core {

// Bytes that extracted entries hold in the temporary folder, against a limit. Any thread.
class ZipArchiveHandler::DiskUse
{
public:
    explicit DiskUse(qint64 limit)
        : m_limit(limit)
    { }

    bool tryAdd(qint64 bytes)
    {
        qint64 used = m_used.load();
        do {
            if (used + bytes > m_limit)
                return false;
        } while (!m_used.compare_exchange_weak(used, used + bytes));
        return true;
    }
    void release(qint64 bytes) { m_used -= bytes; }
    qint64 used() const { return m_used.load(); }
    qint64 limit() const { return m_limit; }

private:
    std::atomic<qint64> m_used {0};
    const qint64 m_limit;
};

namespace {

using DiskUse = ZipArchiveHandler::DiskUse;

const QLatin1String s_name("Zip archives");
const QLatin1String s_zip("zip");
const QLatin1String s_jar("jar");
const QLatin1String s_notOpened(": the archive could not be opened (");
const QLatin1String s_notRead(": the archive entry could not be read (");
const QLatin1String
    s_notWritten(": the archive entry could not be written to the temporary folder (");
const QLatin1String s_tooLarge(": the archive entry is too large to read.");
const QLatin1String
    s_inconsistent(": the archive entry holds more or fewer bytes than it declares.");
const QLatin1String s_kindMismatch("An archive entry's name and kind disagree: ");
const QLatin1String s_cancelled(": reading the archive was cancelled.");
const QLatin1String s_archiveFull(
    ": the archive's entries would take more than their share of the temporary folder (");
const QLatin1String
    s_allFull(": the archives' entries would take more than their share of the temporary folder (");
const QLatin1String s_noSpaceLeadIn(": the archive entry takes ");
const QLatin1String s_noSpaceMiddle(" bytes, more than the temporary folder ");
const QLatin1String s_noSpaceTail(" has free (");
const QLatin1String s_noEntryLeadIn("The archive '");
const QLatin1String s_noEntryMiddle("' holds no entry '");
const QLatin1String s_noEntryTail("'.");
const QLatin1String s_bytes(" bytes)");
const QLatin1String s_close(")");

constexpr QChar s_slash = u'/';
constexpr qint64 s_blockSize = qint64(64) * 1024;
// What the index costs, in about bytes: an entry's time and size; a name kept in a hash
// (its UTF-16 characters, the string's header and the hash node); a folder's record.
constexpr qint64 s_entryWeight = 16;
constexpr qint64 s_nameWeight = 64;
constexpr qint64 s_folderWeight = 64;

// How often an archive was opened, for tests.
std::atomic<qint64> s_opened {0};
// Open handles that the kept indexes hold between reads, of all archives together, and how
// many they may hold: each keeps a file open.
std::atomic<int> s_idleHandles {0};
constexpr int s_idleHandleLimit = 64;

qint64 nameWeight(const QString& name)
{
    return 2 * name.size() + s_nameWeight;
}

QString zipErrorText(int code)
{
    zip_error_t error;
    zip_error_init_with_code(&error, code);
    const QString text = QString::fromLocal8Bit(zip_error_strerror(&error));
    zip_error_fini(&error);
    return text;
}

void checkContinue(ProgressMonitor& monitor, const QString& where)
{
    if (!monitor.shouldContinue())
        throw CoreFailure(where + s_cancelled);
}

// The one form in which an entry's name is listed and looked up: a stored name may start
// with "/" or hold "//", which a path to the entry never does.
QString normalName(QString name)
{
    qsizetype doubled = name.indexOf(QLatin1String("//"));
    while (doubled >= 0) {
        name.remove(doubled, 1);
        doubled = name.indexOf(QLatin1String("//"), doubled);
    }
    while (name.startsWith(s_slash))
        name.remove(0, 1);
    return name;
}

quint16 readLittle16(const char* at)
{
    return quint16(quint8(at[0]) | (quint8(at[1]) << 8));
}

quint32 readLittle32(const char* at)
{
    return quint32(readLittle16(at)) | (quint32(readLittle16(at + 2)) << 16);
}

quint64 readLittle64(const char* at)
{
    return quint64(readLittle32(at)) | (quint64(readLittle32(at + 4)) << 32);
}

// The central-directory records that say their name (or comment) is UTF-8 when it is not.
// The archive library refuses a whole archive for one of them, where other tools list it:
// reading the archive through a view in which their flag is cleared opens it, and such a
// name is then shown decoded with replacement characters.
struct FalseUtf8Flags
{
    std::vector<qint64> flagBytes; // the offset of each such record's flag byte, ascending
    QSet<zip_int64_t> entries; // their positions in the directory
};

FalseUtf8Flags findFalseUtf8Flags(const QString& path)
{
    constexpr quint32 s_endSignature = 0x06054b50;
    constexpr quint32 s_locatorSignature = 0x07064b50;
    constexpr quint32 s_end64Signature = 0x06064b50;
    constexpr quint32 s_recordSignature = 0x02014b50;
    constexpr qint64 s_endSize = 22;
    constexpr qint64 s_recordSize = 46;
    constexpr quint16 s_utf8Flag = 0x0800;
    FalseUtf8Flags found;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly) || file.size() < s_endSize)
        return found;
    const qint64 tailStart = std::max<qint64>(0, file.size() - s_endSize - 0xffff);
    if (!file.seek(tailStart))
        return found;
    const QByteArray tail = file.readAll();
    qint64 end = -1;
    for (qint64 at = tail.size() - s_endSize; at >= 0; --at) {
        if (readLittle32(tail.constData() + at) == s_endSignature) {
            end = at;
            break;
        }
    }
    if (end < 0)
        return found;
    quint64 directorySize = readLittle32(tail.constData() + end + 12);
    quint64 directoryStart = readLittle32(tail.constData() + end + 16);
    if ((directorySize == 0xffffffff || directoryStart == 0xffffffff) && end >= 20
        && readLittle32(tail.constData() + end - 20) == s_locatorSignature) {
        const quint64 end64 = readLittle64(tail.constData() + end - 20 + 8);
        QByteArray record(56, Qt::Uninitialized);
        if (!file.seek(qint64(end64)) || file.read(record.data(), 56) != 56
            || readLittle32(record.constData()) != s_end64Signature)
            return found;
        directorySize = readLittle64(record.constData() + 40);
        directoryStart = readLittle64(record.constData() + 48);
    }
    if (directoryStart + directorySize > quint64(file.size()) || !file.seek(qint64(directoryStart)))
        return found;
    const QByteArray directory = file.read(qint64(directorySize));
    const char* bytes = directory.constData();
    zip_int64_t position = 0;
    for (qint64 at = 0; at + s_recordSize <= directory.size(); ++position) {
        if (readLittle32(bytes + at) != s_recordSignature)
            break;
        const quint16 flags = readLittle16(bytes + at + 8);
        const qint64 nameLength = readLittle16(bytes + at + 28);
        const qint64 extraLength = readLittle16(bytes + at + 30);
        const qint64 commentLength = readLittle16(bytes + at + 32);
        const qint64 next = at + s_recordSize + nameLength + extraLength + commentLength;
        if (next > directory.size())
            break;
        const QUtf8StringView name(bytes + at + s_recordSize, nameLength);
        const QUtf8StringView comment(bytes + at + s_recordSize + nameLength + extraLength,
                                      commentLength);
        if ((flags & s_utf8Flag) && (!name.isValidUtf8() || !comment.isValidUtf8())) {
            found.flagBytes.push_back(qint64(directoryStart) + at + 9);
            found.entries.insert(position);
        }
        at = next;
    }
    return found;
}

// A read-only view of an archive file in which the given flag bytes lose their UTF-8 bit:
// a source the archive library reads as it reads a file.
class FlagClearingSource
{
public:
    static zip_source_t* create(const QString& path, std::vector<qint64> flagBytes,
                                zip_error_t* error)
    {
        const int descriptor = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
        if (descriptor < 0) {
            zip_error_set(error, ZIP_ER_OPEN, errno);
            return nullptr;
        }
        struct stat info = {};
        if (::fstat(descriptor, &info) != 0) {
            zip_error_set(error, ZIP_ER_READ, errno);
            ::close(descriptor);
            return nullptr;
        }
        auto* self = new FlagClearingSource(descriptor, info, std::move(flagBytes));
        zip_source_t* source = zip_source_function_create(&FlagClearingSource::call, self, error);
        if (!source)
            delete self;
        return source;
    }

private:
    FlagClearingSource(int descriptor, const struct stat& info, std::vector<qint64> flagBytes)
        : m_descriptor(descriptor)
        , m_size(quint64(info.st_size))
        , m_time(info.st_mtime)
        , m_flagBytes(std::move(flagBytes))
    {
        zip_error_init(&m_error);
    }
    ~FlagClearingSource()
    {
        zip_error_fini(&m_error);
        ::close(m_descriptor);
    }
    FlagClearingSource(const FlagClearingSource&) = delete;
    FlagClearingSource& operator=(const FlagClearingSource&) = delete;

    static zip_int64_t call(void* self, void* data, zip_uint64_t length, zip_source_cmd_t command)
    {
        return static_cast<FlagClearingSource*>(self)->answer(data, length, command);
    }

    zip_int64_t answer(void* data, zip_uint64_t length, zip_source_cmd_t command)
    {
        switch (command) {
        case ZIP_SOURCE_OPEN:
            m_position = 0;
            return 0;
        case ZIP_SOURCE_READ:
            return read(static_cast<char*>(data), length);
        case ZIP_SOURCE_CLOSE:
            return 0;
        case ZIP_SOURCE_STAT: {
            auto* info = static_cast<zip_stat_t*>(data);
            zip_stat_init(info);
            info->size = m_size;
            info->mtime = m_time;
            info->valid |= ZIP_STAT_SIZE | ZIP_STAT_MTIME;
            return sizeof(zip_stat_t);
        }
        case ZIP_SOURCE_ERROR:
            return zip_error_to_data(&m_error, data, length);
        case ZIP_SOURCE_FREE:
            delete this;
            return 0;
        case ZIP_SOURCE_SEEK: {
            const zip_int64_t position
                = zip_source_seek_compute_offset(m_position, m_size, data, length, &m_error);
            if (position < 0)
                return -1;
            m_position = zip_uint64_t(position);
            return 0;
        }
        case ZIP_SOURCE_TELL:
            return zip_int64_t(m_position);
        case ZIP_SOURCE_SUPPORTS:
            return ZIP_SOURCE_SUPPORTS_SEEKABLE;
        default:
            zip_error_set(&m_error, ZIP_ER_OPNOTSUPP, 0);
            return -1;
        }
    }

    zip_int64_t read(char* data, zip_uint64_t length)
    {
        if (m_position >= m_size)
            return 0;
        length = std::min(length, m_size - m_position);
        ssize_t count = -1;
        do {
            count = ::pread(m_descriptor, data, size_t(length), off_t(m_position));
        } while (count < 0 && errno == EINTR);
        if (count < 0) {
            zip_error_set(&m_error, ZIP_ER_READ, errno);
            return -1;
        }
        const qint64 from = qint64(m_position);
        const qint64 to = from + count;
        for (auto at = std::lower_bound(m_flagBytes.begin(), m_flagBytes.end(), from);
             at != m_flagBytes.end() && *at < to; ++at)
            data[*at - from] = char(quint8(data[*at - from]) & ~0x08);
        m_position += zip_uint64_t(count);
        return count;
    }

    int m_descriptor;
    zip_uint64_t m_size;
    time_t m_time;
    zip_uint64_t m_position = 0;
    std::vector<qint64> m_flagBytes;
    zip_error_t m_error;
};

// One open archive: the file at `path`, named `name` for the user (the file read may be
// a working copy the user never saw). One thread at a time: the library's handle is not
// safe to share. Records whose UTF-8 flag lies (`falseFlags`, as found for this file) are
// read with the flag cleared.
class Archive
{
public:
    Archive(const QString& path, const QString& name, const std::vector<qint64>& falseFlags)
        : m_name(name)
    {
        ++s_opened;
        int code = 0;
        if (falseFlags.empty()) {
            m_zip = zip_open(QFile::encodeName(path).constData(), ZIP_RDONLY, &code);
        } else {
            zip_error_t error;
            zip_error_init(&error);
            if (zip_source_t* source = FlagClearingSource::create(path, falseFlags, &error)) {
                m_zip = zip_open_from_source(source, ZIP_RDONLY, &error);
                if (!m_zip)
                    zip_source_free(source);
            }
            code = zip_error_code_zip(&error);
            zip_error_fini(&error);
        }
        if (!m_zip)
            m_failure = code;
    }
    ~Archive()
    {
        if (m_zip)
            zip_discard(m_zip);
    }
    Archive(const Archive&) = delete;
    Archive& operator=(const Archive&) = delete;

    // Whether the archive opened, and the library's error code when not.
    bool isOpen() const { return m_zip != nullptr; }
    int failure() const { return m_failure; }
    void requireOpen() const
    {
        if (!m_zip)
            throw CoreFailure(m_name + s_notOpened + zipErrorText(m_failure) + s_close);
    }

    zip_int64_t count() const { return zip_get_num_entries(m_zip, 0); }
    // The entry's name as stored, and as the library decodes it: UTF-8 when flagged or
    // valid, else as the old code page.
    const char* rawName(zip_int64_t index) const
    {
        return zip_get_name(m_zip, zip_uint64_t(index), ZIP_FL_ENC_RAW);
    }
    const char* name(zip_int64_t index) const
    {
        return zip_get_name(m_zip, zip_uint64_t(index), ZIP_FL_ENC_GUESS);
    }
    zip_stat_t stat(zip_int64_t index) const
    {
        zip_stat_t info;
        zip_stat_init(&info);
        if (zip_stat_index(m_zip, zip_uint64_t(index), ZIP_FL_ENC_RAW, &info) != 0)
            throw CoreFailure(m_name + s_notRead + QString::fromLocal8Bit(zip_strerror(m_zip))
                              + s_close);
        return info;
    }

    zip_t* handle() const { return m_zip; }

private:
    QString m_name;
    zip_t* m_zip = nullptr;
    int m_failure = 0;
};

// What an archive holds, read once: every entry's time and declared size, the position of
// each name (the first of two entries of one name counts), and for each folder the first
// entry below it and the names of what lies directly in it. Immutable once made, but for
// the archive's open handles, which it keeps for as long as it lives so that reading its
// entries opens the archive once: each reader takes a handle of its own and gives it back
// (one per thread that reads at a time, as the library requires).
class ZipIndex : public EntryInfo
{
public:
    struct Entry
    {
        qint64 time = 0;
        qint64 size = -1; // -1: not declared
    };
    struct Folder
    {
        zip_int64_t first = -1; // the first entry whose name starts with the folder's + "/"
        QSet<QString> folders;
        QSet<QString> files;
    };

    // A handle taken from the index, given back when the lease ends. Keeps the index.
    class Lease
    {
    public:
        Lease(std::shared_ptr<const ZipIndex> index, std::unique_ptr<Archive> archive)
            : m_index(std::move(index))
            , m_archive(std::move(archive))
        { }
        ~Lease() { m_index->giveBack(std::move(m_archive)); }
        Lease(const Lease&) = delete;
        Lease& operator=(const Lease&) = delete;

        const Archive& archive() const { return *m_archive; }

    private:
        std::shared_ptr<const ZipIndex> m_index;
        std::unique_ptr<Archive> m_archive;
    };

    // `keepsHandles`: whether handles stay open between reads. Not for a working copy: the
    // index is kept by the resolver past the copy's last user, and a handle kept open
    // would hold the removed copy's space on the disk for as long.
    ZipIndex(const QString& source, const QString& name, bool keepsHandles)
        : EntryInfo(UNKNOWN_TIME)
        , m_source(source)
        , m_name(name)
        , m_keepsHandles(keepsHandles)
    { }
    ~ZipIndex() override { s_idleHandles -= int(m_idle.size()); }
    ZipIndex(const ZipIndex&) = delete;
    ZipIndex& operator=(const ZipIndex&) = delete;

    static std::shared_ptr<ZipIndex> build(const QString& source, const QString& shownName,
                                           bool keepsHandles, ProgressMonitor& monitor)
    {
        auto index = std::make_shared<ZipIndex>(source, shownName, keepsHandles);
        auto archive = std::make_unique<Archive>(source, shownName, index->m_falseFlags);
        if (!archive->isOpen() && archive->failure() == ZIP_ER_INCONS) {
            FalseUtf8Flags found = findFalseUtf8Flags(source);
            if (!found.flagBytes.empty()) {
                index->m_falseFlags = std::move(found.flagBytes);
                index->m_falseNames = std::move(found.entries);
                archive = std::make_unique<Archive>(source, shownName, index->m_falseFlags);
            }
        }
        archive->requireOpen();
        const zip_int64_t count = archive->count();
        index->m_entries.reserve(size_t(std::max<zip_int64_t>(count, 0)));
        qint64 weight = 8;
        for (zip_int64_t i = 0; i < count; ++i) {
            checkContinue(monitor, shownName);
            const zip_stat_t info = archive->stat(i);
            Entry entry;
            entry.time = (info.valid & ZIP_STAT_MTIME) ? qint64(info.mtime) * 1000 : 0;
            entry.size = (info.valid & ZIP_STAT_SIZE) ? qint64(info.size) : -1;
            index->m_entries.push_back(entry);
            weight += s_entryWeight;
            const bool falseName = index->m_falseNames.contains(i);
            const char* raw = falseName ? archive->rawName(i) : archive->name(i);
            if (!raw)
                continue;
            // A name that claims UTF-8 and is not shows its bad bytes as replacement
            // characters; it is still read by its position.
            const QString name = normalName(QString::fromUtf8(raw));
            if (name.isEmpty())
                continue;
            if (!index->m_positions.contains(name)) {
                index->m_positions.insert(name, i);
                weight += nameWeight(name);
            }
            weight += index->addToFolders(name, i);
        }
        index->m_count = count;
        index->m_weight = weight;
        index->giveBack(std::move(archive));
        return index;
    }

    QString source() const { return m_source; }
    /// The archive as the user knows it.
    QString name() const { return m_name; }
    bool isEmpty() const { return m_count <= 0; }
    zip_int64_t find(const QString& name) const { return m_positions.value(name, -1); }
    const Entry& entry(zip_int64_t position) const { return m_entries[size_t(position)]; }
    const Folder* folder(const QString& segment) const
    {
        const auto found = m_folders.constFind(segment);
        return found == m_folders.cend() ? nullptr : &found.value();
    }
    qint64 weight() const override { return m_weight; }

    // An open handle for the calling thread alone: an idle one, or the archive opened anew.
    static std::unique_ptr<Lease> lease(const std::shared_ptr<const ZipIndex>& index)
    {
        std::unique_ptr<Archive> archive;
        {
            const std::lock_guard lock(index->m_mutex);
            if (!index->m_idle.empty()) {
                archive = std::move(index->m_idle.back());
                index->m_idle.pop_back();
                --s_idleHandles;
            }
        }
        if (!archive) {
            archive
                = std::make_unique<Archive>(index->m_source, index->m_name, index->m_falseFlags);
            archive->requireOpen();
        }
        return std::make_unique<Lease>(index, std::move(archive));
    }

private:
    // Keeps a handle for the next reader; more than one per processor, or more than all
    // archives may keep open together, are closed.
    void giveBack(std::unique_ptr<Archive> archive) const
    {
        if (!m_keepsHandles)
            return;
        const std::lock_guard lock(m_mutex);
        if (qsizetype(m_idle.size()) >= std::max(1, QThread::idealThreadCount()))
            return;
        if (++s_idleHandles > s_idleHandleLimit) {
            --s_idleHandles;
            return;
        }
        m_idle.push_back(std::move(archive));
    }

    // Files the name under every folder whose name it starts with; returns the weight
    // added.
    qint64 addToFolders(const QString& name, zip_int64_t position)
    {
        qint64 added = 0;
        const auto file = [&](Folder& folder, const QString& rest) {
            if (rest.isEmpty())
                return;
            const qsizetype slash = rest.indexOf(s_slash);
            QSet<QString>& names = slash >= 1 ? folder.folders : folder.files;
            const QString child = slash >= 1 ? rest.left(slash) : rest;
            if (!names.contains(child)) {
                names.insert(child);
                added += nameWeight(child);
            }
        };
        // The root lists every name by its part before the first "/".
        file(m_folders[QString()], name);
        for (qsizetype at = name.indexOf(s_slash, 1); at >= 1; at = name.indexOf(s_slash, at + 1)) {
            const QString key = name.left(at);
            auto found = m_folders.find(key);
            if (found == m_folders.end()) {
                found = m_folders.insert(key, Folder());
                added += nameWeight(key) + s_folderWeight;
            }
            if (found->first < 0)
                found->first = position;
            file(*found, name.mid(at + 1));
        }
        return added;
    }

    QString m_source;
    QString m_name;
    bool m_keepsHandles;
    std::vector<qint64> m_falseFlags;
    QSet<zip_int64_t> m_falseNames;
    std::vector<Entry> m_entries;
    QHash<QString, zip_int64_t> m_positions;
    QHash<QString, Folder> m_folders;
    zip_int64_t m_count = 0;
    qint64 m_weight = 0;
    mutable std::mutex m_mutex;
    mutable std::vector<std::unique_ptr<Archive>> m_idle; // guarded by m_mutex
};

// The archive as the user knows it: its path without the local disk's id; a working copy
// that has no path of its own by its file.
QString shownArchive(StreamEntry& containerContent, const QString& source)
{
    const std::optional<ItemPath>& path = containerContent.path();
    return path ? ShownPaths::path(*path) : source;
}

// The index of the container's content: the one the resolver keeps for it when it still
// matches that content, else made now (and kept when the content has a path). An archive
// that is a local file is read where it lies; only other contents are copied to a local
// file first.
std::shared_ptr<ZipIndex> indexOf(StreamEntry& containerContent, ProgressMonitor& monitor)
{
    QString source = containerContent.filePath();
    const bool workingCopy = source.isEmpty();
    if (workingCopy)
        source = containerContent.localFile()->path();
    const std::optional<ItemPath>& path = containerContent.path();
    FileResolver& resolver = FileResolver::instance();
    if (path) {
        auto kept = std::dynamic_pointer_cast<ZipIndex>(resolver.cachedDerived(*path));
        if (kept && kept->source() == source)
            return kept;
    }
    std::shared_ptr<ZipIndex> index
        = ZipIndex::build(source, shownArchive(containerContent, source), !workingCopy, monitor);
    if (path)
        resolver.putDerived(*path, index);
    return index;
}

// The decompressed bytes of one entry as a sequential stream; a read that fails is an error
// of the stream.
class EntryStream : public QIODevice
{
public:
    EntryStream(const Archive& archive, zip_int64_t index, const QString& where)
    {
        m_file = zip_fopen_index(archive.handle(), zip_uint64_t(index), 0);
        if (!m_file)
            throw CoreFailure(where + s_notRead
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

// Bytes of the temporary folder taken by one extracted entry, from its archive's share
// and from the share of all archives; given back when the entry goes.
class DiskReservation
{
public:
    DiskReservation(std::shared_ptr<DiskUse> archive, std::shared_ptr<DiskUse> total)
        : m_archive(std::move(archive))
        , m_total(std::move(total))
    { }
    ~DiskReservation()
    {
        m_archive->release(m_bytes);
        m_total->release(m_bytes);
    }
    DiskReservation(const DiskReservation&) = delete;
    DiskReservation& operator=(const DiskReservation&) = delete;

    void add(qint64 bytes, const QString& where)
    {
        if (!m_archive->tryAdd(bytes))
            throw CoreFailure(where + s_archiveFull + QString::number(m_archive->limit())
                              + s_bytes);
        if (!m_total->tryAdd(bytes)) {
            m_archive->release(bytes);
            throw CoreFailure(where + s_allFull + QString::number(m_total->limit()) + s_bytes);
        }
        m_bytes += bytes;
    }

private:
    std::shared_ptr<DiskUse> m_archive;
    std::shared_ptr<DiskUse> m_total;
    qint64 m_bytes = 0;
};

// An entry's bytes in a temporary file (its working copy), counted against the temporary
// folder's shares while the entry lives. Its users alone keep it: the resolver only
// observes it, so the file goes when the last comparison that reads it lets go.
class ExtractedEntry : public LinkEntry
{
public:
    ExtractedEntry(qint64 time, std::shared_ptr<TempFile> file,
                   std::unique_ptr<DiskReservation> reservation)
        : LinkEntry(time, std::move(file))
        , m_reservation(std::move(reservation))
    { }

    bool isHeldByUsers() const override { return true; }

private:
    std::unique_ptr<DiskReservation> m_reservation;
};

// The bytes free to the user in the folder; -1 when the system does not say.
qint64 freeSpace(const QString& folder)
{
    struct statvfs info = {};
    if (::statvfs(QFile::encodeName(folder).constData(), &info) != 0)
        return -1;
    return qint64(info.f_bavail) * qint64(info.f_frsize);
}

// Copies the entry into a temporary file: exactly the `declared` bytes, or, when the
// archive declares no size (-1), what the entry gives up to SIZE_LIMIT. An entry that
// declares more than the temporary folder has free is refused before anything is written.
// Asks the monitor every block.
std::shared_ptr<StreamEntry> readToTempFile(EntryStream& stream, qint64 declared, qint64 time,
                                            const QString& where,
                                            std::unique_ptr<DiskReservation> reservation,
                                            ProgressMonitor& monitor)
{
    TempFolder& folder = FileResolver::instance().tempFolder();
    if (declared > 0) {
        const qint64 free = freeSpace(folder.folder());
        if (free >= 0 && declared > free)
            throw CoreFailure(where + s_noSpaceLeadIn + QString::number(declared) + s_noSpaceMiddle
                              + folder.folder() + s_noSpaceTail + QString::number(free) + s_bytes);
    }
    std::shared_ptr<TempFile> file = folder.newTempFile();
    const std::unique_ptr<AtomicFileOutput> output = file->openOutput();
    QByteArray block(s_blockSize, Qt::Uninitialized);
    const bool known = declared >= 0;
    const qint64 limit = known ? declared : ZipArchiveHandler::SIZE_LIMIT;
    qint64 total = 0;
    const auto notWritten = [&] {
        return CoreFailure(where + s_notWritten + output->errorString() + s_close);
    };
    while (total < limit) {
        checkContinue(monitor, where);
        const qint64 wanted = std::min<qint64>(s_blockSize, limit - total);
        const qint64 count = stream.read(block.data(), wanted);
        if (count <= 0 && stream.failedRead())
            throw CoreFailure(where + s_notRead + stream.errorString() + s_close);
        if (count <= 0) {
            if (!known)
                break;
            throw CoreFailure(where + s_inconsistent);
        }
        reservation->add(count, where);
        if (output->write(block.constData(), count) != count)
            throw notWritten();
        total += count;
    }
    if (known) {
        requireEnd(stream, where);
    } else if (total == limit) {
        char extra = 0;
        if (stream.read(&extra, 1) > 0)
            throw CoreFailure(where + s_tooLarge);
    }
    try {
        output->commit();
    } catch (const CoreFailure&) {
        throw notWritten();
    }
    return std::make_shared<ExtractedEntry>(time, std::move(file), std::move(reservation));
}

} // namespace

std::shared_ptr<ZipArchiveHandler::DiskUse> ZipArchiveHandler::archiveShare(const QString& source)
{
    const std::lock_guard lock(m_mutex);
    for (auto at = m_archives.begin(); at != m_archives.end();) {
        if (at->second.expired())
            at = m_archives.erase(at);
        else
            ++at;
    }
    std::weak_ptr<DiskUse>& share = m_archives[source];
    std::shared_ptr<DiskUse> use = share.lock();
    if (!use) {
        use = std::make_shared<DiskUse>(m_archiveLimit);
        share = use;
    }
    return use;
}

ZipArchiveHandler::ZipArchiveHandler(qint64 archiveDiskLimit, qint64 totalDiskLimit)
    : FileHandler(s_name, {s_zip, s_jar})
    , m_total(std::make_shared<DiskUse>(totalDiskLimit))
    , m_archiveLimit(archiveDiskLimit)
{ }

ZipArchiveHandler::~ZipArchiveHandler() = default;

qint64 ZipArchiveHandler::diskUsed() const
{
    return m_total->used();
}

qint64 ZipArchiveHandler::archivesOpened()
{
    return s_opened.load();
}

std::shared_ptr<FileEntry> ZipArchiveHandler::stat(StreamEntry& containerContent,
                                                   const QString& segment, ProgressMonitor& monitor)
{
    const std::shared_ptr<ZipIndex> index = indexOf(containerContent, monitor);
    const QString name = normalName(segment);
    if (name.isEmpty() && !index->isEmpty())
        return FileEntry::folder(containerContent.time(), true);
    if (const zip_int64_t position = index->find(name + s_slash); position >= 0)
        return FileEntry::folder(index->entry(position).time, true);
    if (const zip_int64_t position = index->find(name); position >= 0) {
        if (name.endsWith(s_slash))
            throw CoreFailure(s_kindMismatch + segment);
        const ZipIndex::Entry& entry = index->entry(position);
        return FileEntry::file(entry.time, true, entry.size);
    }
    if (!name.isEmpty()) {
        if (const ZipIndex::Folder* folder = index->folder(name); folder && folder->first >= 0)
            return std::make_shared<FileEntry>(index->entry(folder->first).time, true, true, -1);
    }
    throw CoreFailure(s_noEntryLeadIn + index->name() + s_noEntryMiddle + segment + s_noEntryTail);
}

std::shared_ptr<StreamEntry> ZipArchiveHandler::content(StreamEntry& containerContent,
                                                        const QString& segment,
                                                        ProgressMonitor& monitor)
{
    const std::shared_ptr<ZipIndex> index = indexOf(containerContent, monitor);
    const QString name = normalName(segment);
    const zip_int64_t position = index->find(name);
    if (position < 0)
        throw CoreFailure(s_noEntryLeadIn + index->name() + s_noEntryMiddle + segment
                          + s_noEntryTail);
    const ZipIndex::Entry& entry = index->entry(position);
    const QString where = index->name() + u'|' + name;
    if (entry.size > SIZE_LIMIT)
        throw CoreFailure(where + s_tooLarge);
    const std::unique_ptr<ZipIndex::Lease> lease = ZipIndex::lease(index);
    EntryStream stream(lease->archive(), position, where);
    if (entry.size < 0 || entry.size > MEMORY_LIMIT) {
        return readToTempFile(
            stream, entry.size, entry.time, where,
            std::make_unique<DiskReservation>(archiveShare(index->source()), m_total), monitor);
    }
    std::shared_ptr<ByteContent> bytes;
    try {
        bytes = std::make_shared<ByteContent>(entry.time, qint32(entry.size), stream);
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
                                                           ProgressMonitor& monitor)
{
    const std::shared_ptr<ZipIndex> index = indexOf(containerContent, monitor);
    const QString name = normalName(segment);
    const zip_int64_t own = index->find(name + s_slash);
    const qint64 time = own >= 0 ? index->entry(own).time : 0;
    const ZipIndex::Folder* folder = index->folder(name);
    if (!folder)
        return std::make_shared<FolderContents>(time, QStringList(), QStringList());
    return std::make_shared<FolderContents>(
        time, QStringList(folder->folders.begin(), folder->folders.end()),
        QStringList(folder->files.begin(), folder->files.end()));
}

} // namespace Kelvane::Core
