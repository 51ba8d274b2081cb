#pragma once

#include "gridlayout.h"

#include <core/ui/ui_export.h>

#include <QGridLayout>

#include <set>
#include <utility>

namespace Kelvane::Ui {

/// A grid that places its controls in the order they are added, row by row, in the
/// configured number of columns, each with its GridData. Installs itself on `parent`.
class KELVANE_CORE_UI_EXPORT GridFlowLayout : public QGridLayout
{
    Q_OBJECT

public:
    GridFlowLayout(const GridLayout& settings, QWidget* parent);
    ~GridFlowLayout() override;

    /// Places the control in the next free cell; a span wider than the grid is cut to it.
    void add(QWidget* control, const GridData& data = GridData());
    GridLayout settings() const { return m_settings; }
    /// The data the control was added with; the defaults for a control not added here.
    GridData dataOf(const QWidget* control) const;

private:
    bool isFree(int row, int column, int span) const;

    GridLayout m_settings;
    std::set<std::pair<int, int>> m_occupied;
    std::vector<std::pair<const QWidget*, GridData>> m_data;
    int m_row = 0;
    int m_column = 0;
};

} // namespace Kelvane::Ui
