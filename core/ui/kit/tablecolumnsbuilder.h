#pragma once

#include "columnlayoutdata.h"

#include <core/ui/ui_export.h>

#include <QString>
#include <Qt>

#include <vector>

class QTableWidget;

namespace Kelvane::Ui {

class TableColumnLayout;

/// One column of a table: its header text, its style (of which only the horizontal
/// alignment counts: left, centre or right, the first of them set in that order, left
/// when none is) and how its width is kept.
class KELVANE_CORE_UI_EXPORT Triple
{
public:
    Triple(const QString& text, Qt::Alignment style, const ColumnLayoutData& columnData);

    QString getText() const { return m_text; }
    Qt::Alignment getStyle() const { return m_style; }
    ColumnLayoutData getColumnData() const { return m_columnData; }
    /// The one horizontal alignment the style stands for.
    Qt::Alignment alignment() const;

private:
    QString m_text;
    Qt::Alignment m_style;
    ColumnLayoutData m_columnData;
};

/// Gives a table its columns the way every table of the product gets them: from a list of
/// Triples, in order, with a TableColumnLayout on the table's parent that keeps their
/// widths. UI thread only.
class KELVANE_CORE_UI_EXPORT TableColumnsBuilder
{
public:
    explicit TableColumnsBuilder(std::vector<Triple> specs);

    /// The table's column built for spec `index`; an index outside the built columns is an
    /// illegal argument.
    int getColumn(int index) const;
    /// Appends one column for each spec to the table, with its header text and alignment, and
    /// replaces the layout of the table's parent, of which the table must be the only
    /// control, by a TableColumnLayout with the specs' widths. Returns that layout. A table
    /// without a parent is an illegal argument.
    TableColumnLayout* buildTableColumns(QTableWidget& table);

    const std::vector<Triple>& specs() const { return m_specs; }

private:
    std::vector<Triple> m_specs;
    std::vector<int> m_columns;
};

} // namespace Kelvane::Ui
