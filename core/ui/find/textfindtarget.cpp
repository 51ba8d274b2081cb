#include "textfindtarget.h"

#include "findactions.h"
#include "findpattern.h"

#include <core/ui/uiconstants.h>

#include <QPlainTextEdit>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextFormat>

#include <algorithm>

namespace Kelvane::Ui {

namespace {

const QLatin1String s_notTheMatch("The selection is not the match found last.");
const QLatin1String s_gone("The text is gone.");
const char s_targetProperty[] = "kelvane.findTarget";

} // namespace

void insertTextKeepingBreaks(QTextCursor& cursor, const QString& text,
                             std::vector<std::optional<QTextCharFormat>> breaks)
{
    QTextDocument& document = *cursor.document();
    const QTextBlock firstLine = document.findBlock(cursor.selectionStart());
    const QTextBlock lastLine = document.findBlock(cursor.selectionEnd());
    const QStringList pieces = text.split(u'\n');
    // Given no formats, the new breaks take the places of the selected ones, in order, and
    // those beyond them the format of the last: the lines the selection ran over keep their
    // own, and a line split or added takes that of the line it came from.
    if (breaks.empty()) {
        for (QTextBlock line = firstLine;
             line != lastLine && breaks.size() + 1 < std::size_t(pieces.size()); line = line.next())
            breaks.emplace_back(line.next().charFormat());
        if (!breaks.empty())
            breaks.resize(std::size_t(pieces.size() - 1), breaks.back());
    }
    breaks.resize(std::size_t(pieces.size() - 1));
    // A break without a format of its own ends the line it goes into: it takes the format of
    // the next break that keeps one, or of the break after the selection; in the last line,
    // of the break before it.
    std::optional<QTextCharFormat> next;
    if (lastLine.next().isValid())
        next = lastLine.next().charFormat();
    for (auto it = breaks.rbegin(); it != breaks.rend(); ++it) {
        if (*it)
            next = *it;
        else
            *it = next;
    }
    std::optional<QTextCharFormat> previous;
    if (firstLine.previous().isValid())
        previous = firstLine.charFormat();
    for (std::optional<QTextCharFormat>& format : breaks) {
        if (!format)
            format = previous.value_or(QTextCharFormat());
        previous = format;
    }
    // The text's own format, as insertText gives it.
    QTextCharFormat textFormat = cursor.charFormat();
    textFormat.clearProperty(QTextFormat::ObjectType);
    cursor.beginEditBlock();
    cursor.removeSelectedText();
    const QTextBlockFormat blockFormat = cursor.blockFormat();
    for (qsizetype i = 0; i < pieces.size(); ++i) {
        if (i > 0)
            cursor.insertBlock(blockFormat, *breaks[std::size_t(i) - 1]);
        if (!pieces[i].isEmpty())
            cursor.insertText(pieces[i], textFormat);
    }
    cursor.endEditBlock();
}

TextFindTarget::TextFindTarget(QPlainTextEdit& edit)
    : QObject(&edit)
    , m_edit(&edit)
{
    connect(edit.document(), &QTextDocument::contentsChanged, this,
            [this] { m_textValid = false; });
}

TextFindTarget::~TextFindTarget()
{
    FindActions::forgetTarget(this);
}

TextFindTarget* TextFindTarget::attach(QPlainTextEdit& edit)
{
    if (auto* existing = edit.property(s_targetProperty).value<TextFindTarget*>())
        return existing;
    auto* target = new TextFindTarget(edit);
    edit.setProperty(s_targetProperty, QVariant::fromValue(target));
    FindActions::forwardOnFocus(edit, *target);
    return target;
}

const QString& TextFindTarget::text() const
{
    QTextDocument* document = m_edit ? m_edit->document() : nullptr;
    if (document != m_document) {
        QObject::disconnect(m_documentWatch);
        m_document = document;
        m_textValid = false;
        if (document) {
            m_documentWatch = connect(document, &QTextDocument::contentsChanged, this,
                                      [this] { m_textValid = false; });
        }
    }
    if (!m_textValid) {
        m_text = m_edit ? m_edit->document()->toPlainText() : QString();
        m_textValid = true;
    }
    return m_text;
}

FindRange TextFindTarget::scopeRange() const
{
    const int length = int(text().size());
    if (!m_hasScope)
        return {0, length};
    const int start = std::clamp(m_scopeStart.position(), 0, length);
    const int end = std::clamp(m_scopeEnd.position(), start, length);
    return {start, end - start};
}

bool TextFindTarget::canFind() const
{
    return m_edit != nullptr;
}

int TextFindTarget::findFrom(int offset, const QString& findText, bool forward, bool caseSensitive,
                             bool wholeWord)
{
    return findFrom(offset, findText, forward, caseSensitive, wholeWord, false);
}

int TextFindTarget::findFrom(int offset, const QString& findText, bool forward, bool caseSensitive,
                             bool wholeWord, bool regularExpression)
{
    if (!m_edit)
        return -1;
    const QRegularExpression pattern
        = FindPattern::compile(findText, caseSensitive, wholeWord, regularExpression);
    const QString& all = text();
    const FindRange bounds = scopeRange();
    // The subject ends at the scope's end, so that no match reaches past it.
    const QStringView subject = QStringView(all).left(bounds.end());
    int matchStart = -1;
    int matchEnd = -1;
    if (forward) {
        const int from
            = offset < 0 ? bounds.offset : std::clamp(offset, bounds.offset, bounds.end());
        const QRegularExpressionMatch match = pattern.match(subject, from);
        if (match.hasMatch()) {
            matchStart = int(match.capturedStart());
            matchEnd = int(match.capturedEnd());
        }
    } else {
        const int from = offset < 0 ? bounds.end() : std::min(offset, bounds.end());
        if (from >= bounds.offset) {
            // The last match that starts at or before the offset.
            QRegularExpressionMatchIterator matches = pattern.globalMatch(subject, bounds.offset);
            while (matches.hasNext()) {
                const QRegularExpressionMatch match = matches.next();
                if (match.capturedStart() > from)
                    break;
                matchStart = int(match.capturedStart());
                matchEnd = int(match.capturedEnd());
            }
        }
    }
    if (matchStart < 0)
        return -1;
    m_lastPattern = pattern;
    m_hasLastPattern = regularExpression;
    QTextCursor cursor(m_edit->document());
    cursor.setPosition(matchStart);
    cursor.setPosition(matchEnd, QTextCursor::KeepAnchor);
    m_edit->setTextCursor(cursor);
    m_edit->ensureCursorVisible();
    return matchStart;
}

FindRange TextFindTarget::selectionRange() const
{
    if (!m_edit)
        return {};
    const QTextCursor cursor = m_edit->textCursor();
    return {cursor.selectionStart(), cursor.selectionEnd() - cursor.selectionStart()};
}

QString TextFindTarget::selectedText() const
{
    if (!m_edit)
        return {};
    const FindRange range = selectionRange();
    return text().mid(range.offset, range.length);
}

bool TextFindTarget::isEditable() const
{
    return m_edit && !m_edit->isReadOnly();
}

void TextFindTarget::replaceSelected(const QString& replaceText)
{
    replaceSelected(replaceText, false);
}

void TextFindTarget::replaceSelected(const QString& replaceText, bool regularExpression)
{
    if (!m_edit)
        throw FindStateError(s_gone);
    if (!isEditable())
        throw FindStateError(UiConstants::NOT_EDITABLE_TEXT);
    const FindRange range = selectionRange();
    QString replacement = replaceText;
    if (regularExpression) {
        if (!m_hasLastPattern)
            throw FindStateError(s_notTheMatch);
        const Replacement parsed(replaceText, true, m_lastPattern);
        const QRegularExpressionMatch match = m_lastPattern.match(
            QStringView(text()).left(scopeRange().end()), range.offset,
            QRegularExpression::NormalMatch, QRegularExpression::AnchorAtOffsetMatchOption);
        if (!match.hasMatch() || match.capturedEnd() != range.end())
            throw FindStateError(s_notTheMatch);
        replacement = parsed.expand(match);
    }
    QTextCursor cursor = m_edit->textCursor();
    insertTextKeepingBreaks(cursor, replacement);
    cursor.setPosition(range.offset);
    cursor.setPosition(range.offset + int(replacement.size()), QTextCursor::KeepAnchor);
    m_edit->setTextCursor(cursor);
}

void TextFindTarget::startFindMode()
{
    setScope(std::nullopt);
}

void TextFindTarget::endFindMode()
{
    setScope(std::nullopt);
}

std::optional<FindRange> TextFindTarget::scope() const
{
    if (!m_hasScope)
        return std::nullopt;
    return scopeRange();
}

void TextFindTarget::setScope(std::optional<FindRange> newScope)
{
    if (!newScope || !m_edit) {
        m_hasScope = false;
        m_scopeStart = QTextCursor();
        m_scopeEnd = QTextCursor();
        return;
    }
    const int length = int(text().size());
    const int start = std::clamp(newScope->offset, 0, length);
    const int end = std::clamp(newScope->end(), start, length);
    m_scopeStart = QTextCursor(m_edit->document());
    m_scopeStart.setPosition(start);
    // Text put in at the start stays in the scope, and so does text put in at the end.
    m_scopeStart.setKeepPositionOnInsert(true);
    m_scopeEnd = QTextCursor(m_edit->document());
    m_scopeEnd.setPosition(end);
    m_hasScope = true;
}

FindRange TextFindTarget::lineSelectionRange() const
{
    if (!m_edit)
        return {};
    const FindRange selection = selectionRange();
    QTextDocument* document = m_edit->document();
    const QTextBlock first = document->findBlock(selection.offset);
    int last = selection.end();
    // A selection that ends at the start of a line does not take that line.
    if (selection.length > 0 && document->findBlock(last).position() == last)
        --last;
    const QTextBlock lastBlock = document->findBlock(last);
    const int end = lastBlock.position() + lastBlock.length() - 1;
    return {first.position(), std::max(end, first.position()) - first.position()};
}

void TextFindTarget::selectRange(int offset, int length)
{
    if (!m_edit)
        return;
    const int size = int(text().size());
    QTextCursor cursor(m_edit->document());
    cursor.setPosition(std::clamp(offset, 0, size));
    cursor.setPosition(std::clamp(offset + length, 0, size), QTextCursor::KeepAnchor);
    m_edit->setTextCursor(cursor);
}

void TextFindTarget::setReplaceAllMode(bool on)
{
    // A replace-all loop of single replacements is one undo step.
    if (!m_edit)
        return;
    if (on && m_editBlock.isNull()) {
        m_editBlock = QTextCursor(m_edit->document());
        m_editBlock.beginEditBlock();
    } else if (!on && !m_editBlock.isNull()) {
        m_editBlock.endEditBlock();
        m_editBlock = QTextCursor();
    }
}

bool TextFindTarget::prepareForEdit()
{
    return isEditable();
}

int TextFindTarget::replaceAll(const QString& findText, const QString& replaceText,
                               bool caseSensitive, bool wholeWord, bool regularExpression)
{
    if (!m_edit)
        throw FindStateError(s_gone);
    const QRegularExpression pattern
        = FindPattern::compile(findText, caseSensitive, wholeWord, regularExpression);
    const Replacement replacement(replaceText, regularExpression, pattern);
    if (!isEditable())
        throw FindStateError(UiConstants::NOT_EDITABLE_TEXT);
    const QString& all = text();
    const FindRange bounds = scopeRange();
    QRegularExpressionMatchIterator matches
        = pattern.globalMatch(QStringView(all).left(bounds.end()), bounds.offset);
    // The text between the matches goes back as the document holds it: the searched text
    // has a no-break space as a space and a line separator as a line break.
    QTextDocument& document = *m_edit->document();
    QTextCursor cursor(&document);
    cursor.setPosition(bounds.offset);
    cursor.setPosition(bounds.end(), QTextCursor::KeepAnchor);
    const QString held = cursor.selectedText();
    int count = 0;
    qsizetype first = -1;
    qsizetype copied = 0;
    QString changed;
    // The format of each line break of the changed text: a break of the text between the
    // matches keeps its own, one of a replacement takes one of its match's or that of its line.
    std::vector<std::optional<QTextCharFormat>> breaks;
    // The position of the first line break at or after `copied`, once looked for.
    qsizetype nextBreak = -1;
    while (matches.hasNext()) {
        const QRegularExpressionMatch match = matches.next();
        const qsizetype start = match.capturedStart();
        if (first < 0) {
            first = start;
            copied = start;
        }
        while (copied < start) {
            if (nextBreak < copied) {
                const qsizetype found
                    = held.indexOf(QChar::ParagraphSeparator, copied - bounds.offset);
                nextBreak = found < 0 ? bounds.end() : found + bounds.offset;
            }
            const qsizetype at = std::min(nextBreak, start);
            changed.append(QStringView(held).mid(copied - bounds.offset, at - copied));
            copied = at;
            if (at < start) {
                changed.append(u'\n');
                breaks.emplace_back(document.findBlock(int(at) + 1).charFormat());
                ++copied;
            }
        }
        const qsizetype replaced = changed.size();
        replacement.appendTo(changed, match);
        const qsizetype added = QStringView(changed).mid(replaced).count(u'\n');
        // The breaks of a replacement take the places of the match's own, in order, and
        // those beyond them the format of the last; with none in the match, that of its line.
        const QStringView matched
            = QStringView(held).mid(start - bounds.offset, match.capturedEnd() - start);
        std::optional<QTextCharFormat> last;
        qsizetype from = 0;
        for (qsizetype i = 0; i < added; ++i) {
            const qsizetype at = from < 0 ? -1 : matched.indexOf(QChar::ParagraphSeparator, from);
            if (at >= 0) {
                last = document.findBlock(int(start + at) + 1).charFormat();
                from = at + 1;
            } else {
                from = -1;
            }
            breaks.push_back(last);
        }
        copied = match.capturedEnd();
        ++count;
    }
    if (count == 0)
        return 0;
    // One edit over the span from the first match to the end of the last one: one undo
    // step, and the document lays the text out once.
    cursor.setPosition(int(first));
    cursor.setPosition(int(copied), QTextCursor::KeepAnchor);
    insertTextKeepingBreaks(cursor, changed, std::move(breaks));
    m_edit->setTextCursor(cursor);
    return count;
}

} // namespace Kelvane::Ui
