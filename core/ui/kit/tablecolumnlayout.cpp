/*
 * Fills a parent with a single table and sets the table's column widths on each layout pass.
 * setGeometry places the table and works out the width its columns can use, columnWidths divides
 * that width, and the header sections are resized to match. Column data sits in a map ordered by
 * column, which also settles who gets leftover pixels.
 */
#include "tablecolumnlayout.h"

#include <QHeaderView>
#include <QScrollBar>
#include <QTableView>

#include <algorithm>

namespace Kelvane::Ui {

ColumnLayoutData ColumnLayoutData::pixel(int width)
{
    return {Kind::Pixel, width, 0};
}

ColumnLayoutData ColumnLayoutData::weight(int weight, int minimumWidth)
{
    return {Kind::Weight, weight, minimumWidth};
}

TableColumnLayout::TableColumnLayout(QWidget* parent)
    : QLayout(parent)
{
    setContentsMargins(0, 0, 0, 0);
}

TableColumnLayout::~TableColumnLayout()
{
    // Deletes the layout item only; the table widget belongs to its parent widget.
    delete m_item;
}

void TableColumnLayout::setColumnData(int column, const ColumnLayoutData& data)
{
    m_columns[column] = data;
    invalidate();
}

ColumnLayoutData TableColumnLayout::columnData(int column) const
{
    const auto found = m_columns.find(column);
    return found == m_columns.end() ? ColumnLayoutData() : found->second;
}

void TableColumnLayout::addItem(QLayoutItem* item)
{
    delete m_item;
    m_item = item;
}

int TableColumnLayout::count() const
{
    return m_item ? 1 : 0;
}

QLayoutItem* TableColumnLayout::itemAt(int index) const
{
    return index == 0 ? m_item : nullptr;
}

QLayoutItem* TableColumnLayout::takeAt(int index)
{
    if (index != 0 || !m_item)
        return nullptr;
    // The caller owns the item from here on.
    QLayoutItem* taken = m_item;
    m_item = nullptr;
    return taken;
}

QSize TableColumnLayout::sizeHint() const
{
    return m_item ? m_item->sizeHint() : QSize();
}

QSize TableColumnLayout::minimumSize() const
{
    return m_item ? m_item->minimumSize() : QSize(0, 0);
}

void TableColumnLayout::setGeometry(const QRect& rect)
{
    QLayout::setGeometry(rect);
    if (!m_item)
        return;
    m_item->setGeometry(contentsRect());
    QTableView* view = table();
    if (!view)
        return;
    int width = view->maximumViewportSize().width();
    // maximumViewportSize already leaves out a scroll bar that is always on, so only one shown on
    // demand is subtracted.
    if (view->verticalScrollBar()->isVisibleTo(view)
        && view->verticalScrollBarPolicy() != Qt::ScrollBarAlwaysOn)
        width -= view->verticalScrollBar()->sizeHint().width();
    QHeaderView* header = view->horizontalHeader();
    for (const auto& [column, columnWidth] : columnWidths(width)) {
        // Data may be set for columns that the table does not have; those are skipped.
        if (column < header->count())
            header->resizeSection(column, columnWidth);
    }
}

std::map<int, int> TableColumnLayout::columnWidths(int width) const
{
    std::map<int, int> widths;
    int fixed = 0;
    int totalWeight = 0;
    for (const auto& [column, data] : m_columns) {
        if (data.kind == ColumnLayoutData::Kind::Pixel) {
            widths[column] = data.value;
            fixed += data.value;
        } else {
            // The minimum stands as the width when the fixed columns leave no room.
            widths[column] = data.minimumWidth;
            totalWeight += data.value;
        }
    }
    const int rest = width - fixed;
    if (totalWeight <= 0 || rest <= 0)
        return widths;
    // For a width of 400, a 99 pixel column and weights 1 and 2, the rest is 301. The shares round
    // down to 100 and 200, and the pixel left over makes the first 101.
    int distributed = 0;
    for (const auto& [column, data] : m_columns) {
        if (data.kind != ColumnLayoutData::Kind::Weight)
            continue;
        // Multiplies in long long, since the product can exceed an int.
        const int share = static_cast<int>(static_cast<long long>(rest) * data.value / totalWeight);
        widths[column] = std::max(share, data.minimumWidth);
        distributed += widths[column];
    }
    // Ends because a positive total means some column has a positive weight. Minimum widths can
    // push the sum past the rest, and then nothing is handed out.
    for (auto column = m_columns.begin(); distributed < rest;) {
        if (column->second.kind == ColumnLayoutData::Kind::Weight && column->second.value > 0) {
            ++widths[column->first];
            ++distributed;
        }
        if (++column == m_columns.end())
            column = m_columns.begin();
    }
    return widths;
}

QTableView* TableColumnLayout::table() const
{
    return m_item ? qobject_cast<QTableView*>(m_item->widget()) : nullptr;
}

} // namespace Kelvane::Ui
