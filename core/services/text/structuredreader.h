#pragma once

#include "parseproblem.h"
#include "tagrecord.h"

#include <core/services/services_export.h>

#include <QString>

#include <memory>
#include <optional>

QT_BEGIN_NAMESPACE
class QByteArray;
class QIODevice;
QT_END_NAMESPACE

namespace Kelvane::Core {

class TagReader;
class TagSyntaxError;

/// Reads a tagged text element by element, with one record of lookahead, and checks every
/// record against what the caller expects. Every failure is a ParseProblem naming the source
/// and line (and column for a syntax error), except a line that holds no tag name, which is
/// an IllegalArgument without position. Used once, front to back, by one thread.
///
/// Usual order: readStart(root); while nextIsStart(): peekStartName() to dispatch,
/// readStart(name), attribute()/optionalAttribute(), nested reading, readEnd(name);
/// finally readEnd(root) and close().
class KELVANE_CORE_SERVICES_EXPORT StructuredReader
{
public:
    /// The most bytes a file is read up to when no limit is given (8 MiB).
    static constexpr qint64 defaultFileLimit = qint64(8) * 1024 * 1024;
    /// The deepest nesting of elements a text may have; deeper is a ParseProblem at the
    /// line of the first element too deep. Keeps the work of readers that recurse, and of
    /// the writer that indents by depth, in proportion to the text.
    static constexpr int maxDepth = 256;

    /// Reads the file and its header; the source name is its absolute path. The file is
    /// read whole, and only when it is a regular file itself (not a link, FIFO or device)
    /// of at most limit bytes; otherwise a ParseProblem without position says why.
    explicit StructuredReader(const QString& filePath, qint64 limit = defaultFileLimit);
    /// Reads from the device (opened for reading if it is not open), which must outlive the
    /// reader; reads the header at once.
    StructuredReader(QIODevice& device, const QString& sourceName);
    /// A reader over the text encoded as UTF-8.
    static StructuredReader fromText(const QString& text, const QString& sourceName);
    /// A reader over a copy of the bytes.
    static StructuredReader fromBytes(const QByteArray& bytes, const QString& sourceName);

    StructuredReader(StructuredReader&& other) noexcept;
    StructuredReader& operator=(StructuredReader&& other) noexcept;
    ~StructuredReader();

    /// Closes the input; fails while a peeked record is still queued.
    void close();
    /// Takes the next record, which must end the element of this name.
    void readEnd(const QString& elementName);
    /// Takes the next record, whatever its kind.
    TagRecord nextTag();
    /// The name of the next record, which must be a start record; the record stays queued.
    QString peekStartName();
    /// Whether the next record is a start record; the record stays queued.
    bool nextIsStart();
    /// The syntax-error form of the problem, at the current line.
    ParseProblem syntaxProblem(const TagSyntaxError& error) const;
    /// A problem with the text, at the current line; the caller throws it.
    ParseProblem problem(const QString& text) const;
    /// Takes the next record, which must start the element of this name; it becomes current.
    void readStart(const QString& elementName);
    /// The value of the current element's attribute; fails when it is missing.
    QString attribute(const QString& name) const;
    /// The value of the current element's attribute, none when it is missing.
    std::optional<QString> optionalAttribute(const QString& name) const;

    /// The name used in messages: the file's absolute path or the name given.
    QString sourceName() const { return m_sourceName; }

private:
    StructuredReader(std::unique_ptr<QIODevice> ownedDevice, const QString& sourceName);
    static std::unique_ptr<QIODevice> openFile(const QString& filePath, qint64 limit);
    void start(QIODevice& device);

    const TagRecord& fillLookahead();
    TagRecord takeRecord();
    void expect(const TagRecord& record, TagKind kind, const QString& elementName) const;

    std::unique_ptr<QIODevice> m_ownedDevice;
    std::unique_ptr<TagReader> m_tagReader;
    std::optional<TagRecord> m_lookahead;
    QString m_sourceName;
    std::optional<TagRecord> m_currentTag;
    int m_depth = 0;
};

} // namespace Kelvane::Core
