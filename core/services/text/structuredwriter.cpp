/*
 * Composes the text in memory and passes it to the output in large blocks. A start tag cannot be
 * written when startElement() is called, because its attributes are still to come and a childless
 * element takes a different form; it waits until the next startElement() or endElement() settles
 * both. One flag tells whether a start tag is waiting, another whether the innermost element
 * already has a child. The list of open elements supplies the tag names and the indentation, and
 * close() refuses to finish until it is empty.
 */
#include "structuredwriter.h"

#include "datafile.h"

#include <core/services/failures/failures.h>

#include <QFileInfo>
#include <QIODevice>

namespace Kelvane::Core {

namespace {

const QByteArray s_header = QByteArrayLiteral("Kelvane structured text 1, UTF-8");
const QByteArray s_lineEnd = QByteArrayLiteral("\n");
const QByteArray s_indentationUnit = QByteArrayLiteral("  ");
const QByteArray s_attributeSeparator = QByteArrayLiteral(" ");

// Large enough that a settings file goes out in one write.
constexpr qsizetype s_flushThreshold = qsizetype(64) * 1024;

QString quoted(const QString& text)
{
    return QLatin1Char('\'') + text + QLatin1Char('\'');
}

} // namespace

StructuredWriter::StructuredWriter(const QString& filePath)
    : m_sourceName(QFileInfo(filePath).absoluteFilePath())
{
    try {
        m_file = std::make_unique<DataFileOutput>(filePath);
    } catch (const CoreFailure& failure) {
        throw fail(failure.message());
    }
    // Both constructors write through m_device; m_file is set for a file only, which is how
    // close() knows whether to commit.
    m_device = m_file.get();
    writeHeader();
}

StructuredWriter::StructuredWriter(QIODevice& device, const QString& sourceName)
    : m_sourceName(sourceName)
    , m_device(&device)
{
    if (!device.isOpen() && !device.open(QIODevice::WriteOnly))
        throw fail(QLatin1String("Cannot open the output for writing: ") + device.errorString());
    if (!device.isWritable())
        throw fail(QStringLiteral("The output is not open for writing"));
    writeHeader();
}

// Nothing is flushed here, so lines still buffered are lost without close(). Defaulted in this
// file because DataFileOutput is incomplete in the header.
StructuredWriter::~StructuredWriter() = default;

void StructuredWriter::writeHeader()
{
    m_output.append(s_header);
    m_output.append(s_lineEnd);
    m_lineCount = 1;
    m_noStartTagPending = true;
}

void StructuredWriter::setAttribute(const QString& name, const QString& value)
{
    // Escaped on entry, so writePendingTag() copies the stored value as it is; escaping there as
    // well would turn each ampersand into a doubly escaped one.
    m_pendingAttributes.insert(name, TagRecord::escapeValue(value));
}

void StructuredWriter::close()
{
    if (hasOpenElements())
        throw openElementProblem();
    writeBuffered();
    if (m_file) {
        try {
            m_file->commit();
        } catch (const CoreFailure& failure) {
            throw fail(failure.message());
        }
        return;
    }
    m_device->close();
}

void StructuredWriter::endElement(const QString& name)
{
    if (!hasOpenElements())
        throw fail(QLatin1String("Cannot end element ") + quoted(name)
                   + QLatin1String(": no element is open"));
    if (name != m_openElements.constLast())
        throw fail(QLatin1String("Cannot end element ") + quoted(name)
                   + QLatin1String(": the innermost open element is ")
                   + quoted(m_openElements.constLast()));
    // Starting a, then b, then ending both writes the start tag of a, an empty-element tag for b
    // and the end tag of a. Either form needs the name still on the list, so it is removed
    // afterwards.
    if (m_currentElementHasChildren)
        writeEndTag();
    else
        writePendingTag(PendingTag::Empty);
    m_openElements.removeLast();
    m_noStartTagPending = true;
    // The flag now speaks for the parent, which has at least the child just ended.
    m_currentElementHasChildren = true;
}

ParseProblem StructuredWriter::fail(const QString& text) const
{
    return ParseProblem::atLine(m_sourceName, m_lineCount, text);
}

void StructuredWriter::startElement(const QString& name)
{
    // The waiting tag belongs to the parent, so it must go out before the new name joins the list
    // and the attributes are cleared.
    if (!m_noStartTagPending)
        writePendingTag(PendingTag::Start);
    m_openElements.append(name);
    m_pendingAttributes.clear();
    m_noStartTagPending = false;
    m_currentElementHasChildren = false;
}

ParseProblem StructuredWriter::openElementProblem() const
{
    const QString innermost = hasOpenElements() ? m_openElements.constLast() : QString();
    return fail(QLatin1String("Unclosed element ") + quoted(innermost));
}

void StructuredWriter::writePendingTag(PendingTag kind)
{
    // Counted before the line is composed, so a write failure in endLine() is reported at this
    // tag's own line.
    ++m_lineCount;
    appendIndentation();
    m_output.append('<');
    m_output.append(m_openElements.constLast().toUtf8());
    for (const auto& [name, escapedValue] : m_pendingAttributes) {
        m_output.append(s_attributeSeparator);
        m_output.append(name.toUtf8());
        m_output.append("=\"");
        m_output.append(escapedValue.toUtf8());
        m_output.append('"');
    }
    m_output.append(kind == PendingTag::Empty ? "/>" : ">");
    endLine();
}

void StructuredWriter::writeEndTag()
{
    ++m_lineCount;
    appendIndentation();
    m_output.append("</");
    m_output.append(m_openElements.constLast().toUtf8());
    m_output.append('>');
    endLine();
}

void StructuredWriter::appendIndentation()
{
    // Starts at 1 because the list includes the element being written: a top-level tag gets no
    // indentation, the third level gets four spaces.
    for (qsizetype depth = 1; depth < m_openElements.size(); ++depth)
        m_output.append(s_indentationUnit);
}

void StructuredWriter::endLine()
{
    m_output.append(s_lineEnd);
    if (m_output.size() >= s_flushThreshold)
        writeBuffered();
}

void StructuredWriter::writeBuffered()
{
    if (m_output.isEmpty())
        return;
    const qint64 written = m_device->write(m_output);
    const bool complete = written == m_output.size();
    // Dropped even after a short or failed write, so a later call cannot send the same bytes
    // twice.
    m_output.clear();
    if (!complete)
        throw fail(QLatin1String("Cannot write the output: ") + m_device->errorString());
}

} // namespace Kelvane::Core
