#pragma once

#include "textdocument.h"
#include "textstore.h"

#include <differs/text/text_export.h>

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
    /// Any range: marks the input dirty and replaces the lines it touches.
    void replace(int offset, int length, const QString& text) override;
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
