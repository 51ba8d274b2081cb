/*
 * Places controls one after another in a grid with a fixed number of columns, so callers name no
 * row or column. add moves the cursor (m_row, m_column) to the next free run of cells, marks them
 * in m_occupied and then applies size hints, stretch and alignment. The cursor does not return to
 * cells it has passed, so the order of the add calls decides the positions and skipped cells stay
 * empty.
 */
#include "gridflowlayout.h"

#include <QWidget>

#include <algorithm>

namespace Kelvane::Ui {

namespace {

// Fill yields no flag, since Qt lets a control fill its cell in a direction without an alignment.
Qt::Alignment horizontal(GridAlignment alignment)
{
    switch (alignment) {
    case GridAlignment::Beginning:
        return Qt::AlignLeft;
    case GridAlignment::Center:
        return Qt::AlignHCenter;
    case GridAlignment::End:
        return Qt::AlignRight;
    case GridAlignment::Fill:
        return {};
    }
    return {};
}

Qt::Alignment vertical(GridAlignment alignment)
{
    switch (alignment) {
    case GridAlignment::Beginning:
        return Qt::AlignTop;
    case GridAlignment::Center:
        return Qt::AlignVCenter;
    case GridAlignment::End:
        return Qt::AlignBottom;
    case GridAlignment::Fill:
        return {};
    }
    return {};
}

} // namespace

GridFlowLayout::GridFlowLayout(const GridLayout& settings, QWidget* parent)
    : QGridLayout(parent)
    , m_settings(settings)
{
    m_settings.numColumns = std::max(1, settings.numColumns);
    setContentsMargins(settings.marginWidth, settings.marginHeight, settings.marginWidth,
                       settings.marginHeight);
    setHorizontalSpacing(settings.horizontalSpacing);
    setVerticalSpacing(settings.verticalSpacing);
    // In a direction where no control grabs the free space, the grid keeps its natural
    // size at the top left and the free space stays empty, rather than being spread over
    // the cells.
    setAlignment(Qt::AlignLeft | Qt::AlignTop);
}

GridFlowLayout::~GridFlowLayout() = default;

void GridFlowLayout::add(QWidget* control, const GridData& data)
{
    const int columns = m_settings.numColumns;
    // The span must fit the columns, or isFree would never succeed and the loop below would not
    // end.
    const int columnSpan = std::clamp(data.horizontalSpan, 1, columns);
    const int rowSpan = std::max(1, data.verticalSpan);
    while (!isFree(m_row, m_column, columnSpan)) {
        // With 3 columns, the cursor at column 2 and a span of 2, the next column 3 plus 2 exceeds
        // 3, so the search goes on at column 0 of the next row.
        if (++m_column + columnSpan > columns) {
            m_column = 0;
            ++m_row;
        }
    }
    const int row = m_row;
    const int column = m_column;
    for (int r = row; r < row + rowSpan; ++r) {
        for (int c = column; c < column + columnSpan; ++c)
            m_occupied.emplace(r, c);
    }
    m_column += columnSpan;
    if (m_column >= columns) {
        m_column = 0;
        ++m_row;
    }

    // A negative hint means none. A hint below what the control needs gives way: 12 against a
    // minimum size hint of 20 makes 20.
    if (data.widthHint >= 0)
        control->setMinimumWidth(std::max(data.widthHint, control->minimumSizeHint().width()));
    if (data.heightHint >= 0)
        control->setMinimumHeight(std::max(data.heightHint, control->minimumSizeHint().height()));
    QSizePolicy policy = control->sizePolicy();
    if (data.grabExcessHorizontalSpace) {
        policy.setHorizontalPolicy(QSizePolicy::Expanding);
        // Stretch belongs to the whole column, so it also widens the cells of controls there that
        // did not ask for it.
        for (int c = column; c < column + columnSpan; ++c)
            setColumnStretch(c, 1);
    }
    if (data.grabExcessVerticalSpace) {
        policy.setVerticalPolicy(QSizePolicy::Expanding);
        for (int r = row; r < row + rowSpan; ++r)
            setRowStretch(r, 1);
    }
    control->setSizePolicy(policy);
    addWidget(control, row, column, rowSpan, columnSpan,
              horizontal(data.horizontalAlignment) | vertical(data.verticalAlignment));
    m_data.emplace_back(control, data);
}

GridData GridFlowLayout::dataOf(const QWidget* control) const
{
    const auto found = std::find_if(m_data.begin(), m_data.end(), [control](const auto& entry) {
        return entry.first == control;
    });
    return found == m_data.end() ? GridData() : found->second;
}

bool GridFlowLayout::isFree(int row, int column, int span) const
{
    if (column + span > m_settings.numColumns)
        return false;
    // Looking at one row is enough: cells further down can be taken only by controls whose row
    // span also covers this row.
    for (int c = column; c < column + span; ++c) {
        if (m_occupied.count({row, c}))
            return false;
    }
    return true;
}

} // namespace Kelvane::Ui
