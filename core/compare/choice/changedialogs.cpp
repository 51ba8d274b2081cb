/*
 * Tells the user which inputs of a comparison changed on disk or went missing, and takes the
 * answer. A shared base fills one row per input from a scan and picks the title; one dialog offers
 * reload, keep or close for all inputs, the other settles them one by one beside a preview. There
 * a row's action leads, partly through a question or a target chooser, to writing the user's
 * version or taking the file's, and a success ends in settle(). This corrects the dialog's own
 * scan, which decides when a disabled Apply opens. The panel may end first, so actions and late
 * callbacks ask for it again.
 */
#include "changedialogs.h"

#include "comparisonhostpanel.h"
#include "comparisonsteps.h"
#include "savetargetchooser.h"

#include <core/compare/diffcolors.h>
#include <core/services/failures/checks.h>
#include <core/services/failures/failures.h>
#include <core/services/util/datetext.h>
#include <core/services/vfs/fileitem.h>
#include <core/services/vfs/itempath.h>
#include <core/services/vfs/operationsignature.h>
#include <core/services/vfs/shownpaths.h>
#include <core/ui/problems/showproblem.h>
#include <core/ui/resources/namedresource.h>

#include <QAction>
#include <QGridLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QStackedWidget>
#include <QStyle>
#include <QTableWidget>
#include <QToolBar>
#include <QVBoxLayout>

namespace Kelvane::Compare {

namespace {

using namespace Qt::StringLiterals;
using Ui::ShellStyle;

const QString s_image = u"inputs-changed.svg"_s;
const QString s_changedSuffix = u" — changed on disk"_s;
const QString s_missingText = u"missing"_s;
const QString s_failedSuffix = u" — could not be read; nothing was changed"_s;
const QString s_unchangedText = u"unchanged"_s;
const QString s_dirtyText = u"unchanged on disk, holds unsaved edits"_s;
const QString s_pathHeader = u"Input"_s;
const QString s_stateHeader = u"State"_s;
const QString s_actionsHeader = u"Settle"_s;
const QString s_recreateText = u"Write my version again"_s;
const QString s_overwriteText = u"Keep my version"_s;
const QString s_takeText = u"Take the file's version"_s;
const QString s_recreated = u"%1: my version written again"_s;
const QString s_overwritten = u"%1: my version written over the file"_s;
const QString s_savedAs = u"%1: my version saved as %2"_s;
const QString s_taken = u"%1: the file's version is taken when you apply"_s;
const QString s_noPreview = u"The comparison with your version could not be shown: "_s;
const QString s_nothingToCompare
    = u"Unchanged on disk and without edits: there is nothing to compare."_s;
const QString s_nothingLeft = u"Settled: there is nothing left to compare."_s;
const QString s_overwriteQuestion
    = u"Write your version of '%1' over the file? The file's current content is lost."_s;
const QString s_takeQuestion
    = u"Take the file's version of '%1'? Your unsaved edits of it are lost when you apply."_s;
// Used when the input holds no unsaved edits, so the question does not speak of losing any.
const QString s_takeUneditedQuestion
    = u"Take the file's version of '%1'? The comparison shows it in place of the version it "
      u"loaded earlier when you apply."_s;

// Also marks inputs that could not be read, inputs with unsaved edits, and the warning about a
// missing input.
QColor changedColor()
{
    return DiffColors::diffColor(DiffKind::CHANGED);
}

QColor missingColor()
{
    return DiffColors::diffColor(DiffKind::ONE_SIDED);
}

// Also the colour of a row once its input is settled.
QColor sameColor()
{
    return DiffColors::diffColor(DiffKind::SAME);
}

constexpr int s_inputColumn = 0;
constexpr int s_stateColumn = 1;
// Exists only in a table built with actions; code that reads this column checks the column count
// first.
constexpr int s_actionsColumn = 2;
constexpr int s_minimumRowsWidth = 600;
// What a dialog around the rows takes beside them (its margins and the window frame).
constexpr int s_dialogSlack = 64;

/// The width a column needs to show its header and every cell whole.
int neededWidth(const QTableWidget& rows, int column)
{
    // Public on the item view, protected on the table: asked through the view.
    const QAbstractItemView& view = rows;
    // The larger of the two, so that a column with short or no cells still shows its header.
    return std::max(rows.horizontalHeader()->sectionSizeHint(column),
                    view.sizeHintForColumn(column));
}

/// Shares the width between the input and the state column: the state column, which can
/// hold a long settled message, takes what the input column (up to half the width) and the
/// actions leave, so neither squeezes the other away; a text cut short is elided and shows
/// whole in its tool tip.
void fitStateColumn(QTableWidget& rows)
{
    QHeaderView* header = rows.horizontalHeader();
    const int actions
        = rows.columnCount() > s_actionsColumn ? header->sectionSize(s_actionsColumn) : 0;
    const int available = rows.viewport()->width() - actions;
    // With a viewport of 600 and actions of 200, 400 are available. An input text needing 300 is
    // counted as 200, which leaves the state column up to 200. If the state needs only 120 it gets
    // 120, and the stretching input column takes the other 280.
    const int input = std::min(neededWidth(rows, s_inputColumn), available / 2);
    // The header's width is the floor, even when the actions leave less than that.
    const int state = std::max(header->sectionSizeHint(s_stateColumn),
                               std::min(neededWidth(rows, s_stateColumn), available - input));
    header->resizeSection(s_stateColumn, state);
}

/// The rows' table: it shares its width again whenever it is resized.
class ChangedRowsTable : public QTableWidget
{
public:
    using QTableWidget::QTableWidget;

protected:
    void resizeEvent(QResizeEvent* event) override
    {
        QTableWidget::resizeEvent(event);
        // The input column stretches by itself, but the state column would keep the size it was
        // last given.
        fitStateColumn(*this);
    }
};

} // namespace

const QString ChangeDialogBase::NOTHING_TITLE = u"No input changed on disk"_s;
const QString ChangeDialogBase::MISSING_TITLE = u"Inputs are missing"_s;
const QString ChangeDialogBase::CHANGED_TITLE = u"Inputs changed on disk"_s;
const QString ChangeDialogBase::BOTH_TITLE = u"Inputs changed on disk or are missing"_s;
const QString ChangeDialogBase::FAILED_TITLE = u"Inputs could not be read"_s;

// Keeps the scan as the dialog's own copy, which settling an input later rewrites. The panel is
// held twice because its interface is no QObject: one pointer is for the object whose end is
// watched, the other for the calls.
ChangeDialogBase::ChangeDialogBase(QWidget* parent, Ui::ShellStyles style, QVariant initial,
                                   ChangeDialogPanel& panel, InputChangeScan scan)
    : ShellDialogVariant(parent, style, std::move(initial))
    , m_scan(std::move(scan))
    , m_panelObject(&panel.panelObject())
    , m_panel(&panel)
{ }

ChangeDialogBase::~ChangeDialogBase() = default;

// Works before and after the rows are built: until the label exists the text is only kept, and
// createRows() puts it in. An empty message hides the label, so it takes no space.
void ChangeDialogBase::setMessage(const QString& message)
{
    m_message = message;
    if (m_messageLabel) {
        m_messageLabel->setText(message);
        m_messageLabel->setVisible(!message.isEmpty());
    }
}

QIcon ChangeDialogBase::getImage() const
{
    return Ui::NamedResource::coreImageDescriptor(s_image);
}

// A failed read names the title only when nothing is changed or missing: one changed and one
// unreadable input give CHANGED_TITLE, and the unreadable one shows only in its row.
QString ChangeDialogBase::getTitle() const
{
    const bool changed = m_scan.changed.contains(true);
    const bool missing = m_scan.anyMissing();
    if (changed && missing)
        return BOTH_TITLE;
    if (missing)
        return MISSING_TITLE;
    if (changed)
        return CHANGED_TITLE;
    return m_scan.anyFailure() ? FAILED_TITLE : NOTHING_TITLE;
}

// Empty before the rows are built and for an index without a row.
QString ChangeDialogBase::rowText(int index) const
{
    const QTableWidgetItem* item = m_rows ? m_rows->item(index, 1) : nullptr;
    return item ? item->text() : QString();
}

void ChangeDialogBase::createRows(QWidget* parent, QLayout& layout, bool withActions)
{
    m_messageLabel = new QLabel(m_message, parent);
    m_messageLabel->setWordWrap(true);
    m_messageLabel->setVisible(!m_message.isEmpty());
    layout.addWidget(m_messageLabel);

    // With the panel gone both lists are empty, and the table is built without rows.
    const FileItems items = panel() ? panel()->inputs() : FileItems();
    const QList<InputRecord> records = panel() ? panel()->records() : QList<InputRecord>();
    m_rows = new ChangedRowsTable(int(items.size()), withActions ? 3 : 2, parent);
    m_rows->setObjectName(u"changedInputs"_s);
    m_rows->setHorizontalHeaderLabels(
        withActions ? QStringList {s_pathHeader, s_stateHeader, s_actionsHeader}
                    : QStringList {s_pathHeader, s_stateHeader});
    m_rows->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_rows->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_rows->setSelectionMode(QAbstractItemView::SingleSelection);
    m_rows->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    // Rows with actions are taller because each holds a tool bar.
    m_rows->verticalHeader()->setDefaultSectionSize(m_rows->fontMetrics().height()
                                                    + (withActions ? 14 : 8));
    m_rows->horizontalHeader()->setSectionResizeMode(s_inputColumn, QHeaderView::Stretch);
    // Interactive lets fitStateColumn() set the width; on a stretched section its resize would not
    // hold.
    m_rows->horizontalHeader()->setSectionResizeMode(s_stateColumn, QHeaderView::Interactive);
    // One line per row, cut in the middle when too long: a path keeps its file name, a
    // message the name it starts with; the tool tip holds the whole text.
    m_rows->setWordWrap(false);
    m_rows->setTextElideMode(Qt::ElideMiddle);
    for (int i = 0; i < items.size(); ++i) {
        auto* path = new QTableWidgetItem(Core::ShownPaths::innerPath(items[i].path()));
        path->setToolTip(Core::ShownPaths::path(items[i].path()));
        m_rows->setItem(i, 0, path);
        // The first case that holds decides, and a failed read comes before all others because
        // nothing else is known of that input. Unsaved edits are named only when the disk is
        // unchanged; an input with both shows as changed.
        if (m_scan.isFailed(i))
            setRowState(i, m_scan.failures.value(i) + s_failedSuffix, changedColor());
        else if (m_scan.isMissing(i))
            setRowState(i, s_missingText, missingColor());
        else if (m_scan.isChanged(i))
            setRowState(i, Core::DateText::timeText(m_scan.times.value(i)) + s_changedSuffix,
                        changedColor());
        else if (records.value(i).dirty)
            setRowState(i, s_dirtyText, changedColor());
        else
            setRowState(i, s_unchangedText, sameColor());
    }
    // Every row shows, up to a height of 180; more rows scroll.
    const int rowsHeight = m_rows->horizontalHeader()->sizeHint().height()
        + m_rows->verticalHeader()->defaultSectionSize() * int(items.size())
        + 2 * m_rows->frameWidth();
    // With a header of 24, rows of 30 and a frame of 1, three rows need 24 + 90 + 2 = 116 and get
    // it; ten need 326 and are cut to 180; none need 26 and are raised to 60.
    m_rows->setFixedHeight(std::min(std::max(rowsHeight, 60), 180));
    // Comes after the height is fixed, which tells whether a vertical scroll bar will take some of
    // the width.
    fitRowsWidth();
    layout.addWidget(m_rows);
}

void ChangeDialogBase::fitRowsWidth()
{
    // At least wide enough for every column whole, so that the dialog, which opens at its
    // size hint, shows them all; yet never wider than the screen.
    int needed = 2 * m_rows->frameWidth();
    if (!m_rows->verticalHeader()->isHidden())
        needed += m_rows->verticalHeader()->sizeHint().width();
    for (int column = 0; column < m_rows->columnCount(); ++column)
        needed += neededWidth(*m_rows, column);
    // The rows do not fit the fixed height, so a scroll bar appears and would cover part of the
    // last column if its width were not added.
    if (m_rows->rowCount() * m_rows->verticalHeader()->defaultSectionSize()
            + m_rows->horizontalHeader()->sizeHint().height() + 2 * m_rows->frameWidth()
        > m_rows->height())
        needed += m_rows->style()->pixelMetric(QStyle::PM_ScrollBarExtent);
    // The screen limit is applied last and so wins over the minimum: a screen with 1280 available
    // allows at most 1216, and one with 640 allows 576, less than the usual 600.
    int width = std::max(s_minimumRowsWidth, needed);
    if (const QScreen* screen = m_rows->screen())
        width = std::min(width, screen->availableGeometry().width() - s_dialogSlack);
    m_rows->setMinimumWidth(width);
    fitStateColumn(*m_rows);
}

// The table owns its items and deletes the one replaced. The columns are shared out again because
// the new text, such as a settled message, may be much longer than the old one.
void ChangeDialogBase::setRowState(int index, const QString& text, const QColor& color)
{
    auto* item = new QTableWidgetItem(text);
    item->setForeground(color);
    item->setToolTip(text);
    m_rows->setItem(index, s_stateColumn, item);
    fitStateColumn(*m_rows);
}

const QString InputsChangedDialog::RELOAD_TEXT = u"Reload"_s;
const QString InputsChangedDialog::KEEP_TEXT = u"Keep"_s;
const QString InputsChangedDialog::CLOSE_TEXT = u"Close"_s;

// The initial result is KEEP, so closing the dialog without a button keeps the comparison as it
// is.
InputsChangedDialog::InputsChangedDialog(QWidget* parent, ChangeDialogPanel& panel,
                                         InputChangeScan scan)
    : ChangeDialogBase(parent, Ui::ShellStyles(ShellStyle::ApplicationModal) | ShellStyle::Title,
                       QVariant::fromValue(InputsChangedChoice::KEEP), panel, std::move(scan))
{ }

InputsChangedDialog::~InputsChangedDialog() = default;

// The order matters: buildShellDialog() finds the Keep button by its position.
void InputsChangedDialog::addButtons()
{
    // A missing input cannot be reloaded.
    if (!scan().anyMissing())
        addButton(RELOAD_TEXT, resultAction(QVariant::fromValue(InputsChangedChoice::RELOAD)));
    addButton(KEEP_TEXT, resultAction(QVariant::fromValue(InputsChangedChoice::KEEP)));
    addButton(CLOSE_TEXT, resultAction(QVariant::fromValue(InputsChangedChoice::CLOSE)));
}

void InputsChangedDialog::buildShellDialog()
{
    // The base builds the buttons, so they can be asked for only after this call.
    ChangeDialogBase::buildShellDialog();
    // Keep is the answer of Enter, as of the close box.
    const int keep = scan().anyMissing() ? 0 : 1;
    getButton(keep)->setDefault(true);
    getButton(keep)->setFocus();
}

void InputsChangedDialog::createContents(QWidget* area)
{
    auto* layout = new QVBoxLayout(area);
    layout->setContentsMargins(0, 0, 0, 0);
    createRows(area, *layout, false);
}

const QString ChangesReviewDialog::APPLY_TEXT = u"Apply"_s;
const QString ChangesReviewDialog::CLOSE_TEXT = u"Close"_s;
const QString ChangesReviewDialog::MISSING_WARNING
    = u"An input is missing: write it again, or close the comparison."_s;
const QString ChangesReviewDialog::SETTLED_TEXT
    = u"Every input is settled; Apply reloads the comparison."_s;
const QString ChangesReviewDialog::SAVE_AS_TEXT = u"Save my version as…"_s;

// The two flag lists get one entry per input as the dialog opens, and later steps check their
// index against that size. The initial result is APPLY, so the close box means Apply; close()
// holds it back while Apply is disabled.
ChangesReviewDialog::ChangesReviewDialog(QWidget* parent, ChangeDialogPanel& panel,
                                         ChangeReviewPanel& review, InputChangeScan scan)
    : ChangeDialogBase(parent,
                       Ui::ShellStyles(ShellStyle::ApplicationModal) | ShellStyle::Title
                           | ShellStyle::Close | ShellStyle::Maximize | ShellStyle::Resize,
                       QVariant::fromValue(ReviewChoice::APPLY), panel, std::move(scan))
    , m_review(&review)
    , m_takeFile(panel.inputs().size(), false)
    , m_settled(panel.inputs().size(), false)
{ }

ChangesReviewDialog::~ChangesReviewDialog() = default;

// Left empty because createContents() makes the buttons itself, in one line with the status text.
void ChangesReviewDialog::addButtons() { }

// While a missing input keeps Apply disabled, only the Close button ends the dialog. The close box
// would otherwise return the initial APPLY, and the comparison would be reloaded with an input
// that is not there.
void ChangesReviewDialog::close()
{
    if (m_apply && !m_apply->isEnabled() && result<ReviewChoice>() != ReviewChoice::CLOSE)
        return;
    ChangeDialogBase::close();
}

void ChangesReviewDialog::createContents(QWidget* area)
{
    auto* layout = new QVBoxLayout(area);
    layout->setContentsMargins(0, 0, 0, 0);
    createRows(area, *layout, true);
    const FileItems items = panel() ? panel()->inputs() : FileItems();
    const QList<InputRecord> records = panel() ? panel()->records() : QList<InputRecord>();
    // Both lists are indexed by input, so they must start empty when the contents are built.
    m_actions.clear();
    m_saveAs.clear();
    for (int i = 0; i < items.size(); ++i) {
        auto* bar = new QToolBar(rows());
        bar->setToolButtonStyle(Qt::ToolButtonTextOnly);
        // Offered on every row, whatever its state. It is kept out of the row's other actions, so
        // settle() leaves it enabled.
        QAction* saveAs = bar->addAction(SAVE_AS_TEXT);
        connect(saveAs, &QAction::triggered, this, [this, i] { saveInputAs(i); });
        m_saveAs.append(saveAs);
        QList<QAction*> actions;
        if (scan().isFailed(i)) {
            // Nothing is known of the file: nothing is offered that writes or takes it.
        } else if (scan().isMissing(i)) {
            QAction* recreate = bar->addAction(s_recreateText);
            // Asks no question first, unlike the two actions below: with the file missing, there
            // is no content to lose. The absent kind tells resolve() to create the file.
            connect(recreate, &QAction::triggered, this, [this, i] { resolve(i, std::nullopt); });
            actions.append(recreate);
        } else if (scan().isChanged(i) || records.value(i).dirty) {
            // Edits alone are enough for both actions, even if the file did not change: the user
            // may write them out or drop them.
            QAction* overwrite = bar->addAction(s_overwriteText);
            connect(overwrite, &QAction::triggered, this,
                    [this, i] { confirmResolve(i, ResolveKind::OVERWRITE_FILE); });
            QAction* take = bar->addAction(s_takeText);
            connect(take, &QAction::triggered, this,
                    [this, i] { confirmResolve(i, ResolveKind::TAKE_FILE); });
            actions = {overwrite, take};
        }
        // Appended even when empty, so that the position in the list stays the input's index.
        m_actions.append(actions);
        rows()->setCellWidget(i, 2, bar);
    }
    // The first fit ran while this column was still empty. Its real width must be set before the
    // second one, because the state column gets only what the actions leave.
    rows()->resizeColumnToContents(s_actionsColumn);
    fitRowsWidth();

    auto* bottom = new QWidget(area);
    auto* bottomLayout = new QGridLayout(bottom);
    bottomLayout->setContentsMargins(0, 0, 0, 0);
    bottomLayout->setColumnStretch(0, 1);
    m_status = new QLabel(bottom);
    m_status->setWordWrap(true);
    bottomLayout->addWidget(m_status, 0, 1);
    m_apply = new QPushButton(APPLY_TEXT, bottom);
    m_apply->setMinimumWidth(70);
    connect(m_apply, &QPushButton::clicked, this,
            resultAction(QVariant::fromValue(ReviewChoice::APPLY)));
    bottomLayout->addWidget(m_apply, 0, 2);
    if (scan().anyMissing()) {
        auto* closeButton = new QPushButton(CLOSE_TEXT, bottom);
        closeButton->setMinimumWidth(70);
        connect(closeButton, &QPushButton::clicked, this,
                resultAction(QVariant::fromValue(ReviewChoice::CLOSE)));
        bottomLayout->addWidget(closeButton, 0, 3);
        m_status->setText(MISSING_WARNING);
        QPalette palette = m_status->palette();
        palette.setColor(QPalette::WindowText, changedColor());
        m_status->setPalette(palette);
        // Stays disabled until updateApply() finds no change left in the scan; without a missing
        // input Apply is open from the start.
        m_apply->setEnabled(false);
    }
    layout->addWidget(bottom);

    // The first input with something to compare is the one selected at the start. If there is
    // none, no preview is built, and the code that uses it checks for that.
    int first = -1;
    for (int i = 0; i < items.size(); ++i) {
        if (first < 0 && (scan().isChanged(i) || records.value(i).dirty))
            first = i;
    }
    if (first < 0)
        return;
    m_preview = new QStackedWidget(area);
    m_preview->setMinimumSize(600, 300);
    // Every input gets a page, if only a note, so that a page's index equals its row.
    for (int i = 0; i < items.size(); ++i)
        m_preview->addWidget(previewPage(i, scan().isChanged(i) || records.value(i).dirty));
    layout->addWidget(m_preview, 1);
    connect(rows(), &QTableWidget::currentCellChanged, this, [this](int row) {
        // The row is -1 when the table has no current cell; the page then stays as it is.
        if (m_preview && row >= 0 && row < m_preview->count())
            m_preview->setCurrentIndex(row);
    });
    rows()->setCurrentCell(first, 0);
    m_preview->setCurrentIndex(first);
}

// Shows the file beside a snapshot of the user's version. A snapshot or comparison that throws
// turns into a label with the reason, so one bad input does not keep the dialog from opening.
QWidget* ChangesReviewDialog::previewPage(int index, bool compare)
{
    const Core::FileItem input = panel()->inputs().at(index);
    if (compare) {
        try {
            return new ComparisonHostPanel(m_preview, {input, review()->writeSnapshot(index)});
        } catch (const std::exception& failure) {
            auto* label = new QLabel(s_noPreview + QString::fromUtf8(failure.what()), m_preview);
            label->setWordWrap(true);
            label->setAlignment(Qt::AlignTop | Qt::AlignLeft);
            return label;
        }
    }
    return notePage(Core::ShownPaths::path(input.path()) + u"\n\n"_s + s_nothingToCompare);
}

// Serves inputs with nothing to compare and inputs already settled. The text can be selected, so
// that a path in it can be copied.
QWidget* ChangesReviewDialog::notePage(const QString& text)
{
    auto* label = new QLabel(text, m_preview);
    label->setWordWrap(true);
    label->setAlignment(Qt::AlignCenter);
    label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    label->setMargin(12);
    return label;
}

// Asks before a version is lost. The answer comes when the question closes: APPLY resolves at
// once, SAVE_COPY stores the losing version first, and CANCEL changes nothing.
void ChangesReviewDialog::confirmResolve(int index, ResolveKind kind)
{
    if (!panel())
        return;
    auto* ask = new ResolveChangeDialog(this, kind,
                                        Core::ShownPaths::name(panel()->inputs().at(index).path()),
                                        panel()->records().value(index).dirty);
    ask->setAttribute(Qt::WA_DeleteOnClose);
    ask->buildShellDialog();
    // The question deletes itself on closing, so the callback must check that it still exists
    // before reading its outcome.
    const QPointer<ResolveChangeDialog> watched = ask;
    Steps::whenClosed(ask, this, [this, watched, index, kind] {
        if (!watched)
            return;
        if (watched->outcome() == ResolveChoice::APPLY)
            resolve(index, kind);
        else if (watched->outcome() == ResolveChoice::SAVE_COPY)
            saveCopyThenResolve(index, kind);
    });
}

void ChangesReviewDialog::saveInputAs(int index)
{
    if (!panel() || index < 0 || index >= m_takeFile.size())
        return;
    const Core::FileItem input = panel()->inputs().at(index);
    try {
        // The overwrite question shows the user's version beside an existing file.
        const Core::FileItem mine = review()->writeSnapshot(index);
        // The chooser answers through a callback, by which time this dialog or its panel may be
        // gone; no target means that the user chose none.
        const QPointer<ChangesReviewDialog> self(this);
        Choice::SaveTargetChooser::choose(
            this, input, mine, [self, index](const std::optional<Core::FileItem>& target) {
                if (!self || !self->panel() || !target)
                    return;
                // The result can be ignored: a failed write leaves the input unsettled, with its
                // actions still enabled.
                self->keepMyVersion(
                    s_savedAs.arg(Core::ShownPaths::name(self->panel()->inputs().at(index).path()),
                                  Core::ShownPaths::path(target->path())),
                    *target, index);
            });
    } catch (...) {
        Ui::showProblemUnder(this, std::current_exception());
    }
}

// Stores a copy of the version that is about to be lost, then resolves. A failed or cancelled copy
// leaves the input unsettled, so nothing is overwritten or dropped without its copy.
void ChangesReviewDialog::saveCopyThenResolve(int index, ResolveKind kind)
{
    if (!panel() || index < 0 || index >= m_takeFile.size() || m_settled[index])
        return;
    const Core::FileItem input = panel()->inputs().at(index);
    try {
        // Overwriting loses the file's content, so the input itself is copied; taking the file
        // loses the user's version, which must be written out as a snapshot first.
        const Core::FileItem lost
            = kind == ResolveKind::OVERWRITE_FILE ? input : review()->writeSnapshot(index);
        const QPointer<ChangesReviewDialog> self(this);
        Choice::SaveTargetChooser::saveCopy(
            this, input, lost,
            [self, index, kind](const std::optional<Core::FileItem>& copy) {
                // resolve() checks the panel and the settled flag again, since either may have
                // changed while the copy was made.
                if (self && copy)
                    self->resolve(index, kind);
            },
            [self](std::exception_ptr failure) {
                if (self)
                    Ui::showProblemUnder(self, failure);
            });
    } catch (...) {
        Ui::showProblemUnder(this, std::current_exception());
    }
}

// Carries out the decision for one input; no kind means that the missing file is written again. A
// settled input is skipped, so a late callback cannot write or take it a second time.
void ChangesReviewDialog::resolve(int index, std::optional<ResolveKind> kind)
{
    if (!panel() || index < 0 || index >= m_takeFile.size() || m_settled[index])
        return;
    // Held as an own copy: saveInput() makes its target the panel's input, so the target must not
    // refer into the panel's list.
    const Core::FileItem input = panel()->inputs().at(index);
    const QString name = input.path().name();
    if (!kind) {
        // The file is made again in its folder, then receives the user's version.
        try {
            // An input without a parent throws into the catch below and is shown like a failed
            // creation. In both cases the input stays missing and Apply stays closed.
            const std::optional<Core::FileItem> folder = input.parent();
            if (!folder)
                throw Core::CoreFailure(Core::ShownPaths::path(input.path())
                                        + u": no folder to write it in"_s);
            folder->runOperation(Core::OperationSignature::CREATE_FILE.name(),
                                 QVariantHash {{Core::OperationSignature::NAME_KEY, name}});
        } catch (...) {
            Ui::showProblemUnder(this, std::current_exception());
            return;
        }
        keepMyVersion(s_recreated.arg(name), input, index);
    } else if (*kind == ResolveKind::OVERWRITE_FILE)
        keepMyVersion(s_overwritten.arg(name), input, index);
    else
        takeFileVersion(s_taken.arg(name), index);
}

// Writes nothing to disk: it marks the input and updates the panel's record. The record must come
// before settle(), which reads it back into the dialog's scan.
void ChangesReviewDialog::takeFileVersion(const QString& message, int index)
{
    m_takeFile[index] = true;
    // The file's version as the scan read it, the one the user took: no question to its
    // file system on the UI thread.
    panel()->recordInput(index, m_scan);
    settle(index, message);
}

// Settles the input only after a successful write. On false its row, actions and preview stay, so
// the user can try again or choose otherwise.
bool ChangesReviewDialog::keepMyVersion(const QString& message, const Core::FileItem& target,
                                        int index)
{
    if (!review()->saveInput(target, index))
        return false;
    settle(index, message);
    return true;
}

// The common end of every resolution: it closes the row's actions, replaces its preview and clears
// its change from the scan.
void ChangesReviewDialog::settle(int index, const QString& message)
{
    m_settled[index] = true;
    setRowState(index, message, sameColor());
    for (QAction* action : m_actions.value(index))
        action->setEnabled(false);
    if (m_preview && index < m_preview->count()) {
        // The comparison it showed is over: the page says what became of the input.
        QWidget* old = m_preview->widget(index);
        QWidget* page = notePage(message + u"\n\n"_s + s_nothingLeft);
        // Inserting first pushes the old page one place on, and removing that one moves the later
        // pages back. For index 1 of three pages the order goes from 0, old, 2 to 0, new, old, 2
        // and then 0, new, 2, so pages still match rows.
        m_preview->insertWidget(index, page);
        m_preview->removeWidget(old);
        // Taking a page out of the stack does not delete it; deferring the deletion lets events
        // still running in it finish.
        old->deleteLater();
        // Removing the shown page may make the stack show another one, so the new page is raised,
        // but only if the user is on this row.
        if (rows()->currentRow() == index)
            m_preview->setCurrentIndex(index);
    }
    // The settled input is as its record now holds it; the others stay as the scan that
    // opened the dialog read them, without asking their file systems again here.
    if (panel() && index < m_scan.changed.size() && index < m_scan.missing.size()
        && index < m_scan.times.size() && index < m_scan.sizes.size()) {
        const InputRecord recorded = panel()->records().value(index);
        // These flags are what updateApply() goes by, so they must be cleared before it is called
        // below.
        m_scan.changed[index] = false;
        m_scan.missing[index] = false;
        m_scan.times[index] = recorded.time;
        m_scan.sizes[index] = recorded.size;
    }
    updateApply();
}

// Opens Apply once the scan reports no change at all: writing a missing input again is not enough
// while another changed input is unsettled.
void ChangesReviewDialog::updateApply()
{
    if (!m_apply || scan().anyChange())
        return;
    m_status->setText(SETTLED_TEXT);
    // Drops the warning colour that a missing input gave the text.
    m_status->setPalette(QPalette());
    m_apply->setEnabled(true);
}

// Starts with CANCEL, so a question closed without a button loses neither version.
ResolveChangeDialog::ResolveChangeDialog(QWidget* parent, ResolveKind kind,
                                         const QString& inputName, bool withEdits)
    : ShellDialogVariant(parent, Ui::ShellStyles(ShellStyle::ApplicationModal) | ShellStyle::Title,
                         QVariant::fromValue(ResolveChoice::CANCEL))
    , m_kind(kind)
    , m_name(inputName)
    , m_withEdits(withEdits)
{ }

ResolveChangeDialog::~ResolveChangeDialog() = default;

QString ResolveChangeDialog::text() const
{
    switch (m_kind) {
    case ResolveKind::OVERWRITE_FILE:
        return s_overwriteQuestion.arg(m_name);
    case ResolveKind::TAKE_FILE:
        // Only taking the file can cost unsaved edits, so only here does the text depend on
        // whether there are some.
        return (m_withEdits ? s_takeQuestion : s_takeUneditedQuestion).arg(m_name);
    }
    // Reached only by a value outside the enum, which throws instead of showing an empty question.
    throw Core::Checks::unhandledValue(m_kind);
}

QString ResolveChangeDialog::getTitle() const
{
    // The same text as the row action that opened the question, so the user sees which one is
    // being confirmed.
    return m_kind == ResolveKind::OVERWRITE_FILE ? s_overwriteText : s_takeText;
}

const QString ResolveChangeDialog::SAVE_COPY_TEXT = u"Save a copy, then apply"_s;

// Each button only sets the result; confirmResolve() reads it after closing and does the work, so
// no file is touched while the question is open.
void ResolveChangeDialog::addButtons()
{
    addButton(SAVE_COPY_TEXT, resultAction(QVariant::fromValue(ResolveChoice::SAVE_COPY)));
    addButton(ChangesReviewDialog::APPLY_TEXT,
              resultAction(QVariant::fromValue(ResolveChoice::APPLY)));
    addButton(u"Cancel"_s, resultAction(QVariant::fromValue(ResolveChoice::CANCEL)));
}

void ResolveChangeDialog::createContents(QWidget* area)
{
    auto* layout = new QVBoxLayout(area);
    auto* label = new QLabel(text(), area);
    label->setWordWrap(true);
    // A wrapping label can shrink to a narrow, tall block; the minimum keeps the question in a few
    // lines.
    label->setMinimumWidth(400);
    layout->addWidget(label);
}

} // namespace Kelvane::Compare
