/*
 * Reads a zipped model package into one tree. libzip pulls bytes from a Qt stream through a
 * callback, PackageReader picks the parts and their order, and ArchiveModelXmlHandler turns XML
 * events into sections and leaves. A section that refers to another part stays empty and is queued
 * until that part is read into it. Problems end in three ways: an exception when there is nothing
 * to return, a stored failure that keeps the tree built so far, or an omission that names a
 * skipped part while reading goes on.
 */
#include "archivemodelreader.h"

#include "modelformat.h"

#include <core/services/collections/keyvalueleaf.h>
#include <core/services/failures/failures.h>
#include <core/services/text/parseproblem.h>
#include <core/services/vfs/fileitem.h>
#include <core/services/vfs/resultholder.h>
#include <core/services/vfs/streamentry.h>
#include <core/services/vfs/tempfile.h>

#include <QFile>
#include <QHash>
#include <QIODevice>
#include <QRegularExpression>
#include <QSet>
#include <QStringList>
#include <QXmlStreamReader>

#include <zip.h>

#include <algorithm>
#include <cerrno>
#include <deque>

namespace Kelvane::BlockDiagram {

namespace {

using Core::KeyValueLeaf;
using Core::TreeNode;

const QLatin1String s_noEntry("The archive holds no model entry ");
const QLatin1String s_notArchive("%1 cannot be read as a zip archive: %2");
const QLatin1String s_inflateFailed("%1: the model entry cannot be inflated: %2");
const QLatin1String s_tooLarge("The model entry inflates beyond %1 bytes");
const QLatin1String s_tooLong("A value or tag is longer than %1 bytes");
const QLatin1String s_tooDeep("Sections are nested deeper than %1 levels");
const QLatin1String s_doctype("The model entry declares a document type, which is not read");
const QLatin1String s_partSource("%1 [%2]");
const QLatin1String s_defaultsWithoutModel("The part %1 was not read: the package holds no model");
const QLatin1String s_badReference("A %1 refers to \"%2\", which names no part; it was not read");
const QLatin1String s_missingPart("The part %1 is missing; its %2 was not read");
const QLatin1String s_partTwice("The part %1 is referred to more than once; it was read once");
const QLatin1String s_partUnreadable("The part %1 cannot be inflated (%2); it was not read");
const QLatin1String s_unexpectedTop("The part %1 holds a %2 where a %3 belongs; it was not read");
const QLatin1String s_unreferenced("Parts of the package that nothing refers to were not read: %1");
const QLatin1String s_andMore("and %1 more");
const QLatin1String s_omissionSeparator(": ");
constexpr qsizetype s_namesListed = 10;

constexpr zip_uint64_t s_chunk = zip_uint64_t(64) * 1024;

// Thrown within parseEntry to leave its nested loops; the handler there adds the source, line and
// column before the failure is stored.
struct Stop
{
    QString message;
};

// A libzip source over a seekable Qt stream, so that the archive is read where it lies.
struct DeviceSource
{
    // Borrowed from the caller of read(); it has to stay open until the archive is discarded.
    QIODevice* device;
    zip_error_t error;
};

// Answers libzip's requests with the device. A failing command stores its reason in source->error
// and returns -1; libzip then fetches the reason through ZIP_SOURCE_ERROR. Write commands are not
// in the supported set, which suits an archive opened read-only.
zip_int64_t deviceCallback(void* state, void* data, zip_uint64_t length, zip_source_cmd_t command)
{
    auto* source = static_cast<DeviceSource*>(state);
    QIODevice& device = *source->device;
    switch (command) {
    case ZIP_SOURCE_OPEN:
        // Each opening starts at the first byte, wherever the device was left before.
        if (!device.seek(0)) {
            zip_error_set(&source->error, ZIP_ER_SEEK, EIO);
            return -1;
        }
        return 0;
    case ZIP_SOURCE_READ: {
        const qint64 read = device.read(static_cast<char*>(data), qint64(length));
        if (read < 0) {
            zip_error_set(&source->error, ZIP_ER_READ, EIO);
            return -1;
        }
        return read;
    }
    // Closing leaves the device open, since libzip may open the source again and the device
    // belongs to the caller.
    case ZIP_SOURCE_CLOSE:
        return 0;
    case ZIP_SOURCE_STAT: {
        auto* stat = static_cast<zip_stat_t*>(data);
        zip_stat_init(stat);
        // Only the size is known here, so only its bit is set in valid; libzip ignores the fields
        // without a bit.
        stat->size = zip_uint64_t(device.size());
        stat->valid |= ZIP_STAT_SIZE;
        return sizeof(zip_stat_t);
    }
    case ZIP_SOURCE_ERROR:
        return zip_error_to_data(&source->error, data, length);
    // Nothing to release: the DeviceSource lives on the stack of read(), which also finishes its
    // error.
    case ZIP_SOURCE_FREE:
        return 0;
    case ZIP_SOURCE_SEEK: {
        // Works out the absolute position for seeks from the start, the current position or the
        // end, and refuses one outside the stream with the error already set.
        const zip_int64_t offset = zip_source_seek_compute_offset(
            zip_uint64_t(device.pos()), zip_uint64_t(device.size()), data, length, &source->error);
        if (offset < 0)
            return -1;
        if (!device.seek(offset)) {
            zip_error_set(&source->error, ZIP_ER_SEEK, EIO);
            return -1;
        }
        return 0;
    }
    case ZIP_SOURCE_TELL:
        return device.pos();
    case ZIP_SOURCE_SUPPORTS:
        // The list of commands has variable length, and -1 marks its end.
        return zip_source_make_command_bitmap(
            ZIP_SOURCE_OPEN, ZIP_SOURCE_READ, ZIP_SOURCE_CLOSE, ZIP_SOURCE_STAT, ZIP_SOURCE_ERROR,
            ZIP_SOURCE_FREE, ZIP_SOURCE_SEEK, ZIP_SOURCE_TELL, ZIP_SOURCE_SUPPORTS, -1);
    default:
        zip_error_set(&source->error, ZIP_ER_OPNOTSUPP, 0);
        return -1;
    }
}

// Discarding frees the archive without writing anything back, and releases the source it owns.
struct ArchiveCloser
{
    void operator()(zip_t* archive) const { zip_discard(archive); }
};
struct FileCloser
{
    void operator()(zip_file_t* file) const { zip_fclose(file); }
};

// What ends the reading of the whole package: the failure is in the result.
struct Stopped
{
};

// A zip entry, inflated as it is read.
class ZipPart : public PackagePart
{
public:
    explicit ZipPart(zip_file_t* file)
        : m_file(file)
    { }

    // Passes on libzip's result: a positive count of bytes, 0 at the end of the entry, -1 on
    // failure. parseEntry relies on telling these three apart.
    qint64 read(char* data, qint64 size) override
    {
        return zip_fread(m_file.get(), data, zip_uint64_t(size));
    }
    QString errorText() const override
    {
        return QString::fromUtf8(zip_file_strerror(m_file.get()));
    }

private:
    std::unique_ptr<zip_file_t, FileCloser> m_file;
};

// Offers the entries of an open archive by name. The archive is borrowed, so it must outlive this
// object and the parts opened from it.
class ZipParts : public PackageParts
{
public:
    explicit ZipParts(zip_t* archive)
        : m_archive(archive)
    {
        // The count is checked before the names are gathered, so an archive over the limit is
        // refused without building the index.
        const zip_int64_t count = zip_get_num_entries(m_archive, 0);
        if (count > ReadLimits::MAX_PARTS)
            throw Core::CoreFailure(ReadLimits::tooManyPartsText());
        for (zip_int64_t i = 0; i < count; ++i) {
            const char* name = zip_get_name(m_archive, zip_uint64_t(i), ZIP_FL_ENC_GUESS);
            // The first entry of a name is the one read, as a single-entry reader would.
            if (name && !m_entries.contains(QString::fromUtf8(name))) {
                m_entries.insert(QString::fromUtf8(name), zip_uint64_t(i));
                m_names.append(QString::fromUtf8(name));
            }
        }
    }

    QStringList names() const override { return m_names; }
    std::unique_ptr<PackagePart> open(const QString& name, QString& reason) override
    {
        // The name has to be one from names(): value() gives index 0 for an unknown one.
        // PackageReader checks its own set of names before it asks.
        zip_file_t* file = zip_fopen_index(m_archive, m_entries.value(name), 0);
        if (!file) {
            reason = QString::fromUtf8(zip_strerror(m_archive));
            return nullptr;
        }
        return std::make_unique<ZipPart>(file);
    }

private:
    zip_t* m_archive;
    QHash<QString, zip_uint64_t> m_entries;
    QStringList m_names;
};

// Reads the parts of one package into one tree through one handler, so that the limits on
// bytes, nodes and depth count the package as a whole.
class PackageReader
{
public:
    PackageReader(PackageParts& parts, const QString& pathText)
        : m_parts(parts)
        , m_pathText(pathText)
    { }

    // The order matters. The model entry comes first because the defaults are merged into a
    // section it creates; the chart parts follow, and only then are references resolved, so that
    // those from all of these parts are waiting. Unreferenced parts can be told only after that.
    // The result is moved out at the end, so a reader serves for one call.
    ModelRead read()
    {
        for (const QString& name : m_parts.names())
            m_entries.insert(name);
        // Without the model entry there is no tree to show, so this is thrown rather than kept in
        // the result.
        if (!m_entries.contains(ModelFormat::MODEL_ENTRY_NAME))
            throw Core::IllegalArgument(s_noEntry + ModelFormat::MODEL_ENTRY_NAME);
        m_result.root = std::make_unique<TreeNode>(nullptr, ModelFormat::ROOT_NAME);
        m_result.packaged = true;
        m_handler = std::make_unique<ArchiveModelXmlHandler>(*m_result.root);
        try {
            readPart(ModelFormat::MODEL_ENTRY_NAME, *m_result.root, 0, QString());
            readDefaults();
            for (const QLatin1StringView chartPart : ModelFormat::CHART_PART_NAMES) {
                if (m_entries.contains(chartPart))
                    readPart(chartPart, *m_result.root, 0, QString());
            }
            resolveReferences();
            reportUnreferencedParts();
        } catch (const Stopped&) {
            // The failure says where; what came before stays.
        }
        return std::move(m_result);
    }

private:
    QString partSource(const QString& part) const
    {
        // Failures in the model entry carry the plain path, those in another part the path with
        // the part in brackets. Giving both texts to one arg() call keeps a "%2" within the path
        // from being replaced.
        return part == ModelFormat::MODEL_ENTRY_NAME ? m_pathText
                                                     : QString(s_partSource).arg(m_pathText, part);
    }

    // Records a part that was skipped, without ending the read. The exception is stored for the
    // caller and not thrown.
    void omit(const QString& message)
    {
        m_result.omissions.push_back(std::make_exception_ptr(
            Core::ParseProblem(m_pathText + s_omissionSeparator + message)));
    }

    // The top section of the model entry that the defaults belong to.
    TreeNode* modelSection() const
    {
        // Looks only at direct children of the root and takes the first that bears one of the
        // three names.
        for (const auto& child : m_result.root->children()) {
            const QString name = child->name();
            if (name == ModelFormat::MODEL_SECTION || name == ModelFormat::MODEL_SECTION_ALT
                || name == ModelFormat::MODEL_SECTION_SUBSYSTEM)
                return child.get();
        }
        return nullptr;
    }

    void readDefaults()
    {
        if (!m_entries.contains(ModelFormat::DEFAULTS_PART_NAME))
            return;
        TreeNode* model = modelSection();
        if (!model) {
            omit(QString(s_defaultsWithoutModel).arg(ModelFormat::DEFAULTS_PART_NAME));
            return;
        }
        // The model section is itself at depth 1, so sections from the defaults count on from
        // there. The part's top element is merged into that section instead of becoming a child of
        // it.
        readPart(ModelFormat::DEFAULTS_PART_NAME, *model, 1, ModelFormat::DEFAULTS_PART_ELEMENT);
    }

    // Reads every part that a read part refers to, breadth first, each into the section
    // that stands for it.
    void resolveReferences()
    {
        std::deque<ArchiveModelXmlHandler::Reference> pending;
        // Takes over what the handler has gathered since the last call. It runs once before the
        // loop and again after each reference, so references found inside a part join the end of
        // the queue.
        const auto collect = [this, &pending] {
            for (auto& reference : m_handler->takeReferences())
                pending.push_back(std::move(reference));
        };
        collect();
        while (!pending.empty()) {
            const ArchiveModelXmlHandler::Reference reference = pending.front();
            pending.pop_front();
            const QString kind = reference.section->name();
            // The kind of the section decides the folder: a system looks in the system folder, any
            // other reference in the chart folder.
            const QLatin1StringView folder = kind == ModelFormat::SYSTEM_SECTION
                ? ModelFormat::SYSTEM_PART_FOLDER
                : ModelFormat::CHART_PART_FOLDER;
            // Letters, digits, underscore, dot and hyphen are allowed, so a target with a slash or
            // an empty one is refused. As dots are allowed, "a..b" passes the pattern and needs
            // the separate test for "..". The pattern is compiled once per thread.
            thread_local const QRegularExpression plainName(QStringLiteral("^[A-Za-z0-9_.-]+$"));
            const QString part = folder + reference.target + ModelFormat::PART_SUFFIX;
            // The checks go from the name's form to its presence to earlier use. The last one also
            // ends cycles: a part that refers to itself is already in m_read when its reference
            // comes up, so the loop cannot go round for ever.
            bool read = false;
            if (!plainName.match(reference.target).hasMatch()
                || reference.target.contains(QLatin1String("..")))
                omit(QString(s_badReference).arg(kind, reference.target));
            else if (!m_entries.contains(part))
                omit(QString(s_missingPart).arg(part, kind));
            else if (m_read.contains(part))
                omit(QString(s_partTwice).arg(part));
            else
                read = readPart(part, *reference.section, reference.depth, kind);
            // An empty subsystem shows where the missing system belongs; an empty chart
            // would be a chart without an id, a second problem for the same part.
            if (!read && kind != ModelFormat::SYSTEM_SECTION)
                reference.section->parent()->takeChild(reference.section);
            collect();
        }
    }

    // Parts of systems and charts that nothing referred to hold what the model does not
    // show; they are named rather than left out silently.
    void reportUnreferencedParts()
    {
        QStringList unread;
        // Considers only names with the part suffix that lie directly in one of the two folders; a
        // further slash after the folder rules a name out.
        for (const QString& name : m_entries) {
            if (m_read.contains(name) || !name.endsWith(ModelFormat::PART_SUFFIX))
                continue;
            bool isChartPart = false;
            for (const QLatin1StringView chartPart : ModelFormat::CHART_PART_NAMES)
                isChartPart = isChartPart || name == chartPart;
            if (isChartPart)
                continue;
            for (const QLatin1StringView folder :
                 {ModelFormat::SYSTEM_PART_FOLDER, ModelFormat::CHART_PART_FOLDER}) {
                const QStringView rest = QStringView(name).mid(folder.size());
                if (name.startsWith(folder) && !rest.contains(QLatin1Char('/')))
                    unread.append(name);
            }
        }
        if (unread.isEmpty())
            return;
        // The set has no fixed order, so sorting makes the message the same from run to run.
        std::sort(unread.begin(), unread.end());
        const qsizetype total = unread.size();
        // With 13 names the first 10 are listed, followed by "and 3 more". The total is taken
        // before the list is cut.
        if (total > s_namesListed) {
            unread.resize(s_namesListed);
            unread.append(QString(s_andMore).arg(total - s_namesListed));
        }
        omit(QString(s_unreferenced).arg(unread.join(QLatin1String(", "))));
    }

    // Reads one part into `start`; false when it was left out and named (a part that cannot
    // be inflated or whose top element is not the one expected). Any other failure stops the
    // whole read.
    bool readPart(const QString& part, TreeNode& start, int depth, const QString& mergedTop)
    {
        // Marked before the part is opened, so one that fails is neither tried again nor listed
        // later as unreferenced.
        m_read.insert(part);
        QString reason;
        const std::unique_ptr<PackagePart> entry = m_parts.open(part, reason);
        if (!entry) {
            // The model entry is the base for everything else, so failing to open it is thrown;
            // another part is merely left out.
            if (part == ModelFormat::MODEL_ENTRY_NAME)
                throw Core::CoreFailure(QString(s_inflateFailed).arg(m_pathText, reason));
            omit(QString(s_partUnreadable).arg(part, reason));
            return false;
        }
        // Has to come before parsing: it points the handler at the new start and clears what the
        // part before left behind.
        m_handler->beginPart(start, depth, mergedTop);
        try {
            parseEntry(entry.get(), partSource(part));
        } catch (const ArchiveModelXmlHandler::UnexpectedTop& unexpected) {
            // The handler throws this before it adds anything, so the section is still as it was.
            omit(QString(s_unexpectedTop).arg(part, unexpected.found, mergedTop));
            return false;
        }
        return true;
    }

    // Feeds the entry to the XML reader chunk by chunk and hands each event to the handler.
    void parseEntry(PackagePart* entry, const QString& source)
    {
        ArchiveModelXmlHandler& handler = *m_handler;
        QXmlStreamReader xml;
        handler.setDocumentLocator(&xml);
        QByteArray buffer(qsizetype(s_chunk), Qt::Uninitialized);
        // Bytes fed since the last complete token. It grows only while one token spans several
        // chunks.
        qint64 unparsed = 0;
        bool atEnd = false;
        try {
            while (true) {
                const qint64 read = entry->read(buffer.data(), qint64(s_chunk));
                if (read < 0)
                    throw Core::CoreFailure(
                        QString(s_inflateFailed).arg(source, entry->errorText()));
                if (read == 0) {
                    atEnd = true;
                } else {
                    m_bytes += read;
                    // m_bytes runs on across parts, so many small parts reach the limit just as
                    // one large part does.
                    if (m_bytes > ReadLimits::MAX_CONTENT_BYTES)
                        throw Stop {QString(s_tooLarge).arg(ReadLimits::MAX_CONTENT_BYTES)};
                    // The bytes are copied, as the buffer is overwritten by the next read.
                    xml.addData(QByteArray(buffer.constData(), qsizetype(read)));
                    unparsed += read;
                }
                // Drains the tokens the chunk completes. Invalid comes both for malformed XML and
                // for data that merely ran out; the error check after the loop separates them.
                while (!xml.atEnd()) {
                    const QXmlStreamReader::TokenType token = xml.readNext();
                    if (token == QXmlStreamReader::Invalid)
                        break;
                    unparsed = 0;
                    switch (token) {
                    // Entities are declared in a document type, and text they expand to would not
                    // show in the count of inflated bytes.
                    case QXmlStreamReader::DTD:
                        throw Stop {s_doctype};
                    case QXmlStreamReader::StartElement:
                        handler.startElement(xml.qualifiedName().toString(), xml.attributes());
                        break;
                    case QXmlStreamReader::EndElement:
                        handler.endElement(xml.qualifiedName().toString());
                        break;
                    case QXmlStreamReader::Characters:
                        handler.characters(xml.text());
                        break;
                    default:
                        break;
                    }
                }
                if (xml.hasError()) {
                    // Running out of data between chunks is normal and asks for the next one. Once
                    // the entry has ended, the same error means that the document is cut short,
                    // and it is reported below.
                    if (xml.error() == QXmlStreamReader::PrematureEndOfDocumentError && !atEnd) {
                        // One token can hold no more than a value may.
                        if (unparsed > ReadLimits::MAX_VALUE_BYTES)
                            throw Stop {QString(s_tooLong).arg(ReadLimits::MAX_VALUE_BYTES)};
                        continue;
                    }
                    throw Stop {xml.errorString()};
                }
                if (xml.atEnd() || atEnd)
                    return;
            }
        } catch (const Stop& stop) {
            // The position is that of the XML reader when it stopped, within this part and not
            // within the package.
            m_result.failure = std::make_exception_ptr(Core::ParseProblem::atColumn(
                source, int(xml.lineNumber()), int(xml.columnNumber()), stop.message));
            throw Stopped {};
        } catch (const Core::UncheckedFailure& failure) {
            // The handler's limits.
            m_result.failure = std::make_exception_ptr(
                Core::ParseProblem::atColumn(source, int(xml.lineNumber()), int(xml.columnNumber()),
                                             Core::failureMessage(failure)));
            throw Stopped {};
        }
    }

    PackageParts& m_parts;
    QString m_pathText;
    // Names of the entries in the package, filled once at the start of read().
    QSet<QString> m_entries;
    // Parts that were tried, whether or not they could be read.
    QSet<QString> m_read;
    // Inflated bytes of the parts read so far, never reset between them.
    qint64 m_bytes = 0;
    ModelRead m_result;
    // One handler serves all parts, which keeps its node count and its gathered references
    // together. It points into the tree owned by m_result.
    std::unique_ptr<ArchiveModelXmlHandler> m_handler;
};

ModelRead readArchive(zip_t* opened, const QString& pathText)
{
    // Declared before the parts so that it is destroyed after them; an entry must be closed before
    // its archive is discarded.
    const std::unique_ptr<zip_t, ArchiveCloser> archive(opened);
    ZipParts parts(archive.get());
    return PackageReader(parts, pathText).read();
}

QString zipErrorText(zip_error_t& error)
{
    // The text is copied before the error is finished, because libzip may own the memory behind
    // it. The error cannot be read again afterwards.
    const QString text = QString::fromUtf8(zip_error_strerror(&error));
    zip_error_fini(&error);
    return text;
}

} // namespace

// Reads straight from the stream where it can seek. A zip keeps its directory at the end, so a
// sequential stream has to be replaced by a file.
ModelRead ArchiveModelReader::read(const Core::ResultHolder& input)
{
    const std::shared_ptr<Core::StreamEntry> content = input.content();
    const QString pathText = input.item().path().text();
    std::unique_ptr<QIODevice> device = content->openInput();
    if (!device->isSequential())
        return read(*device, pathText);
    // A stream that cannot seek is read from the local copy of the bytes.
    QFile file(content->localFile()->path());
    if (!file.open(QIODevice::ReadOnly))
        throw Core::CoreFailure(QString(s_notArchive).arg(pathText, file.errorString()));
    return read(file, pathText);
}

// Opens the archive over the device and sees to it that libzip's objects are released in order. A
// package that cannot be opened is thrown, with the path and libzip's reason in the message.
ModelRead ArchiveModelReader::read(QIODevice& archive, const QString& pathText)
{
    // libzip keeps the address of this state for as long as the source lives, so it must outlast
    // the archive. readArchive discards the archive before it returns or throws.
    DeviceSource state {&archive, {}};
    zip_error_init(&state.error);
    zip_error_t error;
    zip_error_init(&error);
    zip_source_t* source = zip_source_function_create(deviceCallback, &state, &error);
    if (!source)
        throw Core::CoreFailure(QString(s_notArchive).arg(pathText, zipErrorText(error)));
    // On success the archive takes over the source and frees it later. On failure the source still
    // belongs to this function, hence the explicit free below.
    zip_t* opened = zip_open_from_source(source, ZIP_RDONLY, &error);
    if (!opened) {
        zip_source_free(source);
        zip_error_fini(&state.error);
        throw Core::CoreFailure(QString(s_notArchive).arg(pathText, zipErrorText(error)));
    }
    zip_error_fini(&error);
    try {
        ModelRead result = readArchive(opened, pathText);
        zip_error_fini(&state.error);
        return result;
    } catch (...) {
        zip_error_fini(&state.error);
        throw;
    }
}

// Runs the same reading over parts from another supplier, with no zip archive involved.
ModelRead ArchiveModelReader::readParts(PackageParts& parts, const QString& pathText)
{
    return PackageReader(parts, pathText).read();
}

PackagePart::~PackagePart() = default;
PackageParts::~PackageParts() = default;

// --- ArchiveModelXmlHandler --------------------------------------------------------------------

ArchiveModelXmlHandler::ArchiveModelXmlHandler(TreeNode& root)
    : m_start(&root)
    , m_current(&root)
{ }

// Readies the handler for one part: where its content goes, how deep that place is and, if not
// empty, the top element to merge. The node count and the waiting references are left alone, since
// they belong to the whole package.
void ArchiveModelXmlHandler::beginPart(TreeNode& start, int depth, const QString& mergedTop)
{
    m_start = &start;
    m_current = &start;
    m_depth = depth;
    m_mergedTop = mergedTop;
    m_atTop = true;
    m_inParameter = false;
    m_text.clear();
}

// Called before the nodes are created, so the tree does not grow past the limit. A plain section
// with 3 attributes counts as 4 nodes, one that refers to a part as 1.
void ArchiveModelXmlHandler::countNodes(qint64 count)
{
    m_nodes += count;
    if (m_nodes > ReadLimits::MAX_TREE_NODES)
        throw Core::UncheckedFailure(ReadLimits::tooManyNodesText());
}

void ArchiveModelXmlHandler::startElement(const QString& qualifiedName,
                                          const QXmlStreamAttributes& attributes)
{
    // The flag is cleared by the first element of every part, merged or not. Without a merged top,
    // that element goes on below and becomes a section of its own.
    if (std::exchange(m_atTop, false) && !m_mergedTop.isEmpty()) {
        // The part's top element is the section it was read for.
        if (qualifiedName != m_mergedTop)
            throw UnexpectedTop {qualifiedName};
        // The top element's attributes become leaves of the section that stands for the part. The
        // depth stays, as no section was opened.
        countNodes(attributes.size());
        for (const QXmlStreamAttribute& attribute : attributes) {
            new KeyValueLeaf(m_current, attribute.qualifiedName().toString(),
                             cleanValue(attribute.value().toString())); // owned by the section
        }
        return;
    }
    // Opens no section, so whatever it encloses lands in the section around it. endElement skips
    // the same name to match.
    if (qualifiedName == ModelFormat::IGNORED_ELEMENT)
        return;
    if (qualifiedName == ModelFormat::PARAMETER_ELEMENT) {
        // The key is kept until the closing tag, when the text is complete and the leaf can be
        // made.
        m_pendingKey = attributes.value(ModelFormat::KEY_ATTRIBUTE).toString();
        m_text.clear();
        m_inParameter = true;
        return;
    }
    // A section opened at the limit is refused before it is created. The depth includes that of
    // the part's start, so nesting through references counts too.
    if (m_depth >= ReadLimits::MAX_SECTION_DEPTH)
        throw Core::UncheckedFailure(QString(s_tooDeep).arg(ReadLimits::MAX_SECTION_DEPTH));
    ++m_depth;
    countNodes(1);
    m_current = new TreeNode(m_current, qualifiedName); // owned by its parent
    const bool isReference = (qualifiedName == ModelFormat::SYSTEM_SECTION
                              || qualifiedName == ModelFormat::CHART_ENTRY_SECTION)
        && attributes.hasAttribute(ModelFormat::PART_REFERENCE_ATTRIBUTE);
    if (isReference) {
        // Stays empty until its part is read into it; the attribute is no parameter of the
        // section, which the text form of the same model does not have.
        m_references.push_back({m_current,
                                attributes.value(ModelFormat::PART_REFERENCE_ATTRIBUTE).toString(),
                                m_depth});
    } else {
        // The attributes of a section become leaves just like its parameter elements, so later
        // code finds both in the same way.
        countNodes(attributes.size());
        for (const QXmlStreamAttribute& attribute : attributes) {
            new KeyValueLeaf(m_current, attribute.qualifiedName().toString(),
                             cleanValue(attribute.value().toString())); // owned by the section
        }
    }
    m_text.clear();
}

void ArchiveModelXmlHandler::endElement(const QString& qualifiedName)
{
    if (qualifiedName == ModelFormat::IGNORED_ELEMENT)
        return;
    if (qualifiedName == ModelFormat::PARAMETER_ELEMENT) {
        countNodes(1);
        new KeyValueLeaf(m_current, m_pendingKey, cleanValue(m_text)); // owned by the section
        m_text.clear();
        m_inParameter = false;
        return;
    }
    // Well-formed XML closes only what it opened, so the part's start is never left; its
    // own end is that of a merged top element.
    if (m_current != m_start) {
        // Steps back in line with startElement: in a part started at depth 2, a child section
        // raises the depth to 3 and its end brings it back to 2.
        m_current = m_current->parent();
        --m_depth;
    }
    m_text.clear();
}

void ArchiveModelXmlHandler::characters(QStringView text)
{
    // Text outside a parameter, such as the line breaks between tags, is dropped.
    if (!m_inParameter)
        return;
    // The XML reader may deliver one value in several pieces, so the limit is checked against the
    // sum before each piece is added.
    if (m_text.size() + text.size() > ReadLimits::MAX_VALUE_BYTES)
        throw Core::UncheckedFailure(QString(s_tooLong).arg(ReadLimits::MAX_VALUE_BYTES));
    m_text.append(text);
}

QString ArchiveModelXmlHandler::cleanValue(const QString& text)
{
    // Most values span one line; the pattern is for the few that do not.
    if (!text.contains(QLatin1Char('\n')) && !text.contains(QLatin1Char('\r')))
        return text;
    // Compiled once for each thread and then reused. The replacement works on a copy, so the
    // argument stays as it was.
    thread_local const QRegularExpression pattern(ModelFormat::VALUE_CLEANUP_PATTERN);
    return QString(text).replace(pattern, ModelFormat::VALUE_CLEANUP_REPLACEMENT);
}

} // namespace Kelvane::BlockDiagram
