/*
 * Hands out the tag records of a text one at a time and lets the caller state what must come next.
 * File content, strings and byte arrays go into an in-memory buffer that the reader owns, while a
 * caller's device is only borrowed; both paths end in start(), which builds the tag reader. Taking
 * and peeking share fillLookahead(), which queues at most one record and counts the nesting.
 * readStart() makes its record the current one, and the attribute lookups answer from that record
 * alone.
 */
#include "structuredreader.h"

#include "datafile.h"
#include "tagreader.h"
#include "tagscanner.h"

#include <core/services/failures/failures.h>

#include <QBuffer>
#include <QByteArray>
#include <QFileInfo>

namespace Kelvane::Core {

namespace {

QString kindText(TagKind kind)
{
    return QString::fromLatin1(enumName(kind));
}

QString quoted(const QString& text)
{
    return QLatin1Char('\'') + text + QLatin1Char('\'');
}

} // namespace

StructuredReader::StructuredReader(const QString& filePath, qint64 limit)
    : StructuredReader(openFile(filePath, limit), QFileInfo(filePath).absoluteFilePath())
{ }

StructuredReader::StructuredReader(QIODevice& device, const QString& sourceName)
    : m_sourceName(sourceName)
{
    start(device);
}

StructuredReader::StructuredReader(std::unique_ptr<QIODevice> ownedDevice,
                                   const QString& sourceName)
    : m_ownedDevice(std::move(ownedDevice))
    , m_sourceName(sourceName)
{
    // The parameter has been moved from by now, so the device must be reached through the member.
    start(*m_ownedDevice);
}

// Until the tag reader exists, problems carry no source and no position.
void StructuredReader::start(QIODevice& device)
{
    // A device that is already open is not rewound: reading goes on from its present position,
    // which must be the header line.
    if (!device.isOpen() && !device.open(QIODevice::ReadOnly))
        throw ParseProblem(device.errorString());
    if (!device.isReadable())
        throw ParseProblem(QStringLiteral("The input is not open for reading"));
    try {
        m_tagReader = std::make_unique<TagReader>(device);
    } catch (const CoreFailure& failure) {
        throw ParseProblem(failure.message());
    }
}

std::unique_ptr<QIODevice> StructuredReader::openFile(const QString& filePath, qint64 limit)
{
    // Our files are small: read whole, and only when they are regular files (a FIFO or a
    // link to a device in their place must neither block nor flood the program).
    auto buffer = std::make_unique<QBuffer>();
    try {
        buffer->setData(DataFile::read(filePath, limit));
    } catch (const CoreFailure& failure) {
        throw ParseProblem(failure.message());
    }
    return buffer;
}

StructuredReader StructuredReader::fromText(const QString& text, const QString& sourceName)
{
    return fromBytes(text.toUtf8(), sourceName);
}

StructuredReader StructuredReader::fromBytes(const QByteArray& bytes, const QString& sourceName)
{
    auto buffer = std::make_unique<QBuffer>();
    buffer->setData(bytes);
    return StructuredReader(std::move(buffer), sourceName);
}

// An owned device lives on the heap, so moving the reader leaves the device pointer inside the tag
// reader valid. The three members are defaulted here because TagReader is only forward-declared in
// the header.
StructuredReader::StructuredReader(StructuredReader&& other) noexcept = default;
StructuredReader& StructuredReader::operator=(StructuredReader&& other) noexcept = default;
StructuredReader::~StructuredReader() = default;

void StructuredReader::close()
{
    // Looks at the queue alone and reads no further record to find out whether the text has ended.
    if (m_lookahead)
        throw problem(QLatin1String("A record was left unread at close: ")
                      + quoted(m_lookahead->toText()));
    try {
        m_tagReader->close();
    } catch (const CoreFailure& failure) {
        throw problem(failure.message());
    }
}

const TagRecord& StructuredReader::fillLookahead()
{
    if (!m_lookahead) {
        try {
            TagRecord record = m_tagReader->nextRecord();
            // Depth follows the records as they are queued, not as they are taken. An element a
            // holding one empty element b gives 1, 2, 1, 0; with 256 elements open, the next start
            // record is refused before it is queued.
            if (record.kind() == TagKind::OPEN && ++m_depth > maxDepth)
                throw problem(QLatin1String("Element ") + quoted(record.name())
                              + QLatin1String(" is nested deeper than ") + QString::number(maxDepth)
                              + QLatin1String(" elements"));
            if (record.kind() == TagKind::CLOSE)
                --m_depth;
            m_lookahead.emplace(std::move(record));
        } catch (const TagSyntaxError& error) {
            throw syntaxProblem(error);
        } catch (const CoreFailure& failure) {
            throw problem(failure.message());
        }
    }
    return *m_lookahead;
}

TagRecord StructuredReader::takeRecord()
{
    fillLookahead();
    // Moving the record out leaves the optional engaged, so without the reset the next call would
    // serve the emptied record again.
    TagRecord record = std::move(*m_lookahead);
    m_lookahead.reset();
    return record;
}

void StructuredReader::expect(const TagRecord& record, TagKind kind,
                              const QString& elementName) const
{
    if (record.kind() == kind && record.name() == elementName)
        return;
    throw problem(QLatin1String("Expected ") + kindText(kind) + QLatin1Char(' ')
                  + quoted(elementName) + QLatin1String(" but found ") + kindText(record.kind())
                  + QLatin1Char(' ') + quoted(record.name()));
}

void StructuredReader::readEnd(const QString& elementName)
{
    const TagRecord record = takeRecord();
    // The enclosing element does not become current again, so a caller must read an element's
    // attributes before it starts the first child.
    m_currentTag.reset();
    expect(record, TagKind::CLOSE, elementName);
}

TagRecord StructuredReader::nextTag()
{
    // The current element stays as it was, so attribute() still answers for the last readStart()
    // and not for this record.
    return takeRecord();
}

QString StructuredReader::peekStartName()
{
    const TagRecord& record = fillLookahead();
    if (record.kind() != TagKind::OPEN)
        throw problem(QStringLiteral("A start tag was expected"));
    return record.name();
}

bool StructuredReader::nextIsStart()
{
    return fillLookahead().kind() == TagKind::OPEN;
}

ParseProblem StructuredReader::syntaxProblem(const TagSyntaxError& error) const
{
    if (!m_tagReader)
        return ParseProblem(error.message());
    return ParseProblem::atColumn(m_sourceName, m_tagReader->lineNumber(), error.column(),
                                  error.message());
}

ParseProblem StructuredReader::problem(const QString& text) const
{
    if (!m_tagReader)
        return ParseProblem(text);
    return ParseProblem::atLine(m_sourceName, m_tagReader->lineNumber(), text);
}

void StructuredReader::readStart(const QString& elementName)
{
    // Stored before the check, so after a mismatch the unexpected record is the current one.
    m_currentTag.emplace(takeRecord());
    expect(*m_currentTag, TagKind::OPEN, elementName);
}

QString StructuredReader::attribute(const QString& name) const
{
    // The test is on the optional and not on the text, so an attribute with an empty value counts
    // as present.
    if (std::optional<QString> value = optionalAttribute(name))
        return *value;
    const QString element = m_currentTag ? quoted(m_currentTag->name()) : QStringLiteral("none");
    throw problem(QLatin1String("Element ") + element + QLatin1String(" has no attribute ")
                  + quoted(name));
}

std::optional<QString> StructuredReader::optionalAttribute(const QString& name) const
{
    if (!m_currentTag || !m_currentTag->attributes())
        return std::nullopt;
    return m_currentTag->attributes()->value(name);
}

} // namespace Kelvane::Core
