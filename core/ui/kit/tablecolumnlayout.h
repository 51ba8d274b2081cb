#pragma once

#include "columnlayoutdata.h"

#include <core/ui/ui_export.h>

#include <QLayout>

#include <map>

class QTableView;

namespace Kelvane::Ui {

/// The layout of a table's parent that fills the parent with the table and keeps the
/// table's column widths: fixed columns at their pixel widths, the width left over shared
/// among the weighted columns by weight (pixels left over by the division go to them one
/// by one, in column order). The widths are set each time the parent is laid out; the
/// user may change them in between. Installs itself on `parent`. UI thread only.
class KELVANE_CORE_UI_EXPORT TableColumnLayout : public QLayout
{
    Q_OBJECT

public:
    explicit TableColumnLayout(QWidget* parent);
    ~TableColumnLayout() override;

    /// How the column is sized; columns without data keep their width.
    void setColumnData(int column, const ColumnLayoutData& data);
    /// The data of the column; none (a pixel width of 0) when it has none.
    ColumnLayoutData columnData(int column) const;
    bool hasColumnData(int column) const { return m_columns.count(column) != 0; }

    /// Holds the table; the layout holds one control only, and a further one replaces it.
    void addItem(QLayoutItem* item) override;
    int count() const override;
    QLayoutItem* itemAt(int index) const override;
    QLayoutItem* takeAt(int index) override;
    QSize sizeHint() const override;
    QSize minimumSize() const override;
    void setGeometry(const QRect& rect) override;

    /// The column widths for the width of the table's viewport, by column.
    std::map<int, int> columnWidths(int width) const;

private:
    QTableView* table() const;

    QLayoutItem* m_item = nullptr;
    std::map<int, ColumnLayoutData> m_columns;
};

} // namespace Kelvane::Ui
