/*
 * Searches one column of a table row by row, giving each row an offset one higher than its number.
 * attach() creates the target and ties it to the table's focus; findPattern() moves the table's
 * selection, and selection() and selectionText() read it back, so the selection is the only search
 * position kept.
 */
#include "filelistfindtarget.h"

#include "findactions.h"

#include <QItemSelectionModel>
#include <QRegularExpression>
#include <QTableView>

namespace Kelvane::Ui {

FileListFindTarget::FileListFindTarget(QTableView& table, int column)
    : QObject(&table)
    , m_table(&table)
    , m_column(column)
{ }

FileListFindTarget::~FileListFindTarget()
{
    // Done here, ahead of the base destructors, so that the target is dropped while it is still a
    // whole object.
    FindActions::forgetTarget(this);
}

FileListFindTarget* FileListFindTarget::attach(QTableView& table, int column)
{
    auto* target = new FileListFindTarget(table, column);
    FindActions::forwardOnFocus(table, *target);
    return target;
}

QString FileListFindTarget::textAt(int row) const
{
    return m_table->model()->index(row, m_column).data(Qt::DisplayRole).toString();
}

int FileListFindTarget::findPattern(int offset, bool forward, const QRegularExpression& pattern)
{
    if (!m_table || !m_table->model())
        return -1;
    const int rows = m_table->model()->rowCount();
    int found = -1;
    if (forward) {
        for (int row = std::max(offset, 0); row < rows && found < 0; ++row) {
            if (textAt(row).contains(pattern))
                found = row;
        }
    } else {
        // Offset 3 starts at row 2 and a negative one at the last row; offset 0 gives -1, so the
        // loop is skipped and nothing is found.
        for (int row = offset < 0 ? rows - 1 : std::min(offset - 1, rows - 1);
             row >= 0 && found < 0; --row) {
            if (textAt(row).contains(pattern))
                found = row;
        }
    }
    QItemSelectionModel* selection = m_table->selectionModel();
    if (found < 0) {
        if (selection)
            selection->clearSelection();
        return -1;
    }
    m_table->selectRow(found);
    m_table->scrollTo(m_table->model()->index(found, m_column));
    // A hit in row 2 returns 3, and a forward search from 3 starts at row 3, past that hit.
    return found + 1;
}

FindRange FileListFindTarget::selection() const
{
    if (!m_table || !m_table->selectionModel())
        return {-1, 0};
    const QModelIndexList rows = m_table->selectionModel()->selectedIndexes();
    if (rows.isEmpty())
        return {-1, 0};
    int first = rows.first().row();
    // The list has an index for each selected cell, in no promised order, so the topmost row must
    // be looked for.
    for (const QModelIndex& index : rows)
        first = std::min(first, index.row());
    return {first + 1, 0};
}

QString FileListFindTarget::selectionText() const
{
    const FindRange range = selection();
    return range.offset > 0 ? textAt(range.offset - 1) : QString();
}

} // namespace Kelvane::Ui
