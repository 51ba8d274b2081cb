#pragma once

#include <differs/text/text_export.h>

#include <QString>

#include <functional>
#include <memory>

class QTextDocument;
class QThread;

namespace Kelvane::Text {

class TextStore;

/// A document over a text store whose only line delimiter is LF: every CR LF and every lone
/// CR inserted through it becomes LF. It can mirror itself into a QTextDocument for the
/// viewers; the mirror is kept equal to the store through every replace made here.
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
    void buildTextDocument(const std::function<void(QTextDocument&)>& prepare,
                           const std::function<void(QTextDocument&)>& finish, QThread* target);

    /// Every CR LF and then every lone CR becomes LF.
    static QString normalizeLineBreaks(const QString& text);

protected:
    /// Applies a replace already made in the store to the mirror, when there is one.
    void mirrorReplace(int offset, int length, const QString& text);

private:
    std::unique_ptr<QTextDocument> m_mirror;
};

} // namespace Kelvane::Text
