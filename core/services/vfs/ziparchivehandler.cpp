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

#include <core/services/failures/checks.h>
#include <core/services/failures/failures.h>
#include <core/services/tasks/progressmonitor.h>

#include <QFile>
#include <QHash>
#include <QIODevice>
#include <QSet>
#include <QStringList>

#include <zip.h>

#include <algorithm>
#include <atomic>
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
const QLatin1String s_tooLarge(": the archive entry is too large to read.");
const QLatin1String
    s_inconsistent(": the archive entry holds more or fewer bytes than it declares.");
const QLatin1String s_kindMismatch("An archive entry's name and kind disagree: ");
const QLatin1String s_cancelled(": reading the archive was cancelled.");
const QLatin1String s_archiveFull(
    ": the archive's entries would take more than their share of the temporary folder (");
const QLatin1String
    s_allFull(": the archives' entries would take more than their share of the temporary folder (");
const QLatin1String s_bytes(" bytes)");
const QLatin1String s_close(")");

constexpr QChar s_slash = u'/';
constexpr qint64 s_blockSize = qint64(64) * 1024;
// What the index costs, in about bytes: an entry's time and size; a name kept in a hash
// (its UTF-16 characters, the string's header and the hash node); a folder's record.
constexpr qint64 s_entryWeight = 16;
constexpr qint64 s_nameWeight = 64;
constexpr qint64 s_folderWeight = 64;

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

// One open archive: the file at `path`, named `name` for the user (the file read may be
// a working copy the user never saw).
class Archive
{
public:
    Archive(const QString& path, const QString& name)
        : m_name(name)
    {
        int code = 0;
        m_zip = zip_open(QFile::encodeName(path).constData(), ZIP_RDONLY, &code);
        if (!m_zip)
            throw CoreFailure(name + s_notOpened + zipErrorText(code) + s_close);
    }
    ~Archive() { zip_discard(m_zip); }
    Archive(const Archive&) = delete;
    Archive& operator=(const Archive&) = delete;

    zip_int64_t count() const { return zip_get_num_entries(m_zip, 0); }
    const char* name(zip_int64_t index) const
    {
        return zip_get_name(m_zip, zip_uint64_t(index), ZIP_FL_ENC_GUESS);
    }
    zip_stat_t stat(zip_int64_t index) const
    {
        zip_stat_t info;
        zip_stat_init(&info);
        if (zip_stat_index(m_zip, zip_uint64_t(index), 0, &info) != 0)
            throw CoreFailure(m_name + s_notRead + QString::fromLocal8Bit(zip_strerror(m_zip))
                              + s_close);
        return info;
    }

    zip_t* handle() const { return m_zip; }

private:
    QString m_name;
    zip_t* m_zip = nullptr;
};

// What an archive holds, read once: every entry's time and declared size, the position of
// each name (the first of two entries of one name counts), and for each folder the first
// entry below it and the names of what lies directly in it. Immutable once made.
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

    ZipIndex(const QString& source, const QString& name)
        : EntryInfo(UNKNOWN_TIME)
        , m_source(source)
        , m_name(name)
    { }

    static std::shared_ptr<ZipIndex> build(const QString& source, const QString& shownName,
                                           ProgressMonitor& monitor)
    {
        auto index = std::make_shared<ZipIndex>(source, shownName);
        const Archive archive(source, shownName);
        const zip_int64_t count = archive.count();
        index->m_entries.reserve(size_t(std::max<zip_int64_t>(count, 0)));
        qint64 weight = 8;
        for (zip_int64_t i = 0; i < count; ++i) {
            checkContinue(monitor, shownName);
            const zip_stat_t info = archive.stat(i);
            Entry entry;
            entry.time = (info.valid & ZIP_STAT_MTIME) ? qint64(info.mtime) * 1000 : 0;
            entry.size = (info.valid & ZIP_STAT_SIZE) ? qint64(info.size) : -1;
            index->m_entries.push_back(entry);
            weight += s_entryWeight;
            const char* raw = archive.name(i);
            if (!raw)
                continue;
            const QString name = QString::fromUtf8(raw);
            if (!index->m_positions.contains(name)) {
                index->m_positions.insert(name, i);
                weight += nameWeight(name);
            }
            weight += index->addToFolders(name, i);
        }
        index->m_count = count;
        index->m_weight = weight;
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

private:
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
    std::vector<Entry> m_entries;
    QHash<QString, zip_int64_t> m_positions;
    QHash<QString, Folder> m_folders;
    zip_int64_t m_count = 0;
    qint64 m_weight = 0;
};

// The index of the container's content: the one the resolver keeps for it when it still
// matches that content, else made now (and kept when the content has a path). An archive
// that is a local file is read where it lies; only other contents are copied to a local
// file first.
std::shared_ptr<ZipIndex> indexOf(StreamEntry& containerContent, ProgressMonitor& monitor)
{
    QString source = containerContent.filePath();
    if (source.isEmpty())
        source = containerContent.localFile()->path();
    const std::optional<ItemPath>& path = containerContent.path();
    FileResolver& resolver = FileResolver::instance();
    if (path) {
        auto kept = std::dynamic_pointer_cast<ZipIndex>(resolver.cachedDerived(*path));
        if (kept && kept->source() == source)
            return kept;
    }
    std::shared_ptr<ZipIndex> index
        = ZipIndex::build(source, path ? path->text() : source, monitor);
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

// An entry's bytes in a temporary file, counted against the temporary folder's shares
// while the entry lives.
class ExtractedEntry : public LinkEntry
{
public:
    ExtractedEntry(qint64 time, std::shared_ptr<TempFile> file,
                   std::unique_ptr<DiskReservation> reservation)
        : LinkEntry(time, std::move(file))
        , m_reservation(std::move(reservation))
    { }

private:
    std::unique_ptr<DiskReservation> m_reservation;
};

// Copies the entry into a temporary file: exactly the `declared` bytes, or, when the
// archive declares no size (-1), what the entry gives up to SIZE_LIMIT. Asks the monitor every
// block.
std::shared_ptr<StreamEntry> readToTempFile(EntryStream& stream, qint64 declared, qint64 time,
                                            const QString& where,
                                            std::unique_ptr<DiskReservation> reservation,
                                            ProgressMonitor& monitor)
{
    std::shared_ptr<TempFile> file = FileResolver::instance().tempFolder().newTempFile();
    const std::unique_ptr<AtomicFileOutput> output = file->openOutput();
    QByteArray block(s_blockSize, Qt::Uninitialized);
    const bool known = declared >= 0;
    const qint64 limit = known ? declared : ZipArchiveHandler::SIZE_LIMIT;
    qint64 total = 0;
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
            throw CoreFailure(file->path() + s_notRead + output->errorString() + s_close);
        total += count;
    }
    if (known) {
        requireEnd(stream, where);
    } else if (total == limit) {
        char extra = 0;
        if (stream.read(&extra, 1) > 0)
            throw CoreFailure(where + s_tooLarge);
    }
    output->commit();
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

std::shared_ptr<FileEntry> ZipArchiveHandler::stat(StreamEntry& containerContent,
                                                   const QString& segment, ProgressMonitor& monitor)
{
    const std::shared_ptr<ZipIndex> index = indexOf(containerContent, monitor);
    if (segment.isEmpty() && !index->isEmpty())
        return FileEntry::folder(containerContent.time(), true);
    if (const zip_int64_t position = index->find(segment + s_slash); position >= 0)
        return FileEntry::folder(index->entry(position).time, true);
    if (const zip_int64_t position = index->find(segment); position >= 0) {
        if (segment.endsWith(s_slash))
            throw CoreFailure(s_kindMismatch + segment);
        const ZipIndex::Entry& entry = index->entry(position);
        return FileEntry::file(entry.time, true, entry.size);
    }
    if (!segment.isEmpty()) {
        if (const ZipIndex::Folder* folder = index->folder(segment); folder && folder->first >= 0)
            return std::make_shared<FileEntry>(index->entry(folder->first).time, true, true, -1);
    }
    throw FileSystemErrors::failureAt(segment);
}

std::shared_ptr<StreamEntry> ZipArchiveHandler::content(StreamEntry& containerContent,
                                                        const QString& segment,
                                                        ProgressMonitor& monitor)
{
    const std::shared_ptr<ZipIndex> index = indexOf(containerContent, monitor);
    const zip_int64_t position = index->find(segment);
    if (position < 0)
        throw FileSystemErrors::failureAt(segment);
    const ZipIndex::Entry& entry = index->entry(position);
    const QString where = index->name() + u'|' + segment;
    if (entry.size > SIZE_LIMIT)
        throw CoreFailure(where + s_tooLarge);
    const Archive archive(index->source(), index->name());
    EntryStream stream(archive, position, where);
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
    const zip_int64_t own = index->find(segment + s_slash);
    const qint64 time = own >= 0 ? index->entry(own).time : 0;
    const ZipIndex::Folder* folder = index->folder(segment);
    if (!folder)
        return std::make_shared<FolderContents>(time, QStringList(), QStringList());
    return std::make_shared<FolderContents>(
        time, QStringList(folder->folders.begin(), folder->folders.end()),
        QStringList(folder->files.begin(), folder->files.end()));
}

} // namespace Kelvane::Core
