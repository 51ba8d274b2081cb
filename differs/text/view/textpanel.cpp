#include "textpanel.h"

#include "diffsourceviewer.h"
#include "fileinfobar.h"
#include "languages/language.h"
#include "panefont.h"
#include "rulertextedit.h"

#include <core/services/failures/enums.h>
#include <core/ui/find/textfindtarget.h>
#include <core/ui/resources/namedresource.h>
#include <differs/text/singleinputdocument.h>
#include <differs/text/textinput.h>
#include <differs/text/textstore.h>

#include <QAction>
#include <QGridLayout>
#include <QKeyEvent>
#include <QMimeData>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QVBoxLayout>

namespace Kelvane::TextView {

const QColor TextPanel::CARET_LINE_COLOR(232, 242, 254);
const QString TextPanel::COPY_IMAGE = QStringLiteral("edit-copy.svg");
const QString TextPanel::CUT_IMAGE = QStringLiteral("edit-cut.svg");
const QString TextPanel::PASTE_IMAGE = QStringLiteral("edit-paste.svg");

namespace {

const char s_decorationsName[] = "kelvane-text-decorations";
/// The clipboard format that carries the endings of the copied line breaks, first to last,
/// as the names of their LineEnding constants separated by blanks.
const char s_lineEndingsFormat[] = "application/x-kelvane-line-endings";
/// How far the partner of a bracket is looked for, in characters: far enough for any block
/// of code, near enough that a caret move in a million-character text stays instant.
constexpr int s_bracketSearchLimit = 20000;

/// Keeps a viewer's extra selections: the caret's line and the partner of a bracket.
class Decorations : public QObject
{
public:
    explicit Decorations(QPlainTextEdit& viewer)
        : QObject(&viewer)
        , m_viewer(viewer)
    {
        setObjectName(QString::fromLatin1(s_decorationsName));
        connect(&viewer, &QPlainTextEdit::cursorPositionChanged, this, &Decorations::update);
    }

    static Decorations& of(QPlainTextEdit& viewer)
    {
        auto* found = viewer.findChild<Decorations*>(QString::fromLatin1(s_decorationsName),
                                                     Qt::FindDirectChildrenOnly);
        return found ? *found : *new Decorations(viewer);
    }

    void setCaretLine(bool on)
    {
        m_caretLine = on;
        update();
    }
    void setBrackets(bool on)
    {
        m_brackets = on;
        update();
    }

    void update()
    {
        QList<QTextEdit::ExtraSelection> selections;
        const QTextCursor caret = m_viewer.textCursor();
        if (m_caretLine) {
            QTextEdit::ExtraSelection line;
            line.format.setBackground(TextPanel::CARET_LINE_COLOR);
            line.format.setProperty(QTextFormat::FullWidthSelection, true);
            line.cursor = caret;
            line.cursor.clearSelection();
            selections.append(line);
        }
        if (m_brackets) {
            if (const int partner = partnerOf(caret.position()); partner >= 0) {
                QTextEdit::ExtraSelection outline;
                outline.format.setProperty(QTextFormat::OutlinePen, QPen(Qt::darkGray));
                outline.cursor = QTextCursor(m_viewer.document());
                outline.cursor.setPosition(partner);
                outline.cursor.setPosition(partner + 1, QTextCursor::KeepAnchor);
                selections.append(outline);
            }
        }
        m_viewer.setExtraSelections(selections);
    }

private:
    /// The position of the partner of the bracket before or after the caret, or -1.
    int partnerOf(int caret) const
    {
        static const QString opening = QStringLiteral("{(<[");
        static const QString closing = QStringLiteral("})>]");
        const QTextDocument& document = *m_viewer.document();
        for (const int at : {caret - 1, caret}) {
            if (at < 0 || at >= document.characterCount())
                continue;
            const QChar c = document.characterAt(at);
            if (const qsizetype open = opening.indexOf(c); open >= 0)
                return scan(document, at, c, closing[open], +1);
            if (const qsizetype close = closing.indexOf(c); close >= 0)
                return scan(document, at, c, opening[close], -1);
        }
        return -1;
    }

    static int scan(const QTextDocument& document, int from, QChar self, QChar partner, int step)
    {
        int depth = 0;
        const int end = document.characterCount();
        for (int at = from, seen = 0; at >= 0 && at < end && seen < s_bracketSearchLimit;
             at += step, ++seen) {
            const QChar c = document.characterAt(at);
            if (c == self)
                ++depth;
            else if (c == partner && --depth == 0)
                return at;
        }
        return -1;
    }

    QPlainTextEdit& m_viewer;
    bool m_caretLine = false;
    bool m_brackets = false;
};

} // namespace

/// The pane of a TextPanel: numbers its lines in the ruler, and is editable unless read-only.
class LineNumberTextEdit : public RulerTextEdit
{
public:
    LineNumberTextEdit(QWidget* parent, bool readOnly)
        : RulerTextEdit(parent)
    {
        setReadOnly(readOnly);
        if (!readOnly)
            setTextInteractionFlags(Qt::TextEditorInteraction);
        connect(this, &QPlainTextEdit::blockCountChanged, this, [this] { refreshRuler(); });
    }
    QString rulerText(int line) const override { return QString::number(line + 1); }
    QString widestRulerText() const override { return QString::number(blockCount()); }
    QColor rulerForeground() const override { return {100, 100, 100}; }

    /// The document whose lines the pane edits; it keeps each line's ending in the line's
    /// break (null: the breaks carry nothing).
    void setLines(Text::SingleInputDocument* lines) { m_lines = lines; }

protected:
    void keyPressEvent(QKeyEvent* event) override
    {
        // Ctrl+A selects the whole text, whatever the platform binds to it.
        if (event->modifiers() == Qt::ControlModifier && event->key() == Qt::Key_A) {
            selectAll();
            event->accept();
            return;
        }
        // A line split by Enter: the new break ends the first part with the ending of the
        // line (the editor's own would copy the format of the character before the caret).
        // Shift+Enter splits it too: the editor would put in a line separator character, which
        // shows as a break but is saved as that character.
        if (m_lines && !isReadOnly()
            && (event->matches(QKeySequence::InsertParagraphSeparator)
                || event->matches(QKeySequence::InsertLineSeparator))) {
            QTextCursor cursor = textCursor();
            Ui::insertTextKeepingBreaks(cursor, QStringLiteral("\n"));
            setTextCursor(cursor);
            ensureCursorVisible();
            event->accept();
            return;
        }
        RulerTextEdit::keyPressEvent(event);
    }

    /// The selection as plain text, and the endings of its line breaks for a paste or drop
    /// into the pane.
    QMimeData* createMimeDataFromSelection() const override
    {
        const QTextCursor cursor = textCursor();
        auto* copied = new QMimeData;
        copied->setText(cursor.selectedText().replace(QChar::ParagraphSeparator, u'\n'));
        if (!m_lines)
            return copied;
        QByteArray endings;
        const int end = cursor.selectionEnd();
        for (QTextBlock line = document()->findBlock(cursor.selectionStart());
             line.isValid() && line.position() + line.length() - 1 < end; line = line.next()) {
            if (!endings.isEmpty())
                endings += ' ';
            const Text::LineEnding ending = m_lines->endingOf(line).value_or(Text::LineEnding::LF);
            endings += QByteArray(Core::enumName(ending).data(),
                                  qsizetype(Core::enumName(ending).size()));
        }
        copied->setData(QString::fromLatin1(s_lineEndingsFormat), endings);
        return copied;
    }

    /// Lines copied from the pane keep their endings; lines from elsewhere take the ending
    /// of the line they go into.
    void insertFromMimeData(const QMimeData* source) override
    {
        if (!m_lines || isReadOnly() || !source || !source->hasText()) {
            RulerTextEdit::insertFromMimeData(source);
            return;
        }
        const QString text = Text::TextDocument::normalizeLineBreaks(source->text());
        std::vector<std::optional<QTextCharFormat>> breaks;
        const QString format = QString::fromLatin1(s_lineEndingsFormat);
        if (source->hasFormat(format)) {
            const QList<QByteArray> names = source->data(format).split(' ');
            if (names.size() == text.count(u'\n')) {
                for (const QByteArray& name : names) {
                    const auto ending = Core::enumFromName<Text::LineEnding>(
                        std::string_view(name.constData(), std::size_t(name.size())));
                    breaks.emplace_back(ending ? std::optional(m_lines->breakFormat(*ending))
                                               : std::nullopt);
                }
            }
        }
        QTextCursor cursor = textCursor();
        Ui::insertTextKeepingBreaks(cursor, text, std::move(breaks));
        setTextCursor(cursor);
        ensureCursorVisible();
    }

private:
    Text::SingleInputDocument* m_lines = nullptr;
};

TextPanel::TextPanel(QWidget* parent, bool readOnly)
    : QWidget(parent)
    , m_readOnly(readOnly)
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(2);
    m_viewer = new LineNumberTextEdit(this, readOnly);
    PaneFont::follow(*m_viewer);
    m_viewer->setFrameShape(QFrame::StyledPanel);
    m_viewer->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    m_viewer->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    layout->addWidget(m_viewer, 1);
    installBracketMatching(*m_viewer);
    Decorations::of(*m_viewer).setCaretLine(true);
    m_infoBar = new FileInfoBar(this);
    layout->addWidget(m_infoBar);
    m_infoBar->attach(*m_viewer);
    setFocusProxy(m_viewer);
}

TextPanel::~TextPanel()
{
    // The pane shows the input's document, which goes with the input: let go of it first.
    if (m_input && m_viewer->document() != nullptr && m_viewer->document()->parent() != m_viewer) {
        m_viewer->document()->disconnect(this);
        auto* empty = new QTextDocument(m_viewer);
        empty->setDocumentLayout(new QPlainTextDocumentLayout(empty));
        m_viewer->setDocument(empty);
    }
}

QPlainTextEdit* TextPanel::viewer() const
{
    return m_viewer;
}

void TextPanel::setInput(bool showWhitespace, std::shared_ptr<const Language> language,
                         std::shared_ptr<Text::TextInput> input)
{
    Text::SingleInputDocument& document = input->document();
    if (!document.hasTextDocument())
        DiffSourceViewer::prepareMirror(document, language, thread());
    QTextDocument* mirror = document.textDocument();
    if (showWhitespace) {
        QTextOption option = mirror->defaultTextOption();
        option.setFlags(option.flags() | QTextOption::ShowTabsAndSpaces);
        mirror->setDefaultTextOption(option);
    }
    DiffSourceViewer::attachLayout(*mirror);
    if (QTextDocument* previous = m_viewer->document())
        previous->disconnect(this);
    // The pane's history is the mirror's own: every step of it is carried into the lines.
    mirror->setUndoRedoEnabled(!m_readOnly);
    m_viewer->setDocument(mirror);
    PaneFont::fitDocument(*m_viewer);
    m_viewer->setLines(m_readOnly ? nullptr : &document);
    m_input = std::move(input);
    if (!m_readOnly) {
        connect(mirror, &QTextDocument::contentsChange, this, &TextPanel::carryChange);
        connect(mirror, &QTextDocument::undoAvailable, this, &TextPanel::historyChanged);
        connect(mirror, &QTextDocument::redoAvailable, this, &TextPanel::historyChanged);
    }
    m_viewer->refreshRuler();
    m_infoBar->setInput(*m_input);
    Decorations::of(*m_viewer).update();
}

void TextPanel::carryChange(int position, int removed, int added)
{
    if (!m_input)
        return;
    Text::SingleInputDocument& lines = m_input->document();
    Text::LineListTextStore& store = lines.lineStore();
    QTextDocument& mirror = *m_viewer->document();
    // The mirror counts one more character than the text (its last block's end); a change
    // reported over it stops at the end of the text.
    const int storeLength = store.length();
    const int mirrorLength = mirror.characterCount() - 1;
    position = std::clamp(position, 0, storeLength);
    removed = std::clamp(removed, 0, storeLength - position);
    added = std::clamp(added, 0, std::max(0, mirrorLength - position));
    QTextCursor range(&mirror);
    range.setPosition(position);
    range.setPosition(position + added, QTextCursor::KeepAnchor);
    const QString text = range.selectedText().replace(QChar::ParagraphSeparator, u'\n');
    // The lines the change leaves end as their breaks in the mirror say.
    const std::size_t changedLines = std::size_t(text.count(u'\n') + 1);
    std::vector<std::optional<Text::LineEnding>> endings;
    endings.reserve(changedLines);
    for (QTextBlock line = mirror.findBlock(position); endings.size() < changedLines;
         line = line.next()) {
        endings.push_back(line.isValid() ? lines.endingOf(line) : std::nullopt);
    }
    // Re-formatting (the highlighter) is reported as a change of equal text: nothing to carry.
    if (removed == text.size() && store.text(position, removed) == text) {
        const QList<Text::TextLine>& held = m_input->lines();
        const int first = store.lineOfOffset(position);
        bool same = true;
        for (std::size_t i = 0; same && i < endings.size(); ++i)
            same = held[first + int(i)].ending() == endings[i];
        if (same)
            return;
    }
    store.replace(position, removed, text, endings);
    m_infoBar->setInput(*m_input);
    Q_EMIT textEdited();
}

QAction* TextPanel::copyAction(QObject* parent)
{
    auto* action = new QAction(QStringLiteral("Copy"), parent);
    action->setIcon(Ui::NamedResource::coreImageDescriptor(COPY_IMAGE));
    connect(action, &QAction::triggered, m_viewer, &QPlainTextEdit::copy);
    return action;
}

QAction* TextPanel::cutAction(QObject* parent)
{
    auto* action = new QAction(QStringLiteral("Cut"), parent);
    action->setIcon(Ui::NamedResource::coreImageDescriptor(CUT_IMAGE));
    action->setEnabled(!m_readOnly);
    connect(action, &QAction::triggered, m_viewer, &QPlainTextEdit::cut);
    return action;
}

QAction* TextPanel::pasteAction(QObject* parent)
{
    auto* action = new QAction(QStringLiteral("Paste"), parent);
    action->setIcon(Ui::NamedResource::coreImageDescriptor(PASTE_IMAGE));
    action->setEnabled(!m_readOnly);
    connect(action, &QAction::triggered, m_viewer, &QPlainTextEdit::paste);
    return action;
}

bool TextPanel::canUndo() const
{
    return !m_readOnly && m_viewer->document()->isUndoAvailable();
}

bool TextPanel::canRedo() const
{
    return !m_readOnly && m_viewer->document()->isRedoAvailable();
}

void TextPanel::undo()
{
    if (canUndo())
        m_viewer->undo();
}

void TextPanel::redo()
{
    if (canRedo())
        m_viewer->redo();
}

void TextPanel::setFocus()
{
    m_viewer->setFocus();
}

void TextPanel::installBracketMatching(QPlainTextEdit& viewer)
{
    Decorations::of(viewer).setBrackets(true);
}

} // namespace Kelvane::TextView
