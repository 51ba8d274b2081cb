/*
 * Shows whether the inputs' contents are equal byte for byte: one verdict line and, for three or
 * more inputs that aren't all equal, a matrix of the pairs. createLoadingTask keeps the comparing
 * task in m_task, and createContents later copies the task's table out and builds the widgets from
 * it. A derived panel adds settings editors below the same result. installEqualityPanels registers
 * both panels with the default differ type, which can then make them.
 */
#include "equalitypanels.h"

#include <core/compare/builtindiffers.h>
#include <core/compare/diffcolors.h>
#include <core/compare/differchoice.h>
#include <core/compare/differdescriptor.h>
#include <core/services/tasks/loadingtask.h>
#include <core/services/tasks/sequencetask.h>
#include <core/settings/settings/settingseditors.h>

#include <QFrame>
#include <QHeaderView>
#include <QLabel>
#include <QTableWidget>
#include <QVBoxLayout>

namespace Kelvane::Compare {

namespace {

using namespace Qt::StringLiterals;

constexpr int CELL_WIDTH = 30;

const QString s_introduction = u"Byte-for-byte comparison of the inputs' contents."_s;
const QString s_legend = u"= equal    ≠ different    ? could not be read (missing, not a file, "
                         u"or unreadable). Rows and columns are the numbers of the inputs "
                         u"in the list above."_s;

QColor unreadableColor()
{
    return DiffColors::diffColor(DiffKind::CONTAINS_CHANGES);
}

QLabel* wrappingLabel(const QString& text, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    label->setWordWrap(true);
    label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    return label;
}

void colour(QLabel* label, const QColor& color)
{
    // The palette is copied, changed and set again, as a widget hands out its palette read-only.
    // WindowText is the role a label draws its text in.
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, color);
    label->setPalette(palette);
}

} // namespace

const QString ContentEqualityPanel::EQUAL_CELL = u"="_s;
const QString ContentEqualityPanel::DIFFERENT_CELL = u"≠"_s;
const QString ContentEqualityPanel::UNREADABLE_CELL = u"?"_s;
const QString ContentEqualityPanel::ALL_EQUAL_TEXT = u"The contents are equal."_s;
const QString ContentEqualityPanel::NOT_EQUAL_TEXT = u"The contents differ."_s;
const QString ContentEqualityPanel::UNREADABLE_TEXT
    = u"An input could not be read: it is missing, not a file, or unreadable."_s;
const QString ContentEqualityPanel::ONE_INPUT_TEXT
    = u"There is only one input: there is nothing to compare it with."_s;

ContentEqualityPanel::ContentEqualityPanel(ComparisonHost& host, const FileItems& inputs,
                                           const DifferChoice& choice)
    : InputComparisonPanel(host, inputs, choice)
{
    // While this constructor runs, virtual calls made inside createPanelControls() reach this
    // class's overrides, not those of a class derived from it.
    createPanelControls();
}

ContentEqualityPanel::~ContentEqualityPanel() = default;

QString ContentEqualityPanel::titleImage() const
{
    return u"comparison.svg"_s;
}

std::shared_ptr<Core::TaskBase> ContentEqualityPanel::createLoadingTask()
{
    // The old table goes at once and the task is replaced, so a reload leaves no earlier result
    // for createContents to show.
    m_table.reset();
    m_task = std::make_shared<ContentEqualityTask>(inputs());
    // Records are taken before the contents are compared, so a file that changes in between
    // differs from its record instead of passing unnoticed. The step holds the state and the
    // items, not the panel.
    auto record = std::make_shared<Core::LoadingTask>([state = loadState(), items = inputs()] {
        for (int i = 0; i < items.size(); ++i)
            state->record(i, items[i]);
    });
    auto sequence = std::make_shared<Core::SequenceTask>();
    sequence->setSteps({record, m_task}, {0.1, 1.0});
    return sequence;
}

void ContentEqualityPanel::createContents(QWidget& area)
{
    // m_task is null until createLoadingTask has run, hence the check.
    m_table = m_task ? m_task->result() : std::nullopt;
    // Cleared first because of the early returns below: m_matrix stays null when there are two
    // inputs or all are equal.
    m_result = nullptr;
    m_matrix = nullptr;
    auto* layout = new QVBoxLayout(&area);
    layout->setContentsMargins(5, 5, 5, 5);
    const int count = int(inputs().size());
    if (count < 2 || !m_table) {
        layout->addWidget(wrappingLabel(ONE_INPUT_TEXT, &area));
        layout->addStretch(1);
        return;
    }
    layout->addWidget(wrappingLabel(s_introduction, &area));
    bool unreadable = false;
    // Visits each unordered pair once, with j above i: for three inputs (0,1), (0,2) and (1,2).
    for (int i = 0; i < count; ++i) {
        for (int j = i + 1; j < count; ++j)
            unreadable = unreadable || m_table->at(i, j) == PairEquality::UNREADABLE;
    }
    const bool equal = m_table->allEqual();
    // An unreadable input is the whole answer only when there are exactly two. From three on the
    // verdict says that the contents differ, and the matrix shows which pairs could not be read.
    m_result = wrappingLabel(equal ? ALL_EQUAL_TEXT
                                   : (count == 2 && unreadable ? UNREADABLE_TEXT : NOT_EQUAL_TEXT),
                             &area);
    QFont bold = m_result->font();
    bold.setBold(true);
    m_result->setFont(bold);
    colour(m_result,
           equal ? DiffColors::diffColor(DiffKind::SAME)
                 : (count == 2 && unreadable ? unreadableColor()
                                             : DiffColors::diffColor(DiffKind::CHANGED)));
    layout->addWidget(m_result);
    // Two inputs form a single pair, which the verdict has already covered, and equal inputs would
    // only fill the matrix with equal signs.
    if (count < 3 || equal) {
        layout->addStretch(1);
        return;
    }

    // The upper triangle of the pair matrix: a header row 2 … n, then row i (numbered from
    // 1) holding the results of input i with every later input.
    m_matrix = new QTableWidget(count, count, &area);
    m_matrix->setObjectName(u"equalityMatrix"_s);
    m_matrix->horizontalHeader()->hide();
    m_matrix->verticalHeader()->hide();
    m_matrix->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_matrix->setSelectionMode(QAbstractItemView::NoSelection);
    m_matrix->setFocusPolicy(Qt::NoFocus);
    m_matrix->setShowGrid(true);
    for (int column = 0; column < count; ++column) {
        m_matrix->setColumnWidth(column, CELL_WIDTH);
        // Fixed sections hold the columns at CELL_WIDTH, which the width set further down counts
        // on.
        m_matrix->horizontalHeader()->setSectionResizeMode(column, QHeaderView::Fixed);
    }
    const auto headerCell = [](const QString& text) {
        auto* item = new QTableWidgetItem(text);
        item->setTextAlignment(Qt::AlignCenter);
        QFont font = item->font();
        font.setBold(true);
        item->setFont(font);
        item->setForeground(DiffColors::contentForeground());
        return item;
    };
    // Inputs are numbered from 1 on screen but from 0 in the table: with three inputs the top row
    // reads blank, 2, 3 and the first column blank, 1, 2.
    for (int j = 1; j < count; ++j)
        m_matrix->setItem(0, j, headerCell(QString::number(j + 1)));
    // Pair (i, j) goes to row i + 1, column j, so (0, 2) lands in row 1, column 2, under the
    // headings 1 and 3. The last input gets no row, as no later one follows it, and cells with j
    // <= i stay empty.
    for (int i = 0; i + 1 < count; ++i) {
        m_matrix->setItem(i + 1, 0, headerCell(QString::number(i + 1)));
        for (int j = i + 1; j < count; ++j) {
            const PairEquality result = m_table->at(i, j);
            auto* item = new QTableWidgetItem;
            item->setTextAlignment(Qt::AlignCenter);
            QFont font = item->font();
            font.setBold(true);
            item->setFont(font);
            if (result == PairEquality::EQUAL) {
                item->setText(EQUAL_CELL);
                item->setForeground(DiffColors::diffColor(DiffKind::SAME));
                item->setToolTip(u"%1 and %2 are equal"_s.arg(i + 1).arg(j + 1));
            } else if (result == PairEquality::DIFFERENT) {
                item->setText(DIFFERENT_CELL);
                item->setForeground(DiffColors::diffColor(DiffKind::CHANGED));
                item->setToolTip(u"%1 and %2 differ"_s.arg(i + 1).arg(j + 1));
            } else {
                item->setText(UNREADABLE_CELL);
                item->setForeground(unreadableColor());
                item->setToolTip(u"%1 or %2 could not be read"_s.arg(i + 1).arg(j + 1));
            }
            m_matrix->setItem(i + 1, j, item);
        }
    }
    // The matrix asks for exactly the room of its rows and columns.
    m_matrix->resizeRowsToContents();
    // Must follow resizeRowsToContents(), since it adds up the final row heights. The frame counts
    // on both sides: four inputs with a frame of 1 give a width of 4 * 30 + 2 = 122.
    int height = 2 * m_matrix->frameWidth();
    for (int row = 0; row < count; ++row)
        height += m_matrix->rowHeight(row);
    m_matrix->setFixedSize(count * CELL_WIDTH + 2 * m_matrix->frameWidth(), height);
    m_matrix->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_matrix->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    layout->addWidget(m_matrix);
    auto* legend = wrappingLabel(s_legend, &area);
    colour(legend, DiffColors::contentForeground());
    layout->addWidget(legend);
    layout->addStretch(1);
}

MissingDifferPanel::MissingDifferPanel(ComparisonHost& host, const FileItems& inputs,
                                       const DifferChoice& choice)
    : ContentEqualityPanel(host, inputs, choice)
{ }

MissingDifferPanel::~MissingDifferPanel() = default;

void MissingDifferPanel::createContents(QWidget& area)
{
    // Has to run first: it creates the QVBoxLayout that the cast below relies on, and each of its
    // three ways out leaves a stretch as the last item.
    ContentEqualityPanel::createContents(area);
    auto* frame = new QFrame(&area);
    frame->setFrameShape(QFrame::StyledPanel);
    m_settingsArea = frame;
    Core::SettingsInterface* settings = matchObject();
    // Without a match object the editors work on the settings of the choice's own differ.
    if (!settings)
        settings = &choice().descriptor().differ().settings();
    Settings::SettingsEditors::createEditorsOf(*settings, frame, QVariant());
    // takeAt() removes an item from the layout without deleting it, so the stretch is deleted by
    // hand.
    auto* layout = static_cast<QVBoxLayout*>(area.layout());
    // In place of the stretch: the stored settings take the rest of the area.
    if (QLayoutItem* stretch = layout->takeAt(layout->count() - 1))
        delete stretch;
    layout->addWidget(frame, 1);
}

void installEqualityPanels()
{
    // Both factories have the same signature and are told apart by position alone: swapping them
    // would still compile but exchange the two panels.
    DefaultDifferType::setPanelFactories(
        [](ComparisonHost& host, const FileItems& inputs, const DifferChoice& choice) -> QWidget* {
            return new ContentEqualityPanel(host, inputs, choice);
        },
        [](ComparisonHost& host, const FileItems& inputs, const DifferChoice& choice) -> QWidget* {
            return new MissingDifferPanel(host, inputs, choice);
        });
}

} // namespace Kelvane::Compare
