/*
 * Lists the failures recorded while a model document was read, and shows them in a dialog that an
 * action opens. ShowProblemsAction::run picks a one-list or a two-tab dialog, whose createContents
 * builds a ProblemListPanel per document. A panel's ProblemTableModel takes its rows from
 * ProblemContentProvider once, when it is made, and asks ProblemLabelProvider for its cells. Row
 * events go through handleRowEvent, which fills the trace box first and then hands the record's
 * element to the listener. Records, documents and listeners are borrowed, so they must outlive the
 * dialog.
 */
#include "problemdialogs.h"

#include "diagrampane.h"

#include <differs/blockdiagram/views/elementlabelprovider.h>

#include <differs/blockdiagram/model/modeldocument.h>

#include <core/services/failures/checks.h>
#include <core/services/failures/failures.h>
#include <core/ui/kit/listenerlist.h>

#include <QHeaderView>
#include <QLabel>
#include <QPalette>
#include <QPlainTextEdit>
#include <QSplitter>
#include <QTabWidget>
#include <QTableView>
#include <QTextStream>
#include <QVBoxLayout>

namespace Kelvane::BlockDiagram {

namespace {

constexpr int ICON_COLUMN_WIDTH = 24;
// Qt applies a header's minimum to all its sections, not to the element column alone, so this
// stays below the 24 pixels of the fixed icon column.
constexpr int ELEMENT_COLUMN_MINIMUM = 20;

/// A composite with a one-column grid: a label over `body`, which takes the remaining room.
QWidget* labelled(QWidget* parent, const QString& label, QWidget* body)
{
    auto* composite = new QWidget(parent);
    auto* layout = new QVBoxLayout(composite);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(new QLabel(label, composite));
    // The panel creates the body as its own child; from here the composite owns it, and so the
    // splitter that holds the composite. The panel's pointers to it stay valid because the
    // splitter is itself a child of the panel.
    body->setParent(composite);
    layout->addWidget(body, 1);
    return composite;
}

} // namespace

// --- Providers -------------------------------------------------------------------------------

std::vector<const ProblemRecord*> ProblemContentProvider::elements(const DiagramElement* input)
{
    // A null input fails the cast just as an element of another class does, so both end in the
    // exception.
    const auto* document = dynamic_cast<const ModelDocument*>(input);
    if (!document)
        throw Core::Checks::badArgument(input);
    std::vector<const ProblemRecord*> rows;
    rows.reserve(document->problems().size());
    // The loop variable has to stay a reference: the rows are addresses, not copies, and the
    // records must stay in place for as long as a row is used.
    for (const ProblemRecord& record : document->problems())
        rows.push_back(&record);
    return rows;
}

const QString ProblemLabelProvider::ICON_HEADER = QStringLiteral("!");
const QString ProblemLabelProvider::ELEMENT_HEADER = QStringLiteral("Element");
const QString ProblemLabelProvider::FALLBACK_ICON = QStringLiteral("problem-element.svg");

QIcon ProblemLabelProvider::columnImage(const ProblemRecord& record, int column)
{
    // Any column but the first gets a null icon, which the table draws as no decoration.
    if (column != 0)
        return {};
    ElementLabelProvider& labels = ElementLabelProvider::shared();
    QIcon icon;
    try {
        icon = labels.image(record.element());
    } catch (const Core::IllegalArgument&) {
        // An element the trees do not show (the document, a section of its own) has no icon.
    }
    // Two cases lead to the fallback: the lookup threw and left the icon null, or it returned a
    // null icon itself.
    return icon.isNull() ? labels.iconNamed(FALLBACK_ICON) : icon;
}

QString ProblemLabelProvider::columnText(const ProblemRecord& record, int column)
{
    // A record without an element gets an empty path cell, so its path is not computed at all.
    if (column != 1 || !record.element())
        return {};
    return ElementLabelProvider::oneLine(record.elementPath());
}

// The rows are taken once, here. Problems added to the document later do not appear, since the
// model has no way to refresh itself or to signal a change.
ProblemTableModel::ProblemTableModel(const DiagramElement* input, QObject* parent)
    : QAbstractTableModel(parent)
    , m_rows(ProblemContentProvider::elements(input))
{ }

ProblemTableModel::~ProblemTableModel() = default;

const ProblemRecord* ProblemTableModel::record(int row) const
{
    // The sign is tested before the cast to an unsigned index, where -1 would turn into a huge
    // number. Callers can therefore pass the row of an invalid index, which is -1, and get null.
    return row >= 0 && row < int(m_rows.size()) ? m_rows[std::size_t(row)] : nullptr;
}

int ProblemTableModel::rowCount(const QModelIndex& parent) const
{
    // A valid parent means Qt is asking for the children of a cell; a flat table must answer 0
    // there, or its rows would seem to nest.
    return parent.isValid() ? 0 : int(m_rows.size());
}

int ProblemTableModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : 2;
}

QVariant ProblemTableModel::data(const QModelIndex& index, int role) const
{
    // Covers invalid indexes too, so the code below can rely on having a record.
    const ProblemRecord* row = record(index.row());
    if (!row)
        return {};
    if (role == Qt::DecorationRole)
        return ProblemLabelProvider::columnImage(*row, index.column());
    if (role != Qt::DisplayRole)
        return {};
    try {
        return ProblemLabelProvider::columnText(*row, index.column());
    } catch (...) {
        // Computing a path can throw, and Qt calls this while it paints, where an exception from
        // the path must not travel on through its event handling. The cell shows the failure's
        // text in place of the path.
        return Core::failureText(std::current_exception());
    }
}

QVariant ProblemTableModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal)
        return {};
    if (role == Qt::DisplayRole)
        return section == 0 ? ProblemLabelProvider::ICON_HEADER
                            : ProblemLabelProvider::ELEMENT_HEADER;
    if (role == Qt::TextAlignmentRole && section == 0)
        return int(Qt::AlignCenter);
    return {};
}

// --- ProblemListPanel ------------------------------------------------------------------------

const QString ProblemListPanel::LIST_LABEL
    = QStringLiteral("Parts of the model that could not be read:");
const QString ProblemListPanel::TRACE_LABEL = QStringLiteral("Details of the chosen problem:");
const QString ProblemListPanel::NOTE = QStringLiteral(
    "An element that could not be read in full keeps what was read of it: it is drawn plain, "
    "or not at all when its place or its ends are unknown, and the comparison pairs it and "
    "compares what was read. Choose a row to select its element, double-click it to open it.");

// Builds the table, then the trace box, then the note, and connects the row signals last. The
// reference is passed to the model as a pointer to a ModelDocument, so the content provider's type
// check cannot fail here.
ProblemListPanel::ProblemListPanel(QWidget* parent, const ModelDocument& document,
                                   Ui::Listener* listener)
    : QWidget(parent)
    , m_listener(listener)
{
    auto* layout = new QVBoxLayout(this);
    auto* sash = new QSplitter(Qt::Vertical, this);
    layout->addWidget(sash, 1);

    m_table = new QTableView(this);
    m_model = new ProblemTableModel(&document, m_table);
    m_table->setModel(m_model);
    m_table->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_table->setSelectionMode(QAbstractItemView::SingleSelection);
    m_table->setShowGrid(false);
    m_table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_table->verticalHeader()->hide();
    QHeaderView* header = m_table->horizontalHeader();
    header->setMinimumSectionSize(ELEMENT_COLUMN_MINIMUM);
    // The icon column keeps its width and the element column takes whatever is left, so the two
    // fill the table at any dialog size.
    header->setSectionResizeMode(0, QHeaderView::Fixed);
    header->resizeSection(0, ICON_COLUMN_WIDTH);
    header->setSectionResizeMode(1, QHeaderView::Stretch);
    sash->addWidget(labelled(sash, LIST_LABEL, m_table));

    m_traceText = new QPlainTextEdit(this);
    m_traceText->setReadOnly(true);
    m_traceText->setLineWrapMode(QPlainTextEdit::NoWrap);
    QPalette palette = m_traceText->palette();
    palette.setColor(QPalette::Base, Qt::white);
    m_traceText->setPalette(palette);
    sash->addWidget(labelled(sash, TRACE_LABEL, m_traceText));
    // Equal factors let the list and the trace grow by the same share when the dialog is resized.
    sash->setStretchFactor(0, 1);
    sash->setStretchFactor(1, 1);

    auto* note = new QLabel(NOTE, this);
    note->setWordWrap(true);
    layout->addWidget(note);

    // setModel gives the view a new selection model, so this connection has to come after it; one
    // made to an earlier selection model would never fire for these rows. The row signal is used
    // because moving between the two cells of one row is not a new choice.
    connect(m_table->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this] { handleRowEvent(DiagramPane::SELECTION_EVENT); });
    // Enter and a double click.
    connect(m_table, &QAbstractItemView::activated, this,
            [this] { handleRowEvent(DiagramPane::DEFAULT_SELECTION_EVENT); });
}

ProblemListPanel::~ProblemListPanel() = default;

void ProblemListPanel::handleRowEvent(int type)
{
    // A selected row takes precedence over the current one. The current index serves only when the
    // selection is empty, and if that is invalid too its row is -1, record() returns null and
    // nothing happens.
    const QModelIndexList rows = m_table->selectionModel()->selectedRows();
    const QModelIndex current = m_table->selectionModel()->currentIndex();
    const ProblemRecord* record
        = m_model->record(rows.isEmpty() ? current.row() : rows.front().row());
    if (!record)
        return;
    {
        // The stream writes into the member buffer through a pointer; the inner scope ends it
        // before the buffer is read and cleared.
        QTextStream stream(&m_traceBuffer);
        record->printTo(stream);
    }
    m_traceText->setPlainText(m_traceBuffer);
    // Each choice shows its own trace only.
    m_traceBuffer.clear();
    // Tested only now, so that a panel without a listener still shows traces.
    if (!m_listener)
        return;
    Ui::Event event;
    event.type = type;
    event.widget = m_table;
    // The variant carries the pointer under its exact static type, so a listener has to ask for
    // that same type to get it back.
    event.data = QVariant::fromValue(record->element());
    m_listener->handleEvent(event);
}

// --- ShowProblemsAction ----------------------------------------------------------------------

const QString ShowProblemsAction::TEXT = QStringLiteral("Show Problems");
const QString ShowProblemsAction::ICON = QStringLiteral("problems.svg");

ShowProblemsAction::ShowProblemsAction(QWidget* shell, const ModelDocument& leftDocument,
                                       const ModelDocument* rightDocument,
                                       Ui::Listener* leftListener, Ui::Listener* rightListener,
                                       QObject* parent)
    : QAction(TEXT, parent)
    , m_shell(shell)
    , m_leftDocument(leftDocument)
    , m_rightDocument(rightDocument)
    , m_leftListener(leftListener)
    , m_rightListener(rightListener)
{
    setIcon(ElementLabelProvider::shared().iconNamed(ICON));
    setToolTip(QStringLiteral("Show the problems met while reading the model files"));
    connect(this, &QAction::triggered, this, [this] { run(); });
}

// The null right document passed on here is what makes run() choose the single-list dialog.
ShowProblemsAction::ShowProblemsAction(QWidget* shell, const ModelDocument& document,
                                       Ui::Listener* listener, QObject* parent)
    : ShowProblemsAction(shell, document, nullptr, listener, nullptr, parent)
{ }

ShowProblemsAction::~ShowProblemsAction() = default;

void ShowProblemsAction::run()
{
    // run() is public and can be called without the action being triggered, so being disabled is
    // not enough to prevent a second dialog.
    if (m_dialog)
        return;
    // The two dialog classes convert to their base but not to each other, so one arm needs the
    // cast to give the conditional a type.
    DocumentProblemsDialog* dialog = m_rightDocument
        ? static_cast<DocumentProblemsDialog*>(new ComparisonProblemsDialog(m_shell, *this))
        : new ModelProblemsDialog(m_shell, *this);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    // Qt clears QPointers before it emits this signal, so m_dialog is already null when the action
    // is enabled again. With the action as context, the connection ends if the action goes first.
    connect(dialog, &QObject::destroyed, this, [this] { setEnabled(true); });
    m_dialog = dialog;
    try {
        dialog->buildShellDialog();
    } catch (...) {
        // Delete-on-close acts only when a dialog is closed, so one that failed to build is
        // deleted by hand. That also clears m_dialog, and the action can be tried again.
        delete dialog;
        throw;
    }
    // Reached only after a successful build, so a failure leaves the action enabled.
    setEnabled(false);
}

// --- Dialogs ---------------------------------------------------------------------------------

const QString DocumentProblemsDialog::TITLE = QStringLiteral("Problems Reading the Model");
const QString DocumentProblemsDialog::ICON = QStringLiteral("problems.svg");

DocumentProblemsDialog::DocumentProblemsDialog(QWidget* parent, ShowProblemsAction& action)
    : ShellDialog(parent, Ui::ShellStyles(Ui::ShellStyle::Title) | Ui::ShellStyle::Resize)
    , m_action(action)
{ }

DocumentProblemsDialog::~DocumentProblemsDialog() = default;

std::optional<QSize> DocumentProblemsDialog::getInitialSize() const
{
    return QSize(500, 500);
}

QString DocumentProblemsDialog::getTitle() const
{
    return TITLE;
}

QIcon DocumentProblemsDialog::getImage() const
{
    return ElementLabelProvider::shared().iconNamed(ICON);
}

ModelProblemsDialog::~ModelProblemsDialog() = default;

void ModelProblemsDialog::createContents(QWidget* area)
{
    auto* layout = new QHBoxLayout(area);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* panel = new ProblemListPanel(area, action().leftDocument(), action().leftListener());
    layout->addWidget(panel);
    // The vector only refers to the panel; the area owns it as its parent.
    m_panels = {panel};
}

const QString ComparisonProblemsDialog::LEFT_TAB = QStringLiteral("Left Model");
const QString ComparisonProblemsDialog::RIGHT_TAB = QStringLiteral("Right Model");

ComparisonProblemsDialog::~ComparisonProblemsDialog() = default;

// Dereferences the right document without a test, relying on run() to choose this class only when
// there is one. Both panels are built at once, not when their tab is first opened, so panels()
// holds the left one at 0 and the right one at 1 from the start.
void ComparisonProblemsDialog::createContents(QWidget* area)
{
    auto* layout = new QHBoxLayout(area);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* tabs = new QTabWidget(area);
    tabs->setTabPosition(QTabWidget::North);
    layout->addWidget(tabs);
    auto* left = new ProblemListPanel(tabs, action().leftDocument(), action().leftListener());
    left->setAutoFillBackground(true);
    left->setBackgroundRole(QPalette::Window);
    tabs->addTab(left, LEFT_TAB);
    auto* right = new ProblemListPanel(tabs, *action().rightDocument(), action().rightListener());
    tabs->addTab(right, RIGHT_TAB);
    m_panels = {left, right};
}

} // namespace Kelvane::BlockDiagram
