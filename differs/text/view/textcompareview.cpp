/*
 * Shows the two sides of one comparison model in two panes and keeps their scrolling, carets and
 * selected difference in step. Setup runs once, when the second pane composite arrives:
 * initialise() makes the viewers, gives them their documents, then adds the navigator, the copier
 * and the actions. From then on events drive the view: caret moves choose the current block and
 * place the partner's caret, while scroll bar changes and key presses are mirrored by queued
 * calls. The widgets belong to their composites and may go before the view does, so they are
 * checked for null where they are used later. Edits are tracked per side by serial number, which
 * tells when undo or redo is back at the saved text.
 */
#include "textcompareview.h"

#include "blockcopier.h"
#include "differencenavigator.h"
#include "diffsourceviewer.h"
#include "fileinfobar.h"
#include "linecomparestrip.h"
#include "overviewbar.h"
#include "panefont.h"
#include "rulertextedit.h"

#include "languages/language.h"

#include <differs/text/paddeddocument.h>
#include <differs/text/sidetextstore.h>
#include <differs/text/textcomparemodel.h>
#include <differs/text/textinput.h>

#include <core/compare/fileitemcontent.h>
#include <core/compare/ui/comparisonactionset.h>
#include <core/services/failures/checks.h>
#include <core/services/vfs/fileentry.h>
#include <core/ui/actions/historyactions.h>
#include <core/ui/actions/historybackaction.h>
#include <core/ui/actions/historyforwardaction.h>
#include <core/ui/resources/namedresource.h>

#include <QAction>
#include <QCoreApplication>
#include <QFocusEvent>
#include <QFrame>
#include <QGridLayout>
#include <QScrollBar>
#include <QTextBlock>
#include <QThread>
#include <QVBoxLayout>

namespace Kelvane::TextView {

using Compare::DiffSide;

namespace {

constexpr std::array<DiffSide, 2> bothSides {DiffSide::LEFT, DiffSide::RIGHT};

// Index of a side in the per-side arrays. These have two elements, so the ordinals of the two
// sides have to be 0 and 1.
std::size_t at(DiffSide side)
{
    return static_cast<std::size_t>(Core::enumOrdinal(side));
}

QFrame* borderedComposite(QWidget& parent)
{
    auto* frame = new QFrame(&parent);
    frame->setFrameShape(QFrame::StyledPanel);
    return frame;
}

// createOverviewBar() and createStrip() add to the composite's layout without checking for one, so
// a composite handed to them must have been through here or have a layout of its own.
QVBoxLayout* columnLayout(QWidget& composite)
{
    auto* layout = new QVBoxLayout(&composite);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    return layout;
}

} // namespace

// When the view stays on its thread the history actions are made at once. After a move to the UI
// thread they wait for the first call of history(), at the latest in initialise(). The move itself
// needs a view without a parent, which this constructor guarantees.
TextCompareView::TextCompareView(bool showWhitespace, std::shared_ptr<const Language> language,
                                 std::shared_ptr<Text::TextCompareModel> model)
    : m_model(std::move(model))
    , m_language(std::move(language))
    , m_showWhitespace(showWhitespace)
{
    Core::Preconditions::checkNotNull(m_model);
    // A view made on a loading thread is shown on the UI thread. Its actions are made there
    // too, since they enter the application's shortcut map.
    if (QCoreApplication* application = QCoreApplication::instance();
        application && thread() != application->thread())
        moveToThread(application->thread());
    else
        history();
}

// Builds the widgets at once, so unlike the constructor above it belongs on the UI thread.
TextCompareView::TextCompareView(bool showWhitespace, std::shared_ptr<const Language> language,
                                 std::shared_ptr<Text::TextCompareModel> model, QWidget& parent)
    : TextCompareView(showWhitespace, std::move(language), std::move(model))
{
    createControl(parent);
}

TextCompareView::~TextCompareView()
{
    // The panes show the model's documents: they let go of them before the model may go.
    for (const QPointer<DiffSourceViewer>& viewer : m_viewers) {
        // A pane may already be gone with its composite. For a living one the signals and the
        // event filter are cut first, so that letting go of the document cannot call back into a
        // half-destroyed view.
        if (viewer) {
            viewer->disconnect(this);
            viewer->removeEventFilter(this);
            viewer->detachDocument();
        }
    }
    if (m_overviewBar)
        m_overviewBar->setView(nullptr);
}

// The parent must not have a layout yet, since Qt refuses a second one. The overview keeps its
// fixed width in column 0, the panes take all remaining width, and the strip spans both panes
// below them.
void TextCompareView::createControl(QWidget& parent)
{
    m_parent = &parent;
    auto* layout = new QGridLayout(&parent);
    layout->setContentsMargins(0, 0, 0, 0);

    QFrame* overview = borderedComposite(parent);
    overview->setFixedWidth(50);
    columnLayout(*overview);
    layout->addWidget(overview, 0, 0);
    m_overviewComposite = overview;

    auto* panes = new QWidget(&parent);
    auto* paneLayout = new QGridLayout(panes);
    paneLayout->setContentsMargins(0, 0, 0, 0);
    paneLayout->setHorizontalSpacing(0);
    QFrame* left = borderedComposite(*panes);
    QFrame* right = borderedComposite(*panes);
    QFrame* strip = borderedComposite(*panes);
    columnLayout(*strip);
    paneLayout->addWidget(left, 0, 0);
    paneLayout->addWidget(right, 0, 1);
    paneLayout->addWidget(strip, 1, 0, 1, 2);
    layout->addWidget(panes, 0, 1);
    layout->setColumnStretch(1, 1);
    m_stripComposite = strip;

    // These calls come last: the second one runs initialise(), which creates the overview bar and
    // the strip only if their composites are already known.
    setPaneComposite(DiffSide::LEFT, *left);
    setPaneComposite(DiffSide::RIGHT, *right);
}

// No side means the overview's composite. It is only remembered here, so it has to be set before
// the second pane composite for initialise() to put a bar in it. Once initialised, a new pane
// composite is stored but the existing viewers stay where they are.
void TextCompareView::setPaneComposite(std::optional<DiffSide> side, QWidget& composite)
{
    if (!composite.layout())
        columnLayout(composite);
    if (!side) {
        m_overviewComposite = &composite;
        return;
    }
    m_paneComposites[at(*side)] = &composite;
    if (m_paneComposites[0] && m_paneComposites[1] && !m_initialised)
        initialise();
}

OverviewBar* TextCompareView::createOverviewBar(QWidget& composite)
{
    auto* bar = new OverviewBar(this, &composite);
    composite.layout()->addWidget(bar);
    setOverviewBar(bar);
    return bar;
}

LineCompareStrip* TextCompareView::createStrip(QWidget& composite)
{
    auto* strip = new LineCompareStrip(&composite);
    composite.layout()->addWidget(strip);
    setStrip(strip);
    return strip;
}

void TextCompareView::setStrip(LineCompareStrip* strip)
{
    m_strip = strip;
    if (!strip)
        return;
    const DiffSourceViewer* viewer = viewerOf(m_activeSide);
    strip->setLines(
        viewer ? RulerTextEdit::lineAt(*viewer->document(), viewer->textCursor().position()).first
               : 0,
        *m_model);
}

void TextCompareView::setOverviewBar(OverviewBar* bar)
{
    m_overviewBar = bar;
    if (!bar)
        return;
    bar->setView(this);
    // During initialise() the bar is made before the navigator, so there may be no current block
    // to ask for yet.
    bar->setCurrentBlock(m_navigator ? m_navigator->current() : nullptr);
}

// The order matters. Both viewers exist before scroll syncing is installed, which takes their
// scroll bars, and the caret signals are connected last, so that setting the documents does not
// reach caretMoved() before the navigator is there.
void TextCompareView::initialise()
{
    m_initialised = true;
    for (const DiffSide side : bothSides) {
        QWidget& composite = *m_paneComposites[at(side)];
        auto* viewer = new DiffSourceViewer(*m_model, side, &composite);
        PaneFont::follow(*viewer);
        composite.layout()->addWidget(viewer);
        auto* bar = new FileInfoBar(&composite);
        composite.layout()->addWidget(bar);
        // The bar counts the lines of the file, not the rows with their padding.
        bar->attach(*viewer, [weak = std::weak_ptr(m_model), side](int row) {
            // The bar belongs to its composite and can outlive the view, so it holds the model
            // weakly. It gets -1 once the model is gone or when the row lies past the last aligned
            // one.
            const std::shared_ptr<Text::TextCompareModel> model = weak.lock();
            return model && row < model->alignedLineCount() ? model->lineNumberAt(side, row) : -1;
        });
        bar->setInput(m_model->input(side));
        m_viewers[at(side)] = viewer;
        m_infoBars[at(side)] = bar;
    }
    if (m_overviewComposite)
        createOverviewBar(*m_overviewComposite);
    if (m_stripComposite)
        createStrip(*m_stripComposite);
    installScrollSync();
    for (const DiffSide side : bothSides) {
        DiffSourceViewer& viewer = *m_viewers[at(side)];
        viewer.installEventFilter(this);
        Text::PaddedDocument& document = m_model->document(side);
        // A loading thread may have prepared the text document already; only a missing one is made
        // here, before the viewer takes it.
        if (!document.hasTextDocument())
            DiffSourceViewer::prepareMirror(document, m_language, QThread::currentThread());
        viewer.setDocument(document);
        if (m_language)
            m_language->applyTo(viewer);
        if (m_showWhitespace) {
            QTextDocument* text = viewer.document();
            // The option is read, extended and written back, so that the flags and settings
            // already on the document are kept.
            QTextOption option = text->defaultTextOption();
            option.setFlags(option.flags() | QTextOption::ShowTabsAndSpaces);
            text->setDefaultTextOption(option);
        }
    }

    m_navigator = std::make_unique<DifferenceNavigator>(*this);
    m_copier = std::make_unique<BlockCopier>(*this);
    m_actionSet = new CompareUi::ComparisonActionSet(*m_navigator, m_copier.get(), this);
    for (const DiffSide side : bothSides) {
        DiffSourceViewer& viewer = *m_viewers[at(side)];
        m_actionSet->installOn(viewer);
        // Both panes share the same action objects. The narrower shortcut context makes the keys
        // work only while a pane has the focus, so they do not clash with the same shortcuts
        // elsewhere in the window.
        for (QAction* action : history().actions()) {
            action->setShortcutContext(Qt::WidgetWithChildrenShortcut);
            viewer.addAction(action);
        }
        connect(&viewer, &QPlainTextEdit::cursorPositionChanged, this,
                [this, side] { caretMoved(side); });
    }
}

// Connects each scroll bar of each pane to its counterpart. The mutual links come to rest because
// setValue() emits nothing for an unchanged value: left moves to row 40, right is set to 40 and
// answers by setting left to 40, which changes nothing.
void TextCompareView::installScrollSync()
{
    // The partner follows after the event that moved the source has finished.
    const auto follow = [this](DiffSide sourceSide, Qt::Orientation orientation) {
        const DiffSide targetSide = Compare::other(sourceSide);
        const auto bar = [this, orientation](DiffSide side) -> QScrollBar* {
            DiffSourceViewer* viewer = m_viewers[at(side)];
            if (!viewer)
                return nullptr;
            return orientation == Qt::Vertical ? viewer->verticalScrollBar()
                                               : viewer->horizontalScrollBar();
        };
        QScrollBar* source = bar(sourceSide);
        connect(source, &QScrollBar::valueChanged, this, [this, bar, sourceSide, targetSide] {
            if (!m_linkedScrolling)
                return;
            QMetaObject::invokeMethod(
                this,
                [this, bar, sourceSide, targetSide] {
                    // The bars are looked up again and the position is read now, not when the
                    // signal came: a pane may have gone or linking been switched off since, and
                    // several queued calls all end at the latest position.
                    QScrollBar* from = bar(sourceSide);
                    QScrollBar* to = bar(targetSide);
                    if (from && to && m_linkedScrolling)
                        to->setValue(from->value());
                    refreshDecorations();
                },
                Qt::QueuedConnection);
        });
    };
    for (const DiffSide side : bothSides) {
        follow(side, Qt::Vertical);
        follow(side, Qt::Horizontal);
    }
}

// Takes the caret of one pane to the rest of the view: it selects the block under it, moves the
// partner's caret to the same line and updates the strip.
void TextCompareView::caretMoved(DiffSide side)
{
    DiffSourceViewer* viewer = m_viewers[at(side)];
    DiffSourceViewer* partner = m_viewers[at(Compare::other(side))];
    if (!viewer || !m_navigator)
        return;
    const int offset = viewer->documentOffset(viewer->textCursor().position());
    Text::PaddedDocument& document = m_model->document(side);
    const Text::SideTextStore& store = document.sideStore();
    // An offset past the last segment is held to that segment. With no segments at all the bound
    // is -1, which gives no block and clears the selection.
    const int segment = std::min(store.segmentIndexAt(offset), store.segmentCount() - 1);
    const Text::TextBlock* block = segment < 0 ? nullptr : &store.blockAt(segment);
    // An edit can make a block equal on both sides. The last edited block stays selected all the
    // same while the caret is in it.
    if (block && (Compare::isDifference(block->kind()) || block == m_lastEditedBlock))
        m_navigator->select(block, false);
    else
        m_navigator->select(nullptr, false);

    const int line = document.lineOfOffset(offset);
    // Only the focused pane moves its partner. Setting the partner's caret runs this method for
    // the other side, and there the focus check ends the exchange.
    if (viewer->hasFocus() && partner) {
        const Text::PaddedDocument& other = m_model->document(Compare::other(side));
        if (line < other.numberOfLines()) {
            const int start = other.lineOffset(line);
            // The end leaves out the line break, and the last line ends with the document. With
            // the caret at column 12 and a partner line from offset 90 whose successor starts at
            // 96, the end is 95, the column becomes min(5, 12) = 5 and the caret lands at 95.
            const int end = line + 1 < other.numberOfLines() ? other.lineOffset(line + 1) - 1
                                                             : other.length();
            const int column = std::min(end - start, offset - document.lineOffset(line));
            if (start + column >= 0) {
                QTextCursor cursor = partner->textCursor();
                cursor.setPosition(partner->paneOffset(start + column));
                partner->setTextCursor(cursor);
                // Moving its caret scrolls the partner by as little as shows the caret, not
                // as the key scrolled this pane (Page Down, Space): it shows the same rows.
                if (m_linkedScrolling) {
                    partner->verticalScrollBar()->setValue(viewer->verticalScrollBar()->value());
                    partner->horizontalScrollBar()->setValue(
                        viewer->horizontalScrollBar()->value());
                }
            }
        }
    }
    if (m_strip)
        m_strip->setLines(line, *m_model);
}

// Only watches: every event is passed on to the base class, so the panes still handle their keys
// and focus changes. The filter sees a key before the pane does, which is why the mirroring is
// queued.
bool TextCompareView::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::KeyPress && m_linkedScrolling) {
        // A key may scroll the pane without its scroll bar telling (Space pages through a
        // read-only pane): once the key has been handled, the partner shows the same rows.
        for (const DiffSide side : bothSides) {
            if (watched != m_viewers[at(side)])
                continue;
            QMetaObject::invokeMethod(
                this,
                [this, side] {
                    DiffSourceViewer* from = m_viewers[at(side)];
                    DiffSourceViewer* to = m_viewers[at(Compare::other(side))];
                    if (!from || !to || !m_linkedScrolling)
                        return;
                    to->verticalScrollBar()->setValue(from->verticalScrollBar()->value());
                    to->horizontalScrollBar()->setValue(from->horizontalScrollBar()->value());
                    refreshDecorations();
                },
                Qt::QueuedConnection);
        }
    }
    if (event->type() == QEvent::FocusIn) {
        for (const DiffSide side : bothSides) {
            if (watched != m_viewers[at(side)])
                continue;
            // Remembered after the focus leaves the panes, so that focusActiveSide() can return to
            // this pane and setStrip() can read its caret.
            m_activeSide = side;
            if (DiffSourceViewer* other = m_viewers[at(Compare::other(side))]) {
                // Dropping the other pane's selection must not scroll it away from the rows
                // both panes show.
                const int top = other->verticalScrollBar()->value();
                const int column = other->horizontalScrollBar()->value();
                QTextCursor cursor = other->textCursor();
                // The selection collapses to its start: one from 10 to 25 leaves the caret at 10.
                cursor.setPosition(cursor.selectionStart());
                other->setTextCursor(cursor);
                other->verticalScrollBar()->setValue(top);
                other->horizontalScrollBar()->setValue(column);
            }
        }
    }
    return QObject::eventFilter(watched, event);
}

// Made on first use, with the view as parent, hence the const_cast in a const accessor. The first
// call has to come on the UI thread.
Ui::HistoryActions& TextCompareView::history() const
{
    if (!m_history)
        m_history = new Ui::HistoryActions(const_cast<TextCompareView*>(this));
    return *m_history;
}

QWidget* TextCompareView::parentComposite() const
{
    return m_parent;
}

LineCompareStrip* TextCompareView::strip() const
{
    return m_strip;
}

OverviewBar* TextCompareView::overviewBar() const
{
    return m_overviewBar;
}

DiffSourceViewer* TextCompareView::viewerOf(DiffSide side) const
{
    return m_viewers[at(side)];
}

FileInfoBar* TextCompareView::infoBarOf(DiffSide side) const
{
    return m_infoBars[at(side)];
}

// The file is probed on the first question only and the answer is kept, so a later change of its
// permissions goes unnoticed until setInputWritable() replaces the answer.
bool TextCompareView::isInputWritable(DiffSide side) const
{
    std::optional<bool>& known = m_writable[at(side)];
    if (!known)
        known = probeWritable(m_model->input(side));
    return *known;
}

void TextCompareView::setInputWritable(DiffSide side, bool writable)
{
    m_writable[at(side)] = writable;
}

// Text that does not come from a file item counts as read-only, and so does a file whose entry is
// missing, is no regular file or throws a standard exception when queried.
bool TextCompareView::probeWritable(const Text::TextInput& input)
{
    const auto* file = dynamic_cast<const Compare::FileItemContent*>(input.source().get());
    if (!file)
        return false;
    try {
        const std::shared_ptr<Core::FileEntry> entry = file->item().entry();
        return entry && entry->isFile() && entry->isWritable();
    } catch (const std::exception&) {
        return false;
    }
}

void TextCompareView::focusActiveSide()
{
    if (DiffSourceViewer* viewer = m_viewers[at(m_activeSide)])
        viewer->setFocus();
}

QAction* TextCompareView::createLinkScrollingAction()
{
    auto* action = new QAction(QStringLiteral("Link Scrolling"), this);
    action->setCheckable(true);
    action->setChecked(m_linkedScrolling);
    action->setIcon(Ui::NamedResource::coreImageDescriptor(QStringLiteral("link-scrolling.svg")));
    // Switching linking on only sets the flag: the panes line up at the next scroll or key press,
    // not at once.
    connect(action, &QAction::toggled, this, [this](bool checked) { m_linkedScrolling = checked; });
    return action;
}

void TextCompareView::scrollBothTo(qint64 pixel)
{
    for (const DiffSide side : bothSides) {
        if (DiffSourceViewer* viewer = m_viewers[at(side)])
            viewer->verticalScrollBar()->setValue(int(pixel / std::max(1, viewer->lineHeight())));
    }
    refreshDecorations();
}

// Taken from the left pane for the whole view, and a multiple of the line height: after
// scrollBothTo(250) with lines of 18 pixels it gives 234, if the pane can scroll that far.
qint64 TextCompareView::topPixel() const
{
    const DiffSourceViewer* viewer = leftViewer();
    return viewer ? qint64(viewer->verticalScrollBar()->value()) * viewer->lineHeight() : 0;
}

qint64 TextCompareView::contentHeight() const
{
    const DiffSourceViewer* viewer = leftViewer();
    if (!viewer)
        return 0;
    const QTextDocument& text = *viewer->document();
    const int lines = RulerTextEdit::groupedLines(text) ? text.lineCount() : text.blockCount();
    // Widened before multiplying, since a long text overflows an int: 200 million lines of 18
    // pixels make 3.6 billion.
    return qint64(lines) * viewer->lineHeight();
}

int TextCompareView::visibleHeight() const
{
    const DiffSourceViewer* viewer = leftViewer();
    return viewer ? viewer->viewport()->height() : 0;
}

void TextCompareView::refreshDecorations()
{
    for (const QPointer<DiffSourceViewer>& viewer : m_viewers) {
        if (viewer)
            viewer->ruler()->update();
    }
    if (m_overviewBar)
        m_overviewBar->update();
}

// The index must be valid for the model's blocks, as it is not checked. The block is noted as last
// edited before it is selected, so that later caret moves inside it keep it selected even if the
// edit made both sides equal.
void TextCompareView::blockEdited(int blockIndex)
{
    const Text::TextBlock* block = &m_model->blocks()[static_cast<std::size_t>(blockIndex)];
    m_lastEditedBlock = block;
    if (m_navigator)
        m_navigator->select(block, false);
    for (const QPointer<DiffSourceViewer>& viewer : m_viewers) {
        if (viewer) {
            viewer->viewport()->update();
            viewer->refreshRuler();
        }
    }
    refreshDecorations();
}

// Keeps the applied edits of a side as a stack of serials: applying or redoing pushes one, undoing
// pops it if it is on top. With 1 and 2 applied and saved at 2, undoing 2 leaves 1 on top and the
// input dirty; redoing 2 brings the saved serial back and marks the input clean.
void TextCompareView::editApplied(DiffSide side, int serial, bool applied)
{
    std::vector<int>& edits = m_appliedEdits[at(side)];
    if (applied)
        edits.push_back(serial);
    else if (!edits.empty() && edits.back() == serial)
        edits.pop_back();
    // 0 means that no edit is applied, as in markSaved(), so no real edit may have the serial 0.
    const int current = edits.empty() ? 0 : edits.back();
    Text::TextInput& input = m_model->input(side);
    // The dirty check limits the signal to a real return to the saved text; an input that is
    // already clean reports nothing.
    if (current == m_savedEdit[at(side)] && input.isDirty()) {
        input.markClean();
        Q_EMIT savedStateReached(side);
    }
}

// Only records which edit is on top at the time of saving; it does not mark the input clean
// itself. It has to be called before further edits are applied, or those would count as saved too.
void TextCompareView::markSaved(DiffSide side)
{
    const std::vector<int>& edits = m_appliedEdits[at(side)];
    m_savedEdit[at(side)] = edits.empty() ? 0 : edits.back();
}

} // namespace Kelvane::TextView
