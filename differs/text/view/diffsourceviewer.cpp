#include "diffsourceviewer.h"

#include "panefont.h"
#include "textdiffcolors.h"

#include "languages/language.h"
#include "languages/languagehighlighter.h"

#include <differs/text/paddeddocument.h>
#include <differs/text/textcomparemodel.h>
#include <differs/text/textinput.h>

#include <algorithm>

#include <QKeyEvent>
#include <QLocale>
#include <QMimeData>
#include <QPainter>
#include <QPlainTextDocumentLayout>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QTextBlock>
#include <QThread>

namespace Kelvane::TextView {

using Compare::DiffSide;

DiffSourceViewer::DiffSourceViewer(Text::TextCompareModel& model, DiffSide side, QWidget* parent)
    : RulerTextEdit(parent)
    , m_model(model)
    , m_side(side)
{
    setFrameShape(QFrame::StyledPanel);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    connect(this, &QPlainTextEdit::cursorPositionChanged, this, [this] {
        // Only the old and the new caret line change colour.
        const int line = lineAt(*document(), textCursor().position()).first;
        if (line == m_caretLine)
            return;
        for (const int changed : {m_caretLine, line}) {
            const QRect area = lineRect(changed);
            if (!area.isEmpty())
                viewport()->update(0, area.top(), viewport()->width(), area.height());
        }
        m_caretLine = line;
    });
    connect(this, &QPlainTextEdit::selectionChanged, viewport(), qOverload<>(&QWidget::update));
}

DiffSourceViewer::~DiffSourceViewer()
{
    if (m_document && m_document->viewer() == this)
        m_document->setViewer(nullptr);
}

void DiffSourceViewer::setDocument(Text::PaddedDocument& document)
{
    if (m_document && m_document->viewer() == this)
        m_document->setViewer(nullptr);
    m_document = &document;
    document.setViewer(this);
    if (!document.hasTextDocument())
        prepareMirror(document, nullptr, QThread::currentThread());
    attachLayout(*document.textDocument());
    QPlainTextEdit::setDocument(document.textDocument());
    refreshLineCounts();
    // A mirror prepared before the font setting changed takes the pane's font.
    PaneFont::fitDocument(*this);
    m_caretLine = -1;
    refreshRuler();
}

void DiffSourceViewer::prepareMirror(Text::TextDocument& document,
                                     const std::shared_ptr<const Language>& language,
                                     QThread* target)
{
    // Each block of a Qt document, and each line layout a view keeps for it, costs hundreds of
    // bytes: an aligned document of very many lines keeps its lines in shared blocks, and is
    // shown without highlighting, whose rules go by blocks.
    const bool comparison = dynamic_cast<const Text::PaddedDocument*>(&document) != nullptr;
    const bool grouped = comparison && document.numberOfLines() > GROUPED_LINES_FROM;
    // The mirror is made without a layout, a font or metrics: font engines live in a cache of
    // the thread that looked them up, and go with it, so text laid out here would be shown
    // on the UI thread with engines that are gone. attachLayout lays it out there.
    document.buildTextDocument(
        [&language, grouped](QTextDocument& mirror) {
            if (grouped)
                mirror.setProperty(LINES_PER_BLOCK, LINES_PER_GROUP);
            LanguageHighlighter::attach(mirror, grouped ? nullptr : language);
        },
        [](QTextDocument& mirror) {
            // A document without a layout tells its highlighter of no change: the formats
            // are computed here, as data of each line, and are shaped on the UI thread.
            if (LanguageHighlighter* highlighter = LanguageHighlighter::of(mirror))
                highlighter->rehighlight();
        },
        target, grouped ? LINES_PER_GROUP : 1, comparison ? SHOWN_LINE_LENGTH : 0);
}

void DiffSourceViewer::attachLayout(QTextDocument& mirror)
{
    if (mirror.findChild<QPlainTextDocumentLayout*>(QString(), Qt::FindDirectChildrenOnly))
        return;
    // Font and options go in before the layout, so that nothing is laid out twice: a pane
    // lays its lines out as they are shown.
    const QFont font = paneFont();
    mirror.setDefaultFont(font);
    QTextOption option = mirror.defaultTextOption();
    option.setTabStopDistance(Language::tabStopDistance(font));
    // As the panes show it: a pane given a document that wraps sets its option again.
    option.setWrapMode(QTextOption::NoWrap);
    mirror.setDefaultTextOption(option);
    {
        // A new layout is announced as a change of the whole text: the highlighter, which
        // formatted it on the loading thread, would format it all again here.
        const QSignalBlocker quiet(&mirror);
        mirror.setDocumentLayout(new QPlainTextDocumentLayout(&mirror));
    }
    // The formats the highlighter gave a document without a layout are a change still
    // pending: told to the layout now, or the user's first edit would report it as its own,
    // over the whole text.
    mirror.markContentsDirty(0, 0);
}

QFont DiffSourceViewer::paneFont()
{
    return PaneFont::current();
}

void DiffSourceViewer::detachDocument()
{
    if (!m_document)
        return;
    if (m_document->viewer() == this)
        m_document->setViewer(nullptr);
    m_document = nullptr;
    m_currentBlock = nullptr;
    QPlainTextEdit::setDocument(nullptr);
}

void DiffSourceViewer::setCurrentBlock(const Text::TextBlock* block)
{
    if (block == m_currentBlock)
        return;
    const auto repaintLines = [this](const Text::TextBlock* changed) {
        if (!changed)
            return;
        const QRect first = lineRect(changed->alignedStart());
        const QRect last = lineRect(std::max(changed->alignedStart(), changed->alignedEnd() - 1));
        if (!first.isEmpty() && !last.isEmpty())
            viewport()->update(0, first.top(), viewport()->width(),
                               last.bottom() - first.top() + 1);
    };
    repaintLines(m_currentBlock);
    m_currentBlock = block;
    repaintLines(m_currentBlock);
}

bool DiffSourceViewer::isCaretLine(int line) const
{
    const QTextCursor cursor = textCursor();
    const QTextDocument& text = *document();
    if (lineAt(text, cursor.position()).first != line)
        return false;
    if (!cursor.hasSelection())
        return true;
    return lineAt(text, cursor.selectionStart()).first == lineAt(text, cursor.selectionEnd()).first;
}

QColor DiffSourceViewer::lineBackground(int line) const
{
    QColor color = TextDiffColors::white();
    if (!m_document) // detached: the model may be gone
        return color;
    if (m_currentBlock && m_currentBlock->alignedStart() <= line
        && line < m_currentBlock->alignedEnd()) {
        color = TextDiffColors::lineBackground(*m_currentBlock, m_side, true);
    } else if (line >= 0 && line < m_model.alignedLineCount()) {
        color = TextDiffColors::lineBackground(m_model.blockAtAlignedLine(line), m_side, false);
    }
    return isCaretLine(line) ? TextDiffColors::caretLineColor(color) : color;
}

QString DiffSourceViewer::rulerText(int line) const
{
    if (!m_document)
        return {};
    const int number = m_model.lineNumberAt(m_side, line);
    return number < 0 ? QString() : QString::number(number + 1);
}

QString DiffSourceViewer::widestRulerText() const
{
    if (!m_document)
        return QStringLiteral("9");
    return QString(QString::number(std::max(1, int(m_model.input(m_side).lines().size()))).size(),
                   u'9');
}

void DiffSourceViewer::repaintRange(int, int)
{
    // Lines may have come or gone: everything below the range moves.
    refreshLineCounts();
    viewport()->update();
    refreshRuler();
}

int DiffSourceViewer::paneOffset(int offset) const
{
    return m_document ? m_document->mirrorOffset(offset) : offset;
}

int DiffSourceViewer::documentOffset(int paneOffset) const
{
    return m_document ? m_document->textOffset(paneOffset) : paneOffset;
}

QString DiffSourceViewer::cutMark(int line) const
{
    const int hidden = m_document ? m_document->hiddenLength(line) : 0;
    return hidden > 0
        ? QStringLiteral("\u2026 %1 more characters not shown").arg(QLocale().toString(hidden))
        : QString();
}

void DiffSourceViewer::selectRange(int offset, int length, bool reveal)
{
    QTextCursor cursor = textCursor();
    cursor.setPosition(paneOffset(offset));
    cursor.setPosition(paneOffset(offset + length), QTextCursor::KeepAnchor);
    setTextCursor(cursor);
    if (reveal)
        ensureCursorVisible();
}

void DiffSourceViewer::revealRange(int offset, int length)
{
    QTextCursor cursor = textCursor();
    cursor.setPosition(paneOffset(offset));
    setTextCursor(cursor);
    const QTextDocument& text = *document();
    const int first = lineAt(text, paneOffset(offset)).first;
    const int last = lineAt(text, paneOffset(offset + std::max(0, length - 1))).first;
    // Whole lines only: a line cut by the pane's lower edge does not count as shown.
    const int margin = 2 * int(document()->documentMargin());
    const int shown = std::max(1, (viewport()->height() - margin) / std::max(1, lineHeight()));
    QScrollBar* bar = verticalScrollBar();
    const int top = bar->value();
    if (first >= top && last < top + shown)
        return;
    // Room for the whole range: it ends up in the middle; otherwise its start at the top.
    const int count = last - first + 1;
    bar->setValue(count < shown ? first - (shown - count) / 2 : first);
}

bool DiffSourceViewer::isDifferenceKey(const QKeyEvent& event)
{
    const Qt::KeyboardModifiers modifiers = event.modifiers()
        & (Qt::ControlModifier | Qt::ShiftModifier | Qt::AltModifier | Qt::MetaModifier);
    switch (event.key()) {
    case Qt::Key_Up:
    case Qt::Key_Down:
        return modifiers == Qt::ControlModifier
            || modifiers == (Qt::ControlModifier | Qt::ShiftModifier);
    case Qt::Key_Left:
    case Qt::Key_Right:
        return modifiers == Qt::ControlModifier;
    default:
        return false;
    }
}

bool DiffSourceViewer::event(QEvent* event)
{
    // The text control claims Ctrl+arrows (word and line moves) before shortcuts are tried;
    // leaving the override unaccepted lets the view's action take the key.
    if (event->type() == QEvent::ShortcutOverride
        && isDifferenceKey(*static_cast<QKeyEvent*>(event))) {
        event->ignore();
        return false;
    }
    return RulerTextEdit::event(event);
}

void DiffSourceViewer::keyPressEvent(QKeyEvent* event)
{
    // A difference key whose action is disabled does nothing, rather than moving the caret.
    if (isDifferenceKey(*event)) {
        event->accept();
        return;
    }
    RulerTextEdit::keyPressEvent(event);
}

void DiffSourceViewer::paintEvent(QPaintEvent* event)
{
    {
        QPainter painter(viewport());
        const QRect dirty = event->rect();
        const int width = viewport()->width();
        forEachShownLine(dirty.top(), dirty.bottom(), [&](int line, const QRectF& area) {
            painter.fillRect(QRectF(0, area.top(), width, area.height()), lineBackground(line));
        });
        // Below the last line: the empty area of a short text stays white.
    }
    RulerTextEdit::paintEvent(event);
    if (!m_document || !m_document->hasCutLines())
        return;
    // The mark of a cut line stays at the pane's right edge, wherever the line is scrolled.
    QPainter painter(viewport());
    painter.setPen(QColor(100, 100, 100));
    const int width = viewport()->width();
    const QRect dirty = event->rect();
    forEachShownLine(dirty.top(), dirty.bottom(), [&](int line, const QRectF& area) {
        const QString mark = cutMark(line);
        if (mark.isEmpty())
            return;
        const int markWidth = fontMetrics().horizontalAdvance(mark) + 8;
        const QRectF place(width - markWidth, area.top(), markWidth, area.height());
        painter.fillRect(place, lineBackground(line));
        painter.drawText(place, Qt::AlignCenter, mark);
    });
}

QMimeData* DiffSourceViewer::createMimeDataFromSelection() const
{
    const QTextCursor cursor = textCursor();
    // From the text itself, never from the pane's document: Qt's plain text of a selection
    // turns no-break spaces into spaces and line separators (the pane's own, which group
    // lines, and the text's) into line feeds.
    if (!m_document || !cursor.hasSelection())
        return RulerTextEdit::createMimeDataFromSelection();
    const int start = documentOffset(cursor.selectionStart());
    const int end = documentOffset(cursor.selectionEnd());
    // A padding row stands for lines of the other side: it is in neither file, so it is left
    // out, with its line break.
    QString text;
    const int lastLine = m_document->lineOfOffset(end);
    for (int line = m_document->lineOfOffset(start); line <= lastLine; ++line) {
        const int lineStart = m_document->lineOffset(line);
        const int lineEnd = line + 1 < m_document->numberOfLines()
            ? m_document->lineOffset(line + 1)
            : m_document->length();
        const int from = std::max(start, lineStart);
        const int to = std::min(end, lineEnd);
        if (to > from && m_model.lineNumberAt(m_side, line) >= 0)
            text += m_document->text(from, to - from);
    }
    auto* copied = new QMimeData;
    copied->setText(text);
    return copied;
}

} // namespace Kelvane::TextView
