/*
 * Edits go through a document to its store and on to an optional QTextDocument mirror. The store
 * holds the full text, while the mirror may group several lines in one block or show only the
 * start of long lines. A sorted list of cut lines, rebuilt from the store, links the two offset
 * systems, and the lookups search it by halving. An edit must reach the store before the mirror,
 * and the cut list must stay as it was until the mirror's old range has been found.
 */
#include "textdocument.h"

#include "textstore.h"

#include <algorithm>

#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QThread>

namespace Kelvane::Text {

TextDocument::TextDocument() = default;

// Defined here because the header only forward-declares QTextDocument, and the unique_ptr needs
// the complete type to delete it.
TextDocument::~TextDocument() = default;

int TextDocument::length() const
{
    return store().length();
}

QChar TextDocument::charAt(int offset) const
{
    return store().charAt(offset);
}

QString TextDocument::text(int offset, int length) const
{
    return store().text(offset, length);
}

QString TextDocument::text() const
{
    return store().text(0, store().length());
}

void TextDocument::replace(int offset, int length, const QString& text)
{
    // Store and mirror get the same normalised text, otherwise their offsets would drift apart:
    // "a\r\nb" is four characters, but three once stored.
    const QString normalized = normalizeLineBreaks(text);
    store().replace(offset, length, normalized);
    mirrorReplace(offset, length, normalized);
}

QTextDocument* TextDocument::textDocument()
{
    if (!m_mirror)
        buildTextDocument({}, {}, QThread::currentThread());
    return m_mirror.get();
}

// The cut list is made before the fill from the same length limit that mirrorText uses, so both
// agree on which lines are cut. A negative limit counts as zero, meaning no cuts.
void TextDocument::buildTextDocument(const std::function<void(QTextDocument&)>& prepare,
                                     const std::function<void(QTextDocument&)>& finish,
                                     QThread* target, int linesPerBlock, int maxLineLength)
{
    m_maxLineLength = std::max(0, maxLineLength);
    findCuts();
    auto mirror = std::make_unique<QTextDocument>();
    mirror->setUndoRedoEnabled(false);
    if (prepare)
        prepare(*mirror);
    fillMirror(*mirror, mirrorText(text(), linesPerBlock, m_maxLineLength));
    if (finish)
        finish(*mirror);
    // A QObject can be moved only from the thread it lives in, so this has to follow all work done
    // on the mirror here.
    if (target && target != mirror->thread())
        mirror->moveToThread(target);
    m_mirror = std::move(mirror);
}

void TextDocument::fillMirror(QTextDocument& mirror, const QString& shown)
{
    mirror.setPlainText(shown);
}

QString TextDocument::mirrorText(const QString& text, int linesPerBlock, int maxLineLength)
{
    if (linesPerBlock <= 1 && maxLineLength <= 0)
        return text;
    QString shown;
    shown.reserve(text.size());
    int line = 0;
    qsizetype start = 0;
    while (true) {
        const qsizetype end = text.indexOf(u'\n', start);
        const qsizetype length = (end < 0 ? text.size() : end) - start;
        shown.append(QStringView(text).mid(
            start, maxLineLength > 0 ? std::min<qsizetype>(length, maxLineLength) : length));
        if (end < 0)
            break;
        // With three lines per block, "a\nb\nc\nd" gets separators after a and b and an LF after
        // c. Each replacement is one character for one, so grouping shifts no offset.
        shown.append(linesPerBlock > 1 && ++line % linesPerBlock != 0 ? QChar::LineSeparator
                                                                      : QChar(u'\n'));
        start = end + 1;
    }
    return shown;
}

// With a limit of 10, lines of 25 and then 14 characters give two cuts, whose hiddenBefore values
// are 0 and 15. Scanning from the top keeps the list ordered by line and by offset, as the binary
// searches need.
void TextDocument::findCuts()
{
    m_cuts.clear();
    if (m_maxLineLength <= 0)
        return;
    const QString whole = text();
    int hidden = 0;
    int line = 0;
    qsizetype start = 0;
    while (true) {
        const qsizetype end = whole.indexOf(u'\n', start);
        const int length = int((end < 0 ? whole.size() : end) - start);
        if (length > m_maxLineLength) {
            m_cuts.push_back({line, int(start), length, hidden});
            hidden += length - m_maxLineLength;
        }
        if (end < 0)
            break;
        start = end + 1;
        ++line;
    }
}

int TextDocument::cutBefore(int offset, bool inMirror) const
{
    const auto after = std::upper_bound(
        m_cuts.begin(), m_cuts.end(), offset, [inMirror](int value, const Cut& cut) {
            return value < (inMirror ? cut.offset - cut.hiddenBefore : cut.offset);
        });
    return int(after - m_cuts.begin()) - 1;
}

// With a limit of 10 and a 25-character line at offset 5, offset 12 stays 12, offsets 15 to 30 all
// give 15, and the next line's start at 31 gives 16.
int TextDocument::mirrorOffset(int offset) const
{
    const int index = cutBefore(offset, false);
    if (index < 0)
        return offset;
    const Cut& cut = m_cuts[std::size_t(index)];
    const int shownEnd = cut.offset - cut.hiddenBefore + m_maxLineLength;
    if (offset <= cut.offset + cut.length)
        return std::min(offset - cut.hiddenBefore, shownEnd);
    return offset - cut.hiddenBefore - (cut.length - m_maxLineLength);
}

int TextDocument::textOffset(int mirrorOffset) const
{
    const int index = cutBefore(mirrorOffset, true);
    if (index < 0)
        return mirrorOffset;
    const Cut& cut = m_cuts[std::size_t(index)];
    const int shownEnd = cut.offset - cut.hiddenBefore + m_maxLineLength;
    if (mirrorOffset < shownEnd)
        return mirrorOffset + cut.hiddenBefore;
    // Many text offsets share this mirror position; choosing the line's real end makes typing
    // there append after the hidden part. In the example at mirrorOffset, 15 gives 30 and 16 gives
    // 31.
    if (mirrorOffset == shownEnd)
        return cut.offset + cut.length;
    return mirrorOffset + cut.hiddenBefore + (cut.length - m_maxLineLength);
}

int TextDocument::hiddenLength(int line) const
{
    const auto found = std::lower_bound(m_cuts.begin(), m_cuts.end(), line,
                                        [](const Cut& cut, int value) { return cut.line < value; });
    return found != m_cuts.end() && found->line == line ? found->length - m_maxLineLength : 0;
}

QString TextDocument::normalizeLineBreaks(const QString& text)
{
    if (!text.contains(u'\r'))
        return text;
    QString result = text;
    // Pairs go first; replacing lone CRs first would turn each CR LF into two line breaks.
    result.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    result.replace(u'\r', u'\n');
    return result;
}

void TextDocument::mirrorReplace(int offset, int length, const QString& text)
{
    if (!m_mirror)
        return;
    QTextCursor cursor(m_mirror.get());
    if (m_maxLineLength <= 0) {
        cursor.setPosition(offset);
        cursor.setPosition(offset + length, QTextCursor::KeepAnchor);
        cursor.insertText(text);
        return;
    }
    // The lines the edit touched, whole, as they are now.
    const int firstLine = lineOfOffset(offset);
    const int start = lineOffset(firstLine);
    const int lastLine = lineOfOffset(offset + int(text.size()));
    const int end = lastLine + 1 < numberOfLines() ? lineOffset(lastLine + 1) - 1 : this->length();
    const QString lines = this->text(start, end - start);
    // One existing cut anywhere is enough to need the whole-line path, since mirror offsets after
    // it differ from text offsets. Without cuts, the touched lines are searched for one that has
    // now grown past the limit.
    bool cut = !m_cuts.empty();
    for (qsizetype from = 0; !cut;) {
        const qsizetype to = lines.indexOf(u'\n', from);
        cut = (to < 0 ? lines.size() : to) - from > m_maxLineLength;
        if (to < 0)
            break;
        from = to + 1;
    }
    if (!cut) {
        cursor.setPosition(offset);
        cursor.setPosition(offset + length, QTextCursor::KeepAnchor);
        cursor.insertText(text);
        return;
    }
    // They replace the lines they were in the mirror: from the first one's start (before the
    // edit, so the cuts still place it) to the end of the line that held the edit's end.
    const int mirrorStart = mirrorOffset(start);
    // The length is that of the replaced text, so this end is an offset in the text before the
    // edit, which the old cuts still describe.
    int mirrorEnd = mirrorOffset(offset + length);
    const QTextBlock block = m_mirror->findBlock(mirrorEnd);
    const qsizetype separator
        = block.text().indexOf(QChar::LineSeparator, mirrorEnd - block.position());
    // In a grouped block the line ends at the next separator, otherwise at the block's end; a
    // block's length counts its own terminator, hence the minus one.
    mirrorEnd = separator >= 0 ? block.position() + int(separator)
                               : block.position() + block.length() - 1;
    cursor.setPosition(mirrorStart);
    cursor.setPosition(mirrorEnd, QTextCursor::KeepAnchor);
    cursor.insertText(mirrorText(lines, 1, m_maxLineLength));
    // Lines added or removed also move the cuts after the edit, so the whole list is made again.
    findCuts();
}

} // namespace Kelvane::Text
