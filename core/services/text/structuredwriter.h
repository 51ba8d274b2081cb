#pragma once

#include "parseproblem.h"
#include "tagrecord.h"

#include <core/services/services_export.h>

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <memory>

QT_BEGIN_NAMESPACE
class QIODevice;
QT_END_NAMESPACE

namespace Kelvane::Core {

class DataFileOutput;

/// Writes the tagged text format: a header line, then one tag per line, nested elements
/// indented by depth, attribute values escaped, UTF-8 with LF line ends. An element without
/// children is written as one empty-element tag. Belongs to the thread that writes.
///
/// A file is one of the program's own and is written atomically through DataFileOutput:
/// nothing replaces it until close() commits, so a writer that is dropped after a failure
/// leaves the old file as it was, and a link at the path is replaced, never written through.
class KELVANE_CORE_SERVICES_EXPORT StructuredWriter
{
public:
    /// Writes to the file (for the user alone: mode 0600); the source name is its absolute
    /// path. Fails with a ParseProblem at line 0 when the file cannot be opened.
    explicit StructuredWriter(const QString& filePath);
    /// Writes to the device (opened for writing if it is not open), which must outlive the
    /// writer.
    StructuredWriter(QIODevice& device, const QString& sourceName);
    /// Without close(), a file keeps its old content.
    ~StructuredWriter();

    StructuredWriter(const StructuredWriter&) = delete;
    StructuredWriter& operator=(const StructuredWriter&) = delete;

    /// Sets an attribute of the element just started; an existing name keeps its position.
    /// Attributes set after the element's first child has started are dropped.
    void setAttribute(const QString& name, const QString& value);
    /// Writes what is buffered and closes (commits) the output; fails while elements are open
    /// or when the output cannot be written.
    void close();
    /// Ends the innermost open element, which must have this name.
    void endElement(const QString& name);
    /// A problem at the current source and line count; the caller throws it.
    ParseProblem fail(const QString& text) const;
    /// Starts a child of the innermost open element, or a top-level element.
    void startElement(const QString& name);

    /// Whether elements are still open.
    bool hasOpenElements() const { return !m_openElements.isEmpty(); }
    /// The problem that quotes the innermost open element; only while one is open.
    ParseProblem openElementProblem() const;
    /// The name used in messages: the file's absolute path or the name given.
    QString sourceName() const { return m_sourceName; }
    /// The number of lines written: 1 after the header.
    int lineCount() const { return m_lineCount; }

private:
    enum class PendingTag { Start, Empty };

    void writeHeader();
    void writePendingTag(PendingTag kind);
    void writeEndTag();
    void appendIndentation();
    void endLine();
    void writeBuffered();

    QString m_sourceName;
    std::unique_ptr<DataFileOutput> m_file;
    QIODevice* m_device = nullptr;
    QByteArray m_output;
    int m_lineCount = 0;
    QStringList m_openElements;
    TagAttributes m_pendingAttributes;
    bool m_noStartTagPending = true;
    bool m_currentElementHasChildren = false;
};

} // namespace Kelvane::Core
