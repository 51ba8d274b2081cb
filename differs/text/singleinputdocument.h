#pragma once

#include "lineending.h"
#include "textdocument.h"
#include "textstore.h"

#include <differs/text/text_export.h>

#include <QTextFormat>

#include <optional>
#include <vector>

class QTextBlock;
class QTextCharFormat;

namespace Kelvane::Text {

class TextInput;

/// The text of one input as its lines joined by LF, with no LF after the last line: the
/// file's text with every terminator written as LF. Every replace edits the input's lines.
class KELVANE_DIFFERS_TEXT_EXPORT LineListTextStore : public TextStore
{
public:
    explicit LineListTextStore(TextInput& input);
    ~LineListTextStore() override;

    QChar charAt(int offset) const override;
    QString text(int offset, int length) const override;
    int length() const override { return m_length; }
    /// Any range: marks the input dirty and replaces the lines it touches. New lines take
    /// the endings of the lines whose place they take.
    void replace(int offset, int length, const QString& text) override;
    /// The same, and the lines that take their place (one more than the LFs of `text`) end
    /// with `endings`, in order.
    void replace(int offset, int length, const QString& text,
                 const std::vector<std::optional<LineEnding>>& endings);
    /// Not supported (Checks::unsupported).
    void setText(const QString& text) override;

    int lineCount() const { return static_cast<int>(m_lineOffsets.size()); }
    int lineOffset(int line) const;
    /// The line holding an offset in [0, length]; an offset at a line's LF is in that line.
    int lineOfOffset(int offset) const;

private:
    void recomputeFrom(int line);
    void checkRange(int offset, int length) const;

    TextInput& m_input;
    std::vector<int> m_lineOffsets;
    int m_length = 0;
};

/// The ordinary editable document over one TextInput (a single-file view).
///
/// Each line of the mirror ends with a line break, a character of its own whose character
/// format holds the line's ending (ENDING_PROPERTY): the mirror's undo and redo put a break
/// back with its format, and a cut, copy or drag copies it, so the ending goes wherever the
/// line goes. (A block format would not do: joining two lines keeps the block format of the
/// first unless it is empty, that of the second otherwise.) The pane carries every change of
/// the mirror into the lines with the endings the mirror shows.
class KELVANE_DIFFERS_TEXT_EXPORT SingleInputDocument : public TextDocument
{
public:
    /// The property of a line break's character format that holds the ending of the line it
    /// ends, as the ordinal of a LineEnding; a break without it ends its line with the
    /// input's line ending.
    static constexpr int ENDING_PROPERTY = QTextFormat::UserProperty + 0x4c45;

    explicit SingleInputDocument(TextInput& input);
    ~SingleInputDocument() override;

    TextInput& input() { return m_input; }
    TextStore& store() override { return m_store; }
    const TextStore& store() const override { return m_store; }
    LineListTextStore& lineStore() { return m_store; }
    int numberOfLines() const override;
    int lineOffset(int line) const override;
    int lineOfOffset(int offset) const override;
    /// Also gives the line breaks it puts into the mirror the endings of their lines.
    void replace(int offset, int length, const QString& text) override;

    /// The format of a line break of the mirror that ends a line with `ending` (none: the
    /// input's line ending).
    QTextCharFormat breakFormat(std::optional<LineEnding> ending) const;
    /// The ending that a line break of that format gives its line.
    LineEnding endingOfBreak(const QTextCharFormat& format) const;
    /// The ending of a line of the mirror: that of the break after it; none for the last.
    std::optional<LineEnding> endingOf(const QTextBlock& line) const;

protected:
    /// The text goes in with each line break in the format of its line's ending (the mirror
    /// of a single input is never grouped nor cut: `shown` is its text).
    void fillMirror(QTextDocument& mirror, const QString& shown) override;

private:
    TextInput& m_input;
    LineListTextStore m_store;
};

} // namespace Kelvane::Text
