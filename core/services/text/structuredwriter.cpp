#include "structuredwriter.h"

#include <QFileInfo>
#include <QIODevice>
#include <QSaveFile>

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
    , m_saveFile(std::make_unique<QSaveFile>(filePath))
    , m_device(m_saveFile.get())
{
    const bool isNew = !QFileInfo::exists(filePath);
    if (!m_saveFile->open(QIODevice::WriteOnly))
        throw fail(QLatin1String("Cannot open the file for writing: ") + m_saveFile->errorString());
    // Our files live in the user's data folder: nobody else reads them. An existing file
    // keeps the permissions it has.
    if (isNew)
        m_saveFile->setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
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
    m_pendingAttributes.insert(name, TagRecord::escapeValue(value));
}

void StructuredWriter::close()
{
    if (hasOpenElements())
        throw openElementProblem();
    writeBuffered();
    if (m_saveFile) {
        // QSaveFile::commit does not see a failure of its last flush (a full disk, a file
        // size limit) and would put the cut file in place: flush first and check.
        if (!m_saveFile->flush())
            throw fail(QLatin1String("Cannot write the output: ") + m_saveFile->errorString());
        if (!m_saveFile->commit())
            throw fail(QLatin1String("Cannot save the file: ") + m_saveFile->errorString());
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
    if (m_currentElementHasChildren)
        writeEndTag();
    else
        writePendingTag(PendingTag::Empty);
    m_openElements.removeLast();
    m_noStartTagPending = true;
    m_currentElementHasChildren = true;
}

ParseProblem StructuredWriter::fail(const QString& text) const
{
    return ParseProblem::atLine(m_sourceName, m_lineCount, text);
}

void StructuredWriter::startElement(const QString& name)
{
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
    m_output.clear();
    if (!complete)
        throw fail(QLatin1String("Cannot write the output: ") + m_device->errorString());
}

} // namespace Kelvane::Core
