#include "textdocument.h"

#include "textstore.h"

#include <QTextCursor>
#include <QTextDocument>
#include <QThread>

namespace Kelvane::Text {

TextDocument::TextDocument() = default;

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

void TextDocument::buildTextDocument(const std::function<void(QTextDocument&)>& prepare,
                                     const std::function<void(QTextDocument&)>& finish,
                                     QThread* target)
{
    auto mirror = std::make_unique<QTextDocument>();
    mirror->setUndoRedoEnabled(false);
    if (prepare)
        prepare(*mirror);
    mirror->setPlainText(text());
    if (finish)
        finish(*mirror);
    if (target && target != mirror->thread())
        mirror->moveToThread(target);
    m_mirror = std::move(mirror);
}

QString TextDocument::normalizeLineBreaks(const QString& text)
{
    if (!text.contains(u'\r'))
        return text;
    QString result = text;
    result.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    result.replace(u'\r', u'\n');
    return result;
}

void TextDocument::mirrorReplace(int offset, int length, const QString& text)
{
    if (!m_mirror)
        return;
    QTextCursor cursor(m_mirror.get());
    cursor.setPosition(offset);
    cursor.setPosition(offset + length, QTextCursor::KeepAnchor);
    cursor.insertText(text);
}

} // namespace Kelvane::Text
