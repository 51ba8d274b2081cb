#pragma once

#include "lineending.h"
#include "textdocument.h"
#include "textstore.h"

#include <differs/text/text_export.h>

#include <deque>
#include <optional>
#include <vector>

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
    /// the endings of the lines whose place they take; but text put back where it was removed
    /// (the undo of a removal, the redo of an insertion) gives its lines the endings they had.
    void replace(int offset, int length, const QString& text) override;
    /// Not supported (Checks::unsupported).
    void setText(const QString& text) override;

    int lineCount() const { return static_cast<int>(m_lineOffsets.size()); }
    int lineOffset(int line) const;
    /// The line holding an offset in [0, length]; an offset at a line's LF is in that line.
    int lineOfOffset(int offset) const;

    /// How many removals of line breaks are remembered for putting back their endings.
    static constexpr std::size_t REMEMBERED_REMOVALS = 4096;

private:
    /// A replace that removed line breaks: at `offset`, `removed` gave way to `inserted`;
    /// `endings` are those of the lines `removed` ran over, first to last.
    struct Removal
    {
        int offset;
        QString removed;
        QString inserted;
        std::vector<std::optional<LineEnding>> endings;
    };

    void recomputeFrom(int line);
    void checkRange(int offset, int length) const;

    TextInput& m_input;
    std::deque<Removal> m_removals;
    std::vector<int> m_lineOffsets;
    int m_length = 0;
};

/// The ordinary editable document over one TextInput (a single-file view).
class KELVANE_DIFFERS_TEXT_EXPORT SingleInputDocument : public TextDocument
{
public:
    explicit SingleInputDocument(TextInput& input);
    ~SingleInputDocument() override;

    TextInput& input() { return m_input; }
    TextStore& store() override { return m_store; }
    const TextStore& store() const override { return m_store; }
    int numberOfLines() const override;
    int lineOffset(int line) const override;
    int lineOfOffset(int offset) const override;

private:
    TextInput& m_input;
    LineListTextStore m_store;
};

} // namespace Kelvane::Text
