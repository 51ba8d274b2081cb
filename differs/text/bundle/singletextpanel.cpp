/*
 * Shows one text input in an editable pane and keeps its unsaved mark in step with the pane's undo
 * history. createLoader() hands a task a shared result; the task reads the text and prepares its
 * document, and createContents() then takes the result and builds the pane around it. Edits set
 * the mark, and returning to the document's unmodified state clears it. Each reload builds a new
 * pane before the old one is deleted.
 */
#include "singletextpanel.h"

#include "loadedtext.h"
#include "textbundleconstants.h"
#include "textcomparisonpanel.h"
#include "textdiffersettings.h"

#include <core/compare/choice/comparisonsteps.h>
#include <core/services/failures/checks.h>
#include <core/services/failures/failures.h>
#include <core/services/tasks/loadingtask.h>
#include <core/services/vfs/fileitem.h>
#include <core/services/vfs/itempath.h>
#include <core/ui/actions/acceleratedaction.h>
#include <core/ui/actions/keystroke.h>
#include <core/ui/problems/showproblem.h>
#include <core/ui/resources/namedresource.h>
#include <differs/text/singleinputdocument.h>
#include <differs/text/textinput.h>
#include <differs/text/view/diffsourceviewer.h>
#include <differs/text/view/textpanel.h>

#include <QAction>
#include <QFrame>
#include <QHBoxLayout>
#include <QTextDocument>
#include <QThread>

#include <functional>
#include <mutex>

namespace Kelvane::TextBundle {

const QString SingleTextPanel::UNDO_IMAGE = QStringLiteral("edit-undo.svg");
const QString SingleTextPanel::REDO_IMAGE = QStringLiteral("edit-redo.svg");

// The handover between the loading task and the panel. Both hold it by shared pointer, so the task
// can finish safely even if the panel has gone or started another load.
struct SingleTextResult
{
    std::mutex mutex;
    std::shared_ptr<Text::TextInput> input; // guarded by mutex
};

namespace {

/// An action with a fixed key that runs a function.
class StepAction : public Ui::AcceleratedAction
{
public:
    StepAction(const QString& text, int accelerator, QObject* parent, std::function<void()> step)
        : AcceleratedAction(text, accelerator, parent)
        , m_step(std::move(step))
    { }

protected:
    void run() override { m_step(); }

private:
    std::function<void()> m_step;
};

} // namespace

SingleTextPanel::SingleTextPanel(Compare::ComparisonHost& host, const Compare::FileItems& inputs,
                                 const Compare::DifferChoice& choice)
    : ContentComparisonPanel(host, inputs, choice)
{
    createPanelControls();
}

SingleTextPanel::~SingleTextPanel()
{
    // The pane shows the input's document: it goes first.
    delete m_composite;
}

const Core::FileItem& SingleTextPanel::inputAt(int index) const
{
    // With an empty input list index 0 is refused too, so the access below is always in range.
    if (index != 0 || inputs().isEmpty())
        throw Core::Checks::badIndex(index);
    return inputs()[0];
}

QString SingleTextPanel::titleImage() const
{
    return TextComparisonPanel::TITLE_IMAGE;
}

std::shared_ptr<Core::TaskBase> SingleTextPanel::createLoader()
{
    auto result = std::make_shared<SingleTextResult>();
    // A newer load replaces this pointer, so the result of an earlier task is no longer picked up.
    m_pending = result;
    // All that the task needs is fetched here and captured by value; the task itself never touches
    // the panel.
    const std::shared_ptr<Compare::LoadedContents> contents = loadedContents();
    const Core::FileItem item = inputs().at(0);
    const std::shared_ptr<const TextView::Language> language = textSettingsOf(*this).language();
    QThread* const uiThread = thread();
    return std::make_shared<Core::LoadingTask>([result, contents, item, language, uiThread] {
        auto input = readLoadedText(item, contents->content(0));
        // Done before the input is published in the result, so no other thread can reach the
        // document through it yet. The UI thread is passed along because the pane will use the
        // document there.
        TextView::DiffSourceViewer::prepareMirror(input->document(), language, uiThread);
        const std::lock_guard lock(result->mutex);
        result->input = std::move(input);
    });
}

void SingleTextPanel::createContents(QWidget& contentArea)
{
    // Moving empties m_pending, so a second call without a new load stops at the next test and
    // leaves the current pane alone.
    const std::shared_ptr<SingleTextResult> result = std::move(m_pending);
    if (!result)
        return;
    std::shared_ptr<Text::TextInput> input;
    {
        const std::lock_guard lock(result->mutex);
        input = result->input;
    }
    // The task stores its input as its last step, so a load that failed midway leaves it null and
    // the previous pane stays.
    if (!input)
        return;
    const QPointer<QWidget> oldComposite = m_composite;
    const QList<QAction*> oldActions {m_undoAction, m_redoAction};

    if (!contentArea.layout()) {
        auto* fill = new QHBoxLayout(&contentArea);
        fill->setContentsMargins(0, 0, 0, 0);
    }
    auto* border = new QFrame(&contentArea);
    border->setFrameShape(QFrame::StyledPanel);
    m_composite = border;
    contentArea.layout()->addWidget(border);
    auto* inner = new QHBoxLayout(border);
    inner->setContentsMargins(0, 0, 0, 0);
    // An input that can't be written where it is (a web address, an S3 object) is shown
    // read-only: no edit, no cut or paste; Save As stays.
    m_textPanel = new TextView::TextPanel(border, !isInputWritable(0));
    inner->addWidget(m_textPanel);
    const TextDifferSettings& settings = textSettingsOf(*this);
    m_input = input;
    m_textPanel->setInput(settings.showWhitespace(), settings.language(), input);

    // Both actions are children of the frame, as is the text panel, so they go together with the
    // pane they act on.
    m_undoAction = new StepAction(QStringLiteral("Undo"), Ui::KeyStroke::CTRL | 'z', border,
                                  [this] { historyStep(true); });
    m_undoAction->setIcon(Ui::NamedResource::coreImageDescriptor(UNDO_IMAGE));
    m_redoAction = new StepAction(QStringLiteral("Redo"), Ui::KeyStroke::CTRL | 'y', border,
                                  [this] { historyStep(false); });
    m_redoAction->setIcon(Ui::NamedResource::coreImageDescriptor(REDO_IMAGE));
    connect(m_textPanel, &TextView::TextPanel::textEdited, this, [this] {
        updateUndoActions();
        setInputDirty(true, 0);
    });
    connect(m_textPanel, &TextView::TextPanel::historyChanged, this,
            &SingleTextPanel::updateUndoActions);
    // The pane's document knows when its undo history is back at the last save: the mark
    // goes, whichever way the steps were undone.
    QTextDocument* mirror = m_textPanel->viewer()->document();
    // The fresh text counts as saved. This comes before the connect below, so this reset does not
    // run the handler.
    mirror->setModified(false);
    connect(mirror, &QTextDocument::modificationChanged, this, [this](bool modified) {
        if (modified || !m_input)
            return;
        m_input->markClean();
        setInputDirty(false, 0);
    });
    updateUndoActions();

    auto* separator = new QAction(border);
    separator->setSeparator(true);
    setContributions({m_textPanel->cutAction(border), m_textPanel->copyAction(border),
                      m_textPanel->pasteAction(border), separator, m_undoAction, m_redoAction});
    // The old pane (whose actions the panel showed until now) goes once it is replaced.
    delete oldComposite;
}

void SingleTextPanel::updateUndoActions()
{
    // The action pointers are plain ones, but they share the pane's parent, so this test on the
    // guarded panel pointer protects them as well.
    if (!m_textPanel)
        return;
    m_undoAction->setEnabled(m_textPanel->canUndo());
    m_redoAction->setEnabled(m_textPanel->canRedo());
}

void SingleTextPanel::historyStep(bool undo)
{
    if (!m_textPanel)
        return;
    try {
        if (undo)
            m_textPanel->undo();
        else
            m_textPanel->redo();
    } catch (...) {
        // A failed step is shown to the user here, since the caller is an action with no one to
        // catch it. The action states are still updated afterwards.
        Ui::showProblem(std::current_exception());
    }
    updateUndoActions();
    // Undo can also lead away from the saved text. Type a word, save, then undo: the document now
    // differs from the last save, so the input must be marked dirty again.
    if (m_textPanel->viewer()->document()->isModified())
        setInputDirty(true, 0);
}

void SingleTextPanel::setInputDirty(bool dirty, int index)
{
    ContentComparisonPanel::setInputDirty(dirty, index);
    // Makes the current undo position the clean one. If the document was modified, this emits
    // modificationChanged(false), whose handler calls this method once more; that second
    // setModified(false) changes nothing and emits nothing, so the recursion ends there.
    if (!dirty && m_textPanel && m_textPanel->viewer()->document())
        m_textPanel->viewer()->document()->setModified(false);
}

void SingleTextPanel::writeContent(QIODevice& stream, int index)
{
    if (index != 0)
        throw Core::UncheckedFailure(
            QStringLiteral("A single text has only input 0, not %1.").arg(index));
    // Before the first successful load there is no text, and writing nothing would pass for an
    // empty file; the save is stopped with the item's name instead.
    if (!m_input)
        throw Core::CoreFailure(inputs()[0].path().text() + TextBundleConstants::NOT_LOADED_TAIL);
    m_input->save(stream);
}

void SingleTextPanel::contentShown()
{
    if (m_textPanel)
        m_textPanel->setFocus();
}

} // namespace Kelvane::TextBundle
