#include "diffsourceviewer.h"

#include "panefont.h"
#include "textdiffcolors.h"

#include "languages/language.h"
#include "languages/languagehighlighter.h"

#include <differs/text/paddeddocument.h>
#include <differs/text/textcomparemodel.h>
#include <differs/text/textinput.h>

#include <QKeyEvent>
#include <QPainter>
#include <QPlainTextDocumentLayout>
#include <QScrollBar>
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
        const int line = textCursor().blockNumber();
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
    if (!document.hasTextDocument()
        || !qobject_cast<QPlainTextDocumentLayout*>(document.textDocument()->documentLayout()))
        prepareMirror(document, nullptr, QThread::currentThread());
    QPlainTextEdit::setDocument(document.textDocument());
    // A mirror prepared before the font setting changed takes the pane's font.
    PaneFont::fitDocument(*this);
    m_caretLine = -1;
    refreshRuler();
}

void DiffSourceViewer::prepareMirror(Text::TextDocument& document,
                                     const std::shared_ptr<const Language>& language,
                                     QThread* target)
{
    const QFont font = paneFont();
    document.buildTextDocument(
        [&font, &language](QTextDocument& mirror) {
            mirror.setDocumentLayout(new QPlainTextDocumentLayout(&mirror));
            mirror.setDefaultFont(font);
            QTextOption option = mirror.defaultTextOption();
            option.setTabStopDistance(Language::tabStopDistance(font));
            mirror.setDefaultTextOption(option);
            // Attached to the empty document, it highlights the text as it goes in.
            LanguageHighlighter::attach(mirror, language);
        },
        [](QTextDocument& mirror) {
            // Every relayout of a pane visits each line's layout object, and makes the ones
            // that are missing: made here, on the loading thread, they cost the UI thread
            // nothing.
            for (QTextBlock block = mirror.firstBlock(); block.isValid(); block = block.next())
                block.layout();
        },
        target);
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
    if (cursor.blockNumber() != line)
        return false;
    if (!cursor.hasSelection())
        return true;
    const QTextDocument* text = document();
    return text->findBlock(cursor.selectionStart()).blockNumber()
        == text->findBlock(cursor.selectionEnd()).blockNumber();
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
    viewport()->update();
    refreshRuler();
}

void DiffSourceViewer::selectRange(int offset, int length, bool reveal)
{
    QTextCursor cursor = textCursor();
    cursor.setPosition(offset);
    cursor.setPosition(offset + length, QTextCursor::KeepAnchor);
    setTextCursor(cursor);
    if (reveal)
        ensureCursorVisible();
}

void DiffSourceViewer::revealRange(int offset, int length)
{
    QTextCursor cursor = textCursor();
    cursor.setPosition(offset);
    setTextCursor(cursor);
    const QTextDocument* text = document();
    const int first = text->findBlock(offset).blockNumber();
    const int last = text->findBlock(offset + std::max(0, length - 1)).blockNumber();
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
        const QPointF offset = contentOffset();
        QTextBlock block = firstVisibleBlock();
        while (block.isValid()) {
            const QRectF area = blockBoundingGeometry(block).translated(offset);
            if (area.top() > dirty.bottom())
                break;
            if (area.bottom() >= dirty.top())
                painter.fillRect(QRectF(0, area.top(), width, area.height()),
                                 lineBackground(block.blockNumber()));
            block = block.next();
        }
        // Below the last line: the empty area of a short text stays white.
    }
    RulerTextEdit::paintEvent(event);
}

} // namespace Kelvane::TextView
