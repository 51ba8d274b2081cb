/*
 * Adds a table's columns from a list of specs and puts a layout on the table's parent to keep
 * their widths. The build records which table column each spec got, and getColumn looks spec
 * indexes up in that record, so every index is refused until a build has run.
 */
#include "tablecolumnsbuilder.h"

#include "tablecolumnlayout.h"

#include <core/services/failures/checks.h>

#include <QHeaderView>
#include <QTableWidget>

namespace Kelvane::Ui {

Triple::Triple(const QString& text, Qt::Alignment style, const ColumnLayoutData& columnData)
    : m_text(text)
    , m_style(style)
    , m_columnData(columnData)
{ }

Qt::Alignment Triple::alignment() const
{
    // Right and centre set together give centre; a style with only vertical flags falls through to
    // left.
    for (const Qt::AlignmentFlag flag : {Qt::AlignLeft, Qt::AlignHCenter, Qt::AlignRight}) {
        if (m_style.testFlag(flag))
            return flag;
    }
    return Qt::AlignLeft;
}

TableColumnsBuilder::TableColumnsBuilder(std::vector<Triple> specs)
    : m_specs(std::move(specs))
{ }

int TableColumnsBuilder::getColumn(int index) const
{
    if (index < 0 || index >= static_cast<int>(m_columns.size()))
        throw Core::Checks::badIndex(index);
    return m_columns[static_cast<std::size_t>(index)];
}

TableColumnLayout* TableColumnsBuilder::buildTableColumns(QTableWidget& table)
{
    QWidget* parent = table.parentWidget();
    if (!parent)
        throw Core::Checks::badNullArgument();

    m_columns.clear();
    m_columns.reserve(m_specs.size());
    for (const Triple& spec : m_specs) {
        // Columns already there shift the result: with two present, the first spec gets column 2,
        // and getColumn(0) returns 2.
        const int column = table.columnCount();
        table.setColumnCount(column + 1);
        auto* header = new QTableWidgetItem(spec.getText());
        header->setTextAlignment(spec.alignment() | Qt::AlignVCenter);
        table.setHorizontalHeaderItem(column, header);
        table.horizontalHeader()->setSectionResizeMode(column, QHeaderView::Interactive);
        m_columns.push_back(column);
    }

    // A widget holds one layout at a time, so the old one must go first; deleting it leaves the
    // table itself alive.
    delete parent->layout();
    auto* layout = new TableColumnLayout(parent);
    for (std::size_t i = 0; i < m_specs.size(); ++i)
        layout->setColumnData(m_columns[i], m_specs[i].getColumnData());
    layout->addWidget(&table);
    return layout;
}

} // namespace Kelvane::Ui
