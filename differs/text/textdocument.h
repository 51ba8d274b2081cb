#pragma once

#include <differs/text/text_export.h>

#include <QString>

#include <functional>
#include <memory>
#include <vector>

class QTextDocument;
class QThread;

namespace Kelvane::Text {

class TextStore;

/// A document over a text store whose only line delimiter is LF: every CR LF and every lone
/// CR inserted through it becomes LF. It can mirror itself into a QTextDocument for the
/// viewers; the mirror is kept showing the store (see buildTextDocument for lines it groups
/// or cuts) through every replace made here.
class KELVANE_DIFFERS_TEXT_EXPORT TextDocument
{
public:
    TextDocument();
    virtual ~TextDocument();
    TextDocument(const TextDocument&) = delete;
    TextDocument& operator=(const TextDocument&) = delete;

    virtual TextStore& store() = 0;
    virtual const TextStore& store() const = 0;

    int length() const;
    QChar charAt(int offset) const;
    QString text(int offset, int length) const;
    /// The whole text.
    QString text() const;

    /// Normalises the line breaks of `text` and replaces [offset, offset + length) with it.
    virtual void replace(int offset, int length, const QString& text);

    /// The number of lines (one more than the number of LFs).
    virtual int numberOfLines() const = 0;
    /// The offset at which a line starts; a line outside [0, numberOfLines) is illegal.
    virtual int lineOffset(int line) const = 0;
    /// The line that holds an offset in [0, length].
    virtual int lineOfOffset(int offset) const = 0;

    /// The Qt document that mirrors this text, owned by this document. Its own undo is off:
    /// edits are undone by the owners of this document. Made by buildTextDocument on the
    /// loading thread, or else on the calling thread on first request.
    QTextDocument* textDocument();
    /// Whether the mirror exists.
    bool hasTextDocument() const { return m_mirror != nullptr; }
    /// Makes the mirror on the calling thread, so that a loading thread does the filling and
    /// not the UI thread: `prepare` gives the new document its layout and font before the
    /// text goes in, `finish` may then do more of the work that showing it will need. After
    /// both, the document is handed to `target` (the thread that will show it). Replaces a
    /// mirror made before.
    ///
    /// With `linesPerBlock` above one, that many lines share one block of the mirror: the
    /// line breaks inside a block are line separators (U+2028), which a plain-text layout
    /// also breaks at, so the mirror shows the same lines at the same offsets while holding
    /// a fraction of the blocks (each block costs the mirror and its views far more than a
    /// character). Its plain text (`toPlainText`) is the text.
    ///
    /// With `maxLineLength` above zero, a longer line shows only its first `maxLineLength`
    /// characters in the mirror: laying out and painting a line costs in proportion to its
    /// length, and a line of a million characters would hold the window for seconds. The
    /// mirror's offsets then differ from the text's after such a line (mirrorOffset,
    /// textOffset), edits keep the mirror cut the same way, and hiddenLength tells which
    /// lines are cut.
    void buildTextDocument(const std::function<void(QTextDocument&)>& prepare,
                           const std::function<void(QTextDocument&)>& finish, QThread* target,
                           int linesPerBlock = 1, int maxLineLength = 0);

    /// The mirror's offset of an offset of the text; an offset in the hidden part of a cut
    /// line gives the end of what the mirror shows of it.
    int mirrorOffset(int offset) const;
    /// The text's offset of an offset of the mirror; the end of a cut line gives the end of
    /// the whole line.
    int textOffset(int mirrorOffset) const;
    /// How many characters of a line the mirror leaves out (0 for a line shown whole).
    int hiddenLength(int line) const;
    /// Whether the mirror leaves out part of any line.
    bool hasCutLines() const { return !m_cuts.empty(); }

    /// `text` as a mirror shows it: every LF but each `linesPerBlock`-th turned into a line
    /// separator (U+2028), and, with `maxLineLength` above zero, each line cut to that length.
    static QString mirrorText(const QString& text, int linesPerBlock, int maxLineLength = 0);

    /// Every CR LF and then every lone CR becomes LF.
    static QString normalizeLineBreaks(const QString& text);

protected:
    /// Puts the text into the new, empty mirror (`shown`: the text as the mirror shows it,
    /// see mirrorText) in one edit. This one sets it as plain text.
    virtual void fillMirror(QTextDocument& mirror, const QString& shown);
    /// Applies a replace already made in the store to the mirror, when there is one.
    void mirrorReplace(int offset, int length, const QString& text);

private:
    /// A line the mirror cuts: its number, its offset and length in the text, and how many
    /// characters the mirror leaves out of the lines before it.
    struct Cut
    {
        int line;
        int offset;
        int length;
        int hiddenBefore;
    };
    void findCuts();
    /// The index of the last cut whose line starts at or before `offset` of the text
    /// (`inMirror`: of the mirror); -1 for none.
    int cutBefore(int offset, bool inMirror) const;

    std::unique_ptr<QTextDocument> m_mirror;
    int m_maxLineLength = 0;
    std::vector<Cut> m_cuts;
};

} // namespace Kelvane::Text
