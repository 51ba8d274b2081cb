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
#include <QIODevice>
#include <QRegularExpression>
#include <QXmlStreamReader>

#include <zip.h>

#include <cerrno>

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

constexpr zip_uint64_t s_chunk = zip_uint64_t(64) * 1024;

struct Stop
{
    QString message;
};

// A libzip source over a seekable Qt stream, so that the archive is read where it lies.
struct DeviceSource
{
    QIODevice* device;
    zip_error_t error;
};

zip_int64_t deviceCallback(void* state, void* data, zip_uint64_t length, zip_source_cmd_t command)
{
    auto* source = static_cast<DeviceSource*>(state);
    QIODevice& device = *source->device;
    switch (command) {
    case ZIP_SOURCE_OPEN:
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
    case ZIP_SOURCE_CLOSE:
        return 0;
    case ZIP_SOURCE_STAT: {
        auto* stat = static_cast<zip_stat_t*>(data);
        zip_stat_init(stat);
        stat->size = zip_uint64_t(device.size());
        stat->valid |= ZIP_STAT_SIZE;
        return sizeof(zip_stat_t);
    }
    case ZIP_SOURCE_ERROR:
        return zip_error_to_data(&source->error, data, length);
    case ZIP_SOURCE_FREE:
        return 0;
    case ZIP_SOURCE_SEEK: {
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
        return zip_source_make_command_bitmap(
            ZIP_SOURCE_OPEN, ZIP_SOURCE_READ, ZIP_SOURCE_CLOSE, ZIP_SOURCE_STAT, ZIP_SOURCE_ERROR,
            ZIP_SOURCE_FREE, ZIP_SOURCE_SEEK, ZIP_SOURCE_TELL, ZIP_SOURCE_SUPPORTS, -1);
    default:
        zip_error_set(&source->error, ZIP_ER_OPNOTSUPP, 0);
        return -1;
    }
}

struct ArchiveCloser
{
    void operator()(zip_t* archive) const { zip_discard(archive); }
};
struct FileCloser
{
    void operator()(zip_file_t* file) const { zip_fclose(file); }
};

// Feeds the entry to the XML reader chunk by chunk and hands each event to the handler.
void parseEntry(zip_file_t* entry, const QString& pathText, ArchiveModelXmlHandler& handler,
                ModelRead& result)
{
    QXmlStreamReader xml;
    handler.setDocumentLocator(&xml);
    QByteArray buffer(qsizetype(s_chunk), Qt::Uninitialized);
    qint64 total = 0;
    qint64 unparsed = 0;
    bool atEnd = false;
    try {
        while (true) {
            const zip_int64_t read = zip_fread(entry, buffer.data(), s_chunk);
            if (read < 0) {
                throw Core::CoreFailure(
                    QString(s_inflateFailed)
                        .arg(pathText, QString::fromUtf8(zip_file_strerror(entry))));
            }
            if (read == 0) {
                atEnd = true;
            } else {
                total += read;
                if (total > ReadLimits::MAX_CONTENT_BYTES)
                    throw Stop {QString(s_tooLarge).arg(ReadLimits::MAX_CONTENT_BYTES)};
                xml.addData(QByteArray(buffer.constData(), qsizetype(read)));
                unparsed += read;
            }
            while (!xml.atEnd()) {
                const QXmlStreamReader::TokenType token = xml.readNext();
                if (token == QXmlStreamReader::Invalid)
                    break;
                unparsed = 0;
                switch (token) {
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
        result.failure = std::make_exception_ptr(Core::ParseProblem::atColumn(
            pathText, int(xml.lineNumber()), int(xml.columnNumber()), stop.message));
    } catch (const Core::UncheckedFailure& failure) {
        // The handler's limits.
        result.failure = std::make_exception_ptr(
            Core::ParseProblem::atColumn(pathText, int(xml.lineNumber()), int(xml.columnNumber()),
                                         Core::failureMessage(failure)));
    }
}

ModelRead readArchive(zip_t* opened, const QString& pathText)
{
    const std::unique_ptr<zip_t, ArchiveCloser> archive(opened);
    const zip_int64_t count = zip_get_num_entries(archive.get(), 0);
    zip_int64_t index = -1;
    for (zip_int64_t i = 0; i < count && index < 0; ++i) {
        const char* name = zip_get_name(archive.get(), zip_uint64_t(i), ZIP_FL_ENC_GUESS);
        if (name && QString::fromUtf8(name) == ModelFormat::MODEL_ENTRY_NAME)
            index = i;
    }
    if (index < 0)
        throw Core::IllegalArgument(s_noEntry + ModelFormat::MODEL_ENTRY_NAME);
    const std::unique_ptr<zip_file_t, FileCloser> entry(
        zip_fopen_index(archive.get(), zip_uint64_t(index), 0));
    if (!entry) {
        throw Core::CoreFailure(
            QString(s_inflateFailed).arg(pathText, QString::fromUtf8(zip_strerror(archive.get()))));
    }
    ModelRead result;
    result.root = std::make_unique<TreeNode>(nullptr, ModelFormat::ROOT_NAME);
    ArchiveModelXmlHandler handler(*result.root);
    parseEntry(entry.get(), pathText, handler, result);
    return result;
}

QString zipErrorText(zip_error_t& error)
{
    const QString text = QString::fromUtf8(zip_error_strerror(&error));
    zip_error_fini(&error);
    return text;
}

} // namespace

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

ModelRead ArchiveModelReader::read(QIODevice& archive, const QString& pathText)
{
    DeviceSource state {&archive, {}};
    zip_error_init(&state.error);
    zip_error_t error;
    zip_error_init(&error);
    zip_source_t* source = zip_source_function_create(deviceCallback, &state, &error);
    if (!source)
        throw Core::CoreFailure(QString(s_notArchive).arg(pathText, zipErrorText(error)));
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

// --- ArchiveModelXmlHandler --------------------------------------------------------------------

ArchiveModelXmlHandler::ArchiveModelXmlHandler(TreeNode& root)
    : m_current(&root)
{ }

void ArchiveModelXmlHandler::startElement(const QString& qualifiedName,
                                          const QXmlStreamAttributes& attributes)
{
    if (qualifiedName == ModelFormat::IGNORED_ELEMENT)
        return;
    if (qualifiedName == ModelFormat::PARAMETER_ELEMENT) {
        m_pendingKey = attributes.value(ModelFormat::KEY_ATTRIBUTE).toString();
        m_text.clear();
        m_inParameter = true;
        return;
    }
    if (m_depth >= ReadLimits::MAX_SECTION_DEPTH)
        throw Core::UncheckedFailure(QString(s_tooDeep).arg(ReadLimits::MAX_SECTION_DEPTH));
    ++m_depth;
    m_current = new TreeNode(m_current, qualifiedName); // owned by its parent
    for (const QXmlStreamAttribute& attribute : attributes) {
        new KeyValueLeaf(m_current, attribute.qualifiedName().toString(),
                         cleanValue(attribute.value().toString())); // owned by the section
    }
    m_text.clear();
}

void ArchiveModelXmlHandler::endElement(const QString& qualifiedName)
{
    if (qualifiedName == ModelFormat::IGNORED_ELEMENT)
        return;
    if (qualifiedName == ModelFormat::PARAMETER_ELEMENT) {
        new KeyValueLeaf(m_current, m_pendingKey, cleanValue(m_text)); // owned by the section
        m_text.clear();
        m_inParameter = false;
        return;
    }
    // Well-formed XML closes only what it opened, so the root is never left.
    if (m_current->parent()) {
        m_current = m_current->parent();
        --m_depth;
    }
    m_text.clear();
}

void ArchiveModelXmlHandler::characters(QStringView text)
{
    if (!m_inParameter)
        return;
    if (m_text.size() + text.size() > ReadLimits::MAX_VALUE_BYTES)
        throw Core::UncheckedFailure(QString(s_tooLong).arg(ReadLimits::MAX_VALUE_BYTES));
    m_text.append(text);
}

QString ArchiveModelXmlHandler::cleanValue(const QString& text)
{
    thread_local const QRegularExpression pattern(ModelFormat::VALUE_CLEANUP_PATTERN);
    return QString(text).replace(pattern, ModelFormat::VALUE_CLEANUP_REPLACEMENT);
}

} // namespace Kelvane::BlockDiagram
