#pragma once

#include "lineending.h"
#include "textline.h"

#include <differs/text/text_export.h>

#include <QList>
#include <QString>

#include <memory>

class QIODevice;

namespace Kelvane::Compare {
class ContentSource;
}

namespace Kelvane::Core {
class FileItem;
}

namespace Kelvane::Text {

class SingleInputDocument;

/// One text of a text comparison in memory: its lines and what is needed to write it back
/// unchanged (charset, byte-order mark, line ending). Built on a loading thread, then used on
/// the UI thread only.
class KELVANE_DIFFERS_TEXT_EXPORT TextInput
{
public:
    /// Reads the content at once, in one pass over one stream, and at most `byteLimit` bytes
    /// of it: a longer content (also one that grows while it is read) stops the reading with
    /// a CoreFailure that names the content and the limit. A failure to read is a CoreFailure.
    TextInput(std::shared_ptr<Compare::ContentSource> source, qint64 byteLimit);
    /// The same over a file of any file system, read through the item and saved through its
    /// output operation (a Compare::FileItemContent becomes the source).
    TextInput(const Core::FileItem& item, qint64 byteLimit);
    /// The text of `content`, the bytes already read from `source` by the caller (within its
    /// own limit); `source` names the text and receives it on saving. The byte-order mark
    /// names the charset; without one the bytes are UTF-8 when they are valid UTF-8 and
    /// ISO-8859-1 (lossless) otherwise. The line ending comes from the first terminator.
    TextInput(std::shared_ptr<Compare::ContentSource> source, const QByteArray& content);
    /// A text held in memory: UTF-8, LF, no mark, no source. Split at CR LF, CR and LF,
    /// keeping empty pieces, so a text ending with a line break has an empty last line and
    /// the empty text has one empty line.
    explicit TextInput(const QString& text);
    ~TextInput();
    TextInput(const TextInput&) = delete;
    TextInput& operator=(const TextInput&) = delete;

    /// The ordinary editable document over the lines, made on first request and kept.
    SingleInputDocument& document();
    QString charset() const { return m_charset; }
    /// Where the text was read from; null for a text held in memory.
    const std::shared_ptr<Compare::ContentSource>& source() const { return m_source; }
    LineEnding lineEnding() const { return m_lineEnding; }
    /// Never empty.
    const QList<TextLine>& lines() const { return m_lines; }
    /// The lines for the text stores, which mark the input dirty on every edit.
    QList<TextLine>& lines() { return m_lines; }
    bool hasByteOrderMark() const { return m_hasByteOrderMark; }
    bool isDirty() const { return m_dirty; }
    /// True when a CR LF file also held other terminators. Saving keeps every line's own
    /// terminator, so the file stays mixed.
    bool hasMixedLineEndings() const { return m_mixedLineEndings; }
    void markDirty() { m_dirty = true; }
    /// The lines are again those last read or saved (an undo back to them).
    void markClean() { m_dirty = false; }

    /// Writes the whole text to `output` (mark, every line followed by its own terminator,
    /// nothing after the last line) without closing it; then clears the dirty flag. A write
    /// failure, or a character that the charset cannot hold, is a CoreFailure and leaves the
    /// flag as it was.
    void save(QIODevice& output);
    /// Saves to the source atomically: on any failure the old content stays whole, the input
    /// stays dirty and the CoreFailure propagates. An input without a source cannot be saved
    /// (Checks::unsupported).
    void save();

private:
    void decode(QByteArray bytes);
    void split(QString text, bool terminatorsByEnding);
    void write(QIODevice& output) const;

    std::shared_ptr<Compare::ContentSource> m_source;
    QList<TextLine> m_lines;
    std::unique_ptr<SingleInputDocument> m_document;
    QString m_charset;
    LineEnding m_lineEnding = LineEnding::LF;
    bool m_hasByteOrderMark = false;
    bool m_dirty = false;
    bool m_mixedLineEndings = false;
};

} // namespace Kelvane::Text
