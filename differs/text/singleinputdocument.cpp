/*
 * Edits the lines of one input as a single text, in which LF joins the lines and the last line has
 * none. The store maps offsets to lines and rewrites the touched lines; the document adds line
 * endings to them and repeats the edit in a QTextDocument mirror when there is one. Both count a
 * line break as one character, so offsets hold for both. Endings that differ from the input's
 * travel in the mirror as a property of the break's character format. The store is changed first,
 * because the mirror's breaks take their endings from the new lines.
 */
#include "singleinputdocument.h"

#include "linerun_p.h"
#include "textinput.h"

#include <core/services/failures/checks.h>
#include <core/services/failures/enums.h>

#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

#include <algorithm>

namespace Kelvane::Text {

LineListTextStore::LineListTextStore(TextInput& input)
    : m_input(input)
{
    recomputeFrom(0);
}

LineListTextStore::~LineListTextStore() = default;

// Offsets before `line` must still be right, since the sum continues from the line before it.
void LineListTextStore::recomputeFrom(int line)
{
    const QList<TextLine>& lines = m_input.lines();
    m_lineOffsets.resize(static_cast<std::size_t>(lines.size()));
    int offset = line == 0 ? 0
                           : m_lineOffsets[static_cast<std::size_t>(line) - 1]
            + static_cast<int>(lines[line - 1].text().size()) + 1;
    for (qsizetype i = line; i < lines.size(); ++i) {
        m_lineOffsets[static_cast<std::size_t>(i)] = offset;
        offset += static_cast<int>(lines[i].text().size()) + 1;
    }
    // Takes back the LF counted for the last line: "ab" and "c" start at 0 and 3, and the length
    // is 4. This needs at least one line in the input.
    m_length = offset - 1;
}

void LineListTextStore::checkRange(int offset, int length) const
{
    if (offset < 0 || offset > m_length)
        throw Core::Checks::badIndex(offset);
    if (length < 0 || offset + length > m_length)
        throw Core::Checks::badIndex(length);
}

int LineListTextStore::lineOffset(int line) const
{
    if (line < 0 || line >= lineCount())
        throw Core::Checks::badIndex(line);
    return m_lineOffsets[static_cast<std::size_t>(line)];
}

// The end of the text is a valid offset here and belongs to the last line.
int LineListTextStore::lineOfOffset(int offset) const
{
    if (offset < 0 || offset > m_length)
        throw Core::Checks::badIndex(offset);
    return Internal::LineRun(m_input.lines(), 0, m_lineOffsets).lineAt(offset);
}

QChar LineListTextStore::charAt(int offset) const
{
    if (offset < 0 || offset >= m_length)
        throw Core::Checks::badIndex(offset);
    return Internal::LineRun(m_input.lines(), 0, m_lineOffsets).charAt(offset);
}

QString LineListTextStore::text(int offset, int length) const
{
    checkRange(offset, length);
    return Internal::LineRun(m_input.lines(), 0, m_lineOffsets).text(offset, length);
}

void LineListTextStore::replace(int offset, int length, const QString& text)
{
    // Checked first, so that a refused range does not mark the input dirty.
    checkRange(offset, length);
    m_input.markDirty();
    QList<TextLine>& lines = m_input.lines();
    const int first = lineOfOffset(offset);
    const int last = lineOfOffset(offset + length);
    // The touched lines are rewritten whole, with what stands before and after the range kept. In
    // "abc" and "def", replacing 3 characters at offset 2 with "X" joins "ab", "X" and "ef" into
    // one line in place of two.
    const QString prefix
        = lines[first].text().left(offset - m_lineOffsets[static_cast<std::size_t>(first)]);
    const QString suffix
        = lines[last].text().mid(offset + length - m_lineOffsets[static_cast<std::size_t>(last)]);
    // The split gives at least one piece, so the list never becomes empty through an edit.
    const QStringList pieces = QString(prefix + text + suffix).split(u'\n');
    Internal::LineRun::replaceLines(lines, first, last - first + 1, pieces);
    recomputeFrom(first);
}

void LineListTextStore::replace(int offset, int length, const QString& text,
                                const std::vector<std::optional<LineEnding>>& endings)
{
    // One ending per resulting line: text with one LF touches two lines and needs two, the last
    // for the line that keeps the rest after the range. Checked before the edit, so a wrong count
    // changes nothing.
    if (endings.size() != static_cast<std::size_t>(text.count(u'\n') + 1))
        throw Core::Checks::badIndex(static_cast<int>(endings.size()));
    const int first = lineOfOffset(offset);
    replace(offset, length, text);
    QList<TextLine>& lines = m_input.lines();
    for (std::size_t i = 0; i < endings.size(); ++i) {
        TextLine& line = lines[first + static_cast<int>(i)];
        if (line.ending() != endings[i])
            line = TextLine(line.text(), endings[i]);
    }
}

// Made here rather than beside the reading, so that reading texts needs no document code.
SingleInputDocument& TextInput::document()
{
    // Built on the first call and kept by the input; later calls return the same document.
    if (!m_document)
        m_document = std::make_unique<SingleInputDocument>(*this);
    return *m_document;
}

void LineListTextStore::setText(const QString& text)
{
    Q_UNUSED(text);
    throw Core::Checks::unsupported();
}

SingleInputDocument::SingleInputDocument(TextInput& input)
    : m_input(input)
    , m_store(input)
{ }

SingleInputDocument::~SingleInputDocument() = default;

int SingleInputDocument::numberOfLines() const
{
    return m_store.lineCount();
}

int SingleInputDocument::lineOffset(int line) const
{
    return m_store.lineOffset(line);
}

int SingleInputDocument::lineOfOffset(int offset) const
{
    return m_store.lineOfOffset(offset);
}

void SingleInputDocument::replace(int offset, int length, const QString& text)
{
    const QString normalized = normalizeLineBreaks(text);
    m_store.replace(offset, length, normalized);
    QList<TextLine>& lines = m_input.lines();
    // The text before the offset is unchanged, so the offset still lies in the first rewritten
    // line.
    const int first = m_store.lineOfOffset(offset);
    const int count = int(normalized.count(u'\n')) + 1;
    // A new line with a line after it ends with a break of the mirror, so with an ending of
    // its own: the one saving would give it.
    for (int line = first; line < first + count && line + 1 < lines.size(); ++line) {
        if (!lines[line].ending()) {
            // Lines are filled in from top to bottom, so an ending given to one line is there for
            // the next to take over.
            const LineEnding previous = line > 0
                ? lines[line - 1].ending().value_or(m_input.lineEnding())
                : m_input.lineEnding();
            lines[line] = TextLine(lines[line].text(), previous);
        }
    }
    if (!hasTextDocument())
        return;
    QTextCursor cursor(textDocument());
    // Groups the removal and the insertions into one undo step.
    cursor.beginEditBlock();
    cursor.setPosition(offset);
    // The mirror still holds the text from before the edit, so the old offset and length select
    // the right range.
    cursor.setPosition(offset + length, QTextCursor::KeepAnchor);
    cursor.removeSelectedText();
    const QStringList pieces = normalized.split(u'\n');
    for (qsizetype i = 0; i < pieces.size(); ++i) {
        // The break before piece i ends the line of piece i - 1 and so carries that line's ending.
        // The break behind the last piece was outside the removed range and stays as it is.
        if (i > 0)
            cursor.insertBlock(QTextBlockFormat(), breakFormat(lines[first + int(i) - 1].ending()));
        if (!pieces[i].isEmpty())
            cursor.insertText(pieces[i], QTextCharFormat());
    }
    cursor.endEditBlock();
}

QTextCharFormat SingleInputDocument::breakFormat(std::optional<LineEnding> ending) const
{
    QTextCharFormat format;
    // A format without the property stands for the input's own ending, which is how endingOfBreak
    // reads it back.
    if (ending && *ending != m_input.lineEnding())
        format.setProperty(ENDING_PROPERTY, Core::enumOrdinal(*ending));
    return format;
}

LineEnding SingleInputDocument::endingOfBreak(const QTextCharFormat& format) const
{
    if (!format.hasProperty(ENDING_PROPERTY))
        return m_input.lineEnding();
    const int ordinal = format.intProperty(ENDING_PROPERTY);
    // The range is checked before the cast, so a number that names no ending falls back to the
    // input's own.
    if (ordinal < 0 || static_cast<std::size_t>(ordinal) >= Core::enumNames<LineEnding>().size())
        return m_input.lineEnding();
    return static_cast<LineEnding>(ordinal);
}

std::optional<LineEnding> SingleInputDocument::endingOf(const QTextBlock& line) const
{
    // The break that ends a line is the character before the next line, whose format is
    // that line's block character format.
    const QTextBlock next = line.next();
    // The last line has no break after it, so the mirror holds no ending for it.
    if (!next.isValid())
        return std::nullopt;
    return endingOfBreak(next.charFormat());
}

void SingleInputDocument::fillMirror(QTextDocument& mirror, const QString& shown)
{
    const QList<TextLine>& lines = m_input.lines();
    const LineEnding own = m_input.lineEnding();
    // The last line is left out because no break follows it in the mirror; a line without an
    // ending counts as ending like the input.
    const bool mixed = std::any_of(lines.begin(), lines.end() - 1, [own](const TextLine& line) {
        return line.ending().value_or(own) != own;
    });
    if (!mixed) {
        TextDocument::fillMirror(mirror, shown);
        return;
    }
    // The lines that end as the input does go in as one text between the others, whose
    // breaks go in one by one with their endings.
    QTextCursor cursor(&mirror);
    cursor.beginEditBlock();
    // A line's text shares the buffer of the whole file: appended as a view, so that the run
    // is a buffer of its own and not a copy of that one.
    QString run;
    // With LF as the input's ending and the lines "a" (LF), "b" (CRLF) and "c", the run grows to
    // "a\nb" and is inserted, the CRLF break follows with its format, and "c" goes in after the
    // loop.
    for (qsizetype i = 0; i < lines.size(); ++i) {
        run.append(QStringView(lines[i].text()));
        if (i + 1 == lines.size())
            break;
        const LineEnding ending = lines[i].ending().value_or(own);
        if (ending == own) {
            run += u'\n';
            continue;
        }
        // The explicit empty format keeps the ending property of the preceding break from passing
        // on to the text and to the plain breaks within it.
        if (!run.isEmpty())
            cursor.insertText(run, QTextCharFormat());
        // Unlike clear(), this keeps the buffer for the next run.
        run.resize(0);
        cursor.insertBlock(QTextBlockFormat(), breakFormat(ending));
    }
    if (!run.isEmpty())
        cursor.insertText(run, QTextCharFormat());
    cursor.endEditBlock();
}

} // namespace Kelvane::Text
