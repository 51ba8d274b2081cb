/*
 * Joins the choice of a language, its definition and a highlighted sample file into one editor
 * over a shared registry. Selecting a name loads the stored language into the panel, and edits
 * live only there until they are written through the registry. Switching, renaming, copying and
 * closing the window first pass through commitChanges(), which compares the panel with the stored
 * definition and may open a review. Its answer comes through a callback, at once or later from the
 * event loop, so the follow-up work sits in that callback. The settings hold the current language
 * name for all these steps.
 */
#include "languageeditor.h"

#include "languagechooser.h"
#include "languagedefinitionpanel.h"
#include "languagenamedialog.h"
#include "reviewchangesdialog.h"

#include <differs/text/view/fileinfobar.h>
#include <differs/text/view/languages/language.h>
#include <differs/text/view/languages/languagehighlighter.h>
#include <differs/text/view/languages/languageregistry.h>
#include <differs/text/view/textpanel.h>

#include <differs/text/textcomparemodel.h>
#include <differs/text/textinput.h>

#include <core/compare/choice/comparisonsteps.h>
#include <core/compare/choice/filelistmodel.h>
#include <core/compare/choice/filelistpanel.h>
#include <core/services/failures/failures.h>
#include <core/services/failures/problemhook.h>
#include <core/services/text/structuredwriter.h>
#include <core/tree/ui/filechooserdialog.h>
#include <core/ui/kit/uikit.h>

#include <QBuffer>
#include <QPlainTextEdit>

#include <QCheckBox>
#include <QCloseEvent>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QShowEvent>
#include <QSplitter>
#include <QStackedWidget>
#include <QTableView>
#include <QTimer>
#include <QVBoxLayout>
#include <algorithm>

namespace Kelvane::TextView {

const QString LanguageEditor::LANGUAGES_TITLE = QStringLiteral("Languages");
const QString LanguageEditor::SAMPLE_TITLE = QStringLiteral("Sample");
const QString LanguageEditor::BUILT_IN_TEXT = QStringLiteral("Built in");
const QString LanguageEditor::RENAME_TEXT = QStringLiteral("Rename...");
const QString LanguageEditor::COPY_TEXT = QStringLiteral("Copy...");
const QString LanguageEditor::DELETE_TEXT = QStringLiteral("Delete");
const QString LanguageEditor::CHOOSE_SAMPLE_TEXT = QStringLiteral("Choose...");
const QString LanguageEditor::REFRESH_TEXT = QStringLiteral("Refresh");
const QString LanguageEditor::NO_SAMPLE_TEXT
    = QStringLiteral("No sample file: choose one to see it highlighted");
const QString LanguageEditor::DELETE_TITLE = QStringLiteral("Delete Language");
const QString LanguageEditor::CHOOSE_SAMPLE_TITLE = QStringLiteral("Choose a Sample File");

LanguageEditorSettings::~LanguageEditorSettings() = default;

namespace {

QPushButton* pushButton(const QString& text, QWidget* parent)
{
    auto* button = new QPushButton(text, parent);
    button->setMinimumWidth(LanguageEditor::BUTTON_WIDTH);
    button->setSizePolicy(QSizePolicy::Minimum, QSizePolicy::Fixed);
    return button;
}

/// What a read of the sample file gives the UI thread.
struct SampleRead
{
    // Null when the read failed; failure then holds the exception.
    std::shared_ptr<Text::TextInput> input;
    std::exception_ptr failure;
};

} // namespace

LanguageEditor::LanguageEditor(QWidget* parent, LanguageEditorSettings& settings,
                               std::optional<Core::FileItem> sampleFile, RegistryAccess registry)
    : QWidget(parent)
    , m_settings(settings)
    , m_sampleFile(std::move(sampleFile))
    , m_registry(std::move(registry))
{
    // The controls come first because the later steps write into them. With a sample file, the
    // first preview waits for the read to finish: until then m_sampleInput is null and
    // showInPreview() returns early.
    buildControls();
    reloadSample();
    const QString name = m_settings.languageName();
    // The remembered name may belong to a language that is no longer registered; the default name
    // takes its place then.
    selectLanguage(isKnownName(name) ? name : LanguageStore::DEFAULT_LANGUAGE_NAME);
    // A close event goes to the top-level window and not to its children, so the editor has to
    // watch the window to ask about unsaved edits.
    if (parent)
        parent->window()->installEventFilter(this);
}

LanguageEditor::~LanguageEditor() = default;

void LanguageEditor::buildControls()
{
    auto* fill = new QHBoxLayout(this);
    fill->setContentsMargins(0, 0, 0, 0);
    m_sash = new QSplitter(Qt::Horizontal, this);
    QSplitter* sash = m_sash;
    sash->setChildrenCollapsible(false);
    fill->addWidget(sash);
    sash->addWidget(buildLanguageGroup(sash));
    sash->addWidget(buildSampleGroup(sash));
    sash->setStretchFactor(0, 1);
    sash->setStretchFactor(1, 1);
    if (parentWidget() && parentWidget()->layout())
        parentWidget()->layout()->addWidget(this);
}

QWidget* LanguageEditor::buildLanguageGroup(QWidget* parent)
{
    auto* group = new QGroupBox(LANGUAGES_TITLE, parent);
    auto* column = new QVBoxLayout(group);

    auto* row = new QWidget(group);
    auto* rowLayout = new QGridLayout(row);
    rowLayout->setContentsMargins(0, 0, 0, 0);
    m_chooser = new LanguageChooser(
        [this] {
            return m_registry.with(
                [](LanguageRegistry& languages) { return languages.languageNames(); });
        },
        row);
    m_chooser->addSelectionListener([this](const QString& name) { chooserSelected(name); });
    rowLayout->addWidget(m_chooser, 0, 0);
    rowLayout->setColumnStretch(0, 1);
    m_builtIn = new QCheckBox(BUILT_IN_TEXT, row);
    m_builtIn->setEnabled(false); // it only shows
    rowLayout->addWidget(m_builtIn, 0, 1);
    m_rename = pushButton(RENAME_TEXT, row);
    m_copy = pushButton(COPY_TEXT, row);
    m_delete = pushButton(DELETE_TEXT, row);
    rowLayout->addWidget(m_rename, 0, 2);
    rowLayout->addWidget(m_copy, 0, 3);
    rowLayout->addWidget(m_delete, 0, 4);
    connect(m_rename, &QPushButton::clicked, this, [this] { renameLanguage(); });
    connect(m_copy, &QPushButton::clicked, this, [this] { copyLanguage(); });
    connect(m_delete, &QPushButton::clicked, this, [this] { deleteLanguage(); });
    column->addWidget(row);

    m_panel = new LanguageDefinitionPanel(group);
    m_panel->addApplyListener([this] {
        // The preview is refreshed whatever saveChanges() returns, since it is drawn from the
        // panel and not from the stored language.
        guarded([this] {
            saveChanges();
            refreshPreview();
        });
    });
    column->addWidget(m_panel, 1);
    return group;
}

QWidget* LanguageEditor::buildSampleGroup(QWidget* parent)
{
    auto* group = new QGroupBox(SAMPLE_TITLE, parent);
    auto* column = new QVBoxLayout(group);

    auto* row = new QWidget(group);
    auto* rowLayout = new QGridLayout(row);
    rowLayout->setContentsMargins(0, 0, 0, 0);
    m_sampleRow = new QStackedWidget(row);
    m_sampleList = std::make_unique<Choice::FileListPanel>();
    QWidget* list = m_sampleList->createControl(m_sampleRow, Choice::FileListStyle::PLAIN);
    QTableView* table = m_sampleList->tables().front();
    table->horizontalHeader()->hide();
    table->verticalHeader()->hide();
    table->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    table->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    table->horizontalHeader()->setStretchLastSection(false);
    // Only the path column stays visible, stretched over the full width, so the table looks like a
    // single field.
    for (int index = 0; index < Choice::FileListModel::COLUMN_COUNT; ++index) {
        if (index != Choice::FileListModel::PATH)
            table->setColumnHidden(index, true);
    }
    table->horizontalHeader()->setSectionResizeMode(Choice::FileListModel::PATH,
                                                    QHeaderView::Stretch);
    // The list becomes page 0 and the placeholder page 1. showSampleFileInList() selects them by
    // these indexes, so the order in which they are added matters.
    m_sampleRow->addWidget(list);
    // In place of the list while there is no sample: a row that says so.
    auto* placeholder = new QLabel(NO_SAMPLE_TEXT, m_sampleRow);
    placeholder->setFrameShape(QFrame::StyledPanel);
    placeholder->setEnabled(false);
    placeholder->setIndent(4);
    m_sampleRow->addWidget(placeholder);
    rowLayout->addWidget(m_sampleRow, 0, 0);
    rowLayout->setColumnStretch(0, 1);
    m_chooseSample = pushButton(CHOOSE_SAMPLE_TEXT, row);
    rowLayout->addWidget(m_chooseSample, 0, 1);
    connect(m_chooseSample, &QPushButton::clicked, this, [this] { chooseSample(); });
    column->addWidget(row);

    auto* border = new QFrame(group);
    border->setFrameShape(QFrame::StyledPanel);
    auto* borderFill = new QHBoxLayout(border);
    borderFill->setContentsMargins(0, 0, 0, 0);
    m_preview = new TextPanel(border, true);
    // The preview is about colours: the position and encoding line would only take width
    // that the definition needs.
    if (m_preview->infoBar())
        m_preview->infoBar()->hide();
    borderFill->addWidget(m_preview);
    column->addWidget(border, 1);

    auto* bottom = new QWidget(group);
    auto* bottomLayout = new QGridLayout(bottom);
    bottomLayout->setContentsMargins(0, 0, 0, 0);
    bottomLayout->addWidget(new QLabel(bottom), 0, 0);
    bottomLayout->setColumnStretch(0, 1);
    m_refresh = pushButton(REFRESH_TEXT, bottom);
    m_refresh->setToolTip(QStringLiteral("Show the sample with the rules as edited"));
    bottomLayout->addWidget(m_refresh, 0, 1);
    connect(m_refresh, &QPushButton::clicked, this,
            [this] { guarded([this] { refreshPreview(); }); });
    column->addWidget(bottom);

    showSampleFileInList();
    return group;
}

// Runs an action started by an event and reports whatever it throws, because an exception must not
// travel through Qt's event loop. The rest of the action is skipped. It covers only what runs
// before it returns: work queued or left to a callback needs a guarded() of its own.
template<typename Action>
void LanguageEditor::guarded(Action action)
{
    try {
        action();
    } catch (...) {
        Core::ProblemHook::report(std::current_exception());
    }
}

std::shared_ptr<const Language> LanguageEditor::storedLanguage(const QString& name) const
{
    return m_registry.with(
        [&](LanguageRegistry& languages) { return languages.getLanguage(name); });
}

void LanguageEditor::selectLanguage(const QString& name)
{
    // From here on this is the current language: pendingChanges(), saveChanges() and the rename,
    // copy and delete actions take the name from the settings, not from the chooser.
    m_settings.setLanguageName(name);
    m_chooser->setName(name);
    const std::shared_ptr<const Language> language = storedLanguage(name);
    m_panel->setLanguage(*language);

    // The default language counts as read-only without being marked as built in. For it the box is
    // clear and rename, copy and delete are off; for a built-in language the box is ticked and
    // only copy is on; for a user language the box is clear and all three are on.
    const bool plain = name == LanguageStore::DEFAULT_LANGUAGE_NAME;
    const bool builtIn = plain || language->builtIn();
    m_builtIn->setChecked(!plain && language->builtIn());
    m_panel->setEnabled(!builtIn);
    m_rename->setEnabled(!builtIn);
    m_delete->setEnabled(!builtIn);
    m_copy->setEnabled(!plain);

    showInPreview(language);
}

void LanguageEditor::showInPreview(const std::shared_ptr<const Language>& language)
{
    if (!m_sampleInput)
        return; // the read under way shows it
    m_preview->setInput(m_settings.showWhitespace(), language, m_sampleInput);
    // The sample's document keeps the highlighting it was first shown with: replace it.
    LanguageHighlighter::attach(*m_preview->viewer()->document(), language);
}

// Null means that there is nothing to save: the default language, a built-in one, or edits whose
// written form equals the stored one. Although const, the call commits the rule editors by way of
// editedLanguage().
std::shared_ptr<Text::TextCompareModel> LanguageEditor::pendingChanges() const
{
    const QString name = m_settings.languageName();
    if (name == LanguageStore::DEFAULT_LANGUAGE_NAME)
        return nullptr;
    const std::shared_ptr<const Language> stored = storedLanguage(name);
    // A built-in language cannot be edited here; its definition is never written.
    if (stored->builtIn())
        return nullptr;
    // Both sides are compared as written definitions, so a value that was changed and then set
    // back counts as no change. The same model serves as the content of the review.
    auto model = std::make_shared<Text::TextCompareModel>(
        false, definitionText(*stored), definitionText(*m_panel->editedLanguage()));
    return model->isIdentical() ? nullptr : model;
}

bool LanguageEditor::storeEdits(const QString& name)
{
    const std::shared_ptr<const Language> edited = m_panel->editedLanguage();
    return m_registry.with(
        [&](LanguageRegistry& languages) { return languages.replaceLanguage(name, *edited); });
}

bool LanguageEditor::saveChanges()
{
    // True when there was nothing to write or the write succeeded; storeEdits() runs only if there
    // are changes.
    return !pendingChanges() || storeEdits(m_settings.languageName());
}

// Settles unsaved edits and then calls decided with true if the caller may go on. Without changes
// that happens before this method returns; otherwise it happens after the review has closed.
// Callers must therefore put all later work into the callback and rely on neither timing.
void LanguageEditor::commitChanges(Decided decided)
{
    const std::shared_ptr<Text::TextCompareModel> model = pendingChanges();
    if (!model) {
        decided(true);
        return;
    }
    const QString name = m_settings.languageName();
    std::shared_ptr<const Language> highlighting;
    try {
        highlighting = storedLanguage(ReviewChangesDialog::REVIEW_LANGUAGE_NAME);
    } catch (const std::exception&) {
        highlighting = nullptr; // the review shows plain text then
    }
    auto* review = new ReviewChangesDialog(window(), name, model, highlighting);
    review->setAttribute(Qt::WA_DeleteOnClose);
    // Stays set until the answer is handled. A window close in the meantime is refused by
    // eventFilter() without opening a second review.
    m_reviewing = true;
    // The answer is followed from the event loop, once the review has gone.
    connect(review, &Ui::ShellDialog::closed, this, [this, review, name, decided] {
        // The dialog deletes itself on closing, so its outcome is read here and carried by value
        // into the queued call, which no longer touches the dialog.
        const ReviewOutcome outcome = review->outcome();
        QMetaObject::invokeMethod(
            this,
            [this, name, outcome, decided] {
                m_reviewing = false;
                guarded([&] { decided(followReview(name, outcome)); });
            },
            Qt::QueuedConnection);
    });
    review->open();
}

bool LanguageEditor::followReview(const QString& name, ReviewOutcome outcome)
{
    switch (outcome) {
    // The result is that of the write: false keeps the user on this language.
    case ReviewOutcome::Save:
        // A failed write is shown by the store; the edits stay so that nothing is lost.
        return storeEdits(name);
    case ReviewOutcome::Discard:
        // Reloading the stored definition drops the edits from the panel, so an action that
        // follows, such as a rename, works with the stored rules.
        m_panel->setLanguage(*storedLanguage(name));
        return true;
    case ReviewOutcome::Cancel:
        return false;
    }
    // Reached only by a value outside the enumeration, as each case above returns.
    throw Core::Checks::unhandledValue(outcome);
}

std::shared_ptr<Text::TextInput> LanguageEditor::definitionText(const Language& language)
{
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    // A definition that cannot be written is reported here and gives an empty text, so callers get
    // a usable input rather than an exception.
    try {
        Core::StructuredWriter writer(buffer, QStringLiteral("definition"));
        language.write(writer);
        if (writer.hasOpenElements())
            throw writer.openElementProblem();
        writer.close();
    } catch (const std::exception&) {
        Core::ProblemHook::report(std::current_exception());
        return std::make_shared<Text::TextInput>(QString());
    }
    return std::make_shared<Text::TextInput>(QString::fromUtf8(buffer.data()));
}

void LanguageEditor::reloadSample()
{
    // Numbers each request so that a late result can be recognised. If read 1 is still running
    // when another file is chosen, the counter goes to 2 and the result of read 1 is dropped
    // because 1 != 2. Counting before the check for a missing file makes clearing the sample
    // outdate a running read as well.
    const quint64 read = ++m_sampleRead;
    if (!m_sampleFile) {
        showSample(std::make_shared<Text::TextInput>(QString()));
        return;
    }
    // A file system may be slow: the file is read on a worker thread.
    Compare::Steps::runThenPost(
        this,
        [item = *m_sampleFile] {
            // Runs on the worker thread with its own copy of the file item and does not touch the
            // editor, whose members belong to the UI thread.
            SampleRead result;
            try {
                result.input = std::make_shared<Text::TextInput>(item, SAMPLE_BYTE_LIMIT);
            } catch (...) {
                // Carried over to the UI thread and reported there, and only if the read is still
                // the newest.
                result.failure = std::current_exception();
            }
            return result;
        },
        [read](LanguageEditor& editor, const SampleRead& result) {
            if (read != editor.m_sampleRead)
                return; // a newer read is under way
            if (result.failure)
                Core::ProblemHook::report(result.failure);
            // A failed read shows an empty sample, so m_sampleInput is set after the first attempt
            // and later previews are not held back.
            editor.showSample(result.input ? result.input
                                           : std::make_shared<Text::TextInput>(QString()));
        });
}

void LanguageEditor::showSample(std::shared_ptr<Text::TextInput> input)
{
    // Stored before the refresh, which reads it. The signal below is sent even if the refresh
    // fails, since guarded() keeps the exception from leaving.
    m_sampleInput = std::move(input);
    guarded([this] { refreshPreview(); });
    Q_EMIT sampleShown();
}

void LanguageEditor::refreshPreview()
{
    // Uses the rules as they stand in the panel, saved or not.
    showInPreview(m_panel->editedLanguage());
}

void LanguageEditor::setSampleFile(const std::optional<Core::FileItem>& file)
{
    m_sampleFile = file;
    showSampleFileInList();
    reloadSample();
}

void LanguageEditor::showSampleFileInList()
{
    m_sampleList->clear();
    if (m_sampleFile)
        m_sampleList->addItems({*m_sampleFile}, false);
    m_sampleRow->setCurrentIndex(m_sampleFile ? 0 : 1);
    // One row high: the row and the table's frame, no scroll bars.
    const QTableView* table = m_sampleList->tables().front();
    // The taller of the table's row and a text line with some room: with a section size of 24 and
    // a font height of 15 the row is max(24, 21) = 24, and a frame of 1 makes the field 26 high.
    const int rowHeight
        = std::max(table->verticalHeader()->defaultSectionSize(), fontMetrics().height() + 6);
    m_sampleRow->setFixedHeight(rowHeight + 2 * table->frameWidth());
}

void LanguageEditor::chooserSelected(const QString& name)
{
    // The chooser already shows the new name when this runs, while the settings still hold the old
    // one. If the user may not leave, setName() puts the old name back; it tells no listener, so
    // this method is not entered again.
    guarded([&] {
        const QString current = m_settings.languageName();
        if (name == current)
            return;
        commitChanges([this, name, current](bool mayLeave) {
            if (mayLeave)
                selectLanguage(name);
            else
                m_chooser->setName(current);
        });
    });
}

bool LanguageEditor::isKnownName(const QString& name) const
{
    return m_registry.with(
        [&](LanguageRegistry& languages) { return languages.isKnownName(name); });
}

// Settles unsaved edits, asks for a name and then runs act with the current and the given name.
// Refusing to leave in the review or closing the dialog without a name ends the action with
// nothing changed by it.
void LanguageEditor::askName(LanguageNameMode mode,
                             std::function<void(const QString& current, const QString& name)> act)
{
    commitChanges([this, mode, act = std::move(act)](bool mayLeave) {
        if (!mayLeave)
            return;
        // Read inside the callback, when the edits have been saved or discarded.
        const QString current = m_settings.languageName();
        auto* dialog = new LanguageNameDialog(
            window(), mode, current, [this](const QString& name) { return isKnownName(name); });
        dialog->setAttribute(Qt::WA_DeleteOnClose);
        connect(dialog, &Ui::ShellDialog::closed, this, [this, dialog, current, act] {
            // Taken while the dialog still exists, as it deletes itself on closing.
            const std::optional<QString> name = dialog->result();
            if (!name)
                return;
            // Queued so that act runs after the dialog's closing is done. The guarded() around the
            // button's action has returned by then, hence the one inside.
            QMetaObject::invokeMethod(
                this,
                [this, current, act, given = *name] { guarded([&] { act(current, given); }); },
                Qt::QueuedConnection);
        });
        dialog->open();
    });
}

void LanguageEditor::renameLanguage()
{
    guarded([this] {
        askName(LanguageNameMode::Rename, [this](const QString& current, const QString& renamed) {
            // The edits were saved or discarded before the name was asked for, so the panel now
            // holds the definition that goes under the new name.
            const std::shared_ptr<const Language> edited = m_panel->editedLanguage();
            // The new file is written first: when that fails the language and its file stay
            // as they were (the store has shown why). Only then does the old file go.
            const bool written = m_registry.with([&](LanguageRegistry& languages) {
                return languages.addLanguage(renamed, *edited);
            });
            if (!written)
                return;
            m_registry.with(
                [&](LanguageRegistry& languages) { languages.removeLanguage(current); });
            selectLanguage(renamed);
        });
    });
}

void LanguageEditor::copyLanguage()
{
    guarded([this] {
        askName(LanguageNameMode::Copy, [this](const QString& current, const QString& copy) {
            // The registry copies the stored language by name and not what the panel shows, which
            // is why unsaved edits have to be settled beforehand.
            const bool written = m_registry.with(
                [&](LanguageRegistry& languages) { return languages.copyLanguage(current, copy); });
            if (written)
                selectLanguage(copy);
        });
    });
}

void LanguageEditor::deleteLanguage()
{
    guarded([this] {
        // Unsaved edits are not reviewed here, as they would go with the language. If the removal
        // fails, the panel is not reloaded and they remain. The name is fixed before the question,
        // so the answer applies to the language the question named.
        const QString current = m_settings.languageName();
        Ui::UiKit::askYesNo(DELETE_TITLE, QStringLiteral("Delete the language '%1'?").arg(current),
                            this, [this, current](bool yes) {
                                if (!yes)
                                    return;
                                guarded([&] {
                                    // One attempt: when the file cannot be deleted (the store has
                                    // shown why) the language stays listed and shown.
                                    const bool removed
                                        = m_registry.with([&](LanguageRegistry& languages) {
                                              return languages.removeLanguage(current);
                                          });
                                    if (removed)
                                        selectLanguage(LanguageStore::DEFAULT_LANGUAGE_NAME);
                                });
                            });
    });
}

void LanguageEditor::chooseSample()
{
    guarded([this] {
        Tree::FileChooserDialog::chooseItem(
            Tree::ChooserMode::OPEN, Core::ChooserItemKind::FILE_KIND, m_sampleFile,
            CHOOSE_SAMPLE_TITLE, window(),
            [self = QPointer<LanguageEditor>(this)](const std::optional<Core::FileItem>& chosen) {
                // The chooser may answer after the editor has been destroyed; the QPointer is null
                // then. A cancelled choice keeps the present sample.
                if (self && chosen)
                    self->guarded([&] { self->setSampleFile(chosen); });
            });
    });
}

void LanguageEditor::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // The width is shared out on the first show only, so a later show keeps the position to which
    // the user has dragged the splitter.
    if (m_sized)
        return;
    m_sized = true;
    // Once laid out: both halves share the width, unless the rules need more to show whole;
    // then the definition gets what it asks for, as far as the sample keeps a third.
    QTimer::singleShot(0, this, [this] {
        // What the rule list cannot show of its width.
        const int hidden = m_panel->ruleScroller()->horizontalScrollBar()->maximum();
        const int total = m_sash->width();
        const int wanted = m_sash->widget(0)->width() + hidden;
        // With a total of 1200 the left half gets between 600 and 800: a width of 600 with 100
        // hidden gives 700, with 300 hidden the wanted 900 is cut to 800. std::max keeps the upper
        // bound from dropping below the lower one, which std::clamp requires.
        const int left = std::clamp(wanted, total / 2, std::max(total / 2, total * 2 / 3));
        m_sash->setSizes({left, total - left});
    });
}

bool LanguageEditor::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::Close && watched == window() && isVisible() && !m_closeAgreed) {
        bool mayClose = true;
        // If the comparison throws, mayClose keeps its value of true: the failure is reported and
        // the window can still be closed. While a review is open the comparison is not made at
        // all.
        guarded([&] { mayClose = !m_reviewing && !pendingChanges(); });
        if (!mayClose) {
            // Refused now; the review asks afterwards, and its answer closes the window.
            event->ignore();
            // With a review already open the close is only refused; that review's answer belongs
            // to the action that started it.
            if (!m_reviewing)
                guarded([this] {
                    commitChanges([this](bool mayLeave) {
                        if (!mayLeave)
                            return;
                        // Lets the close below pass this filter without another comparison.
                        // close() delivers its event before it returns, so the flag can be reset
                        // right after it, and a window that stays open is asked about again next
                        // time.
                        m_closeAgreed = true;
                        window()->close();
                        m_closeAgreed = false;
                    });
                });
            // Stops the event here, so the window's own close handling does not see it.
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

} // namespace Kelvane::TextView
