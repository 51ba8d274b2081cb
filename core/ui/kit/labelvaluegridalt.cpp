#include "labelvaluegridalt.h"

#include <core/services/failures/checks.h>

#include <QGridLayout>
#include <QLabel>

namespace Kelvane::Ui {

namespace {

constexpr int s_spacing = 5;

} // namespace

LabelValueSource::~LabelValueSource() = default;

LabelValueGridAlt::LabelValueGridAlt(QWidget* parent)
    : QWidget(parent)
    , m_grid(new QGridLayout(this))
{
    m_grid->setContentsMargins(0, 0, 0, 0);
    m_grid->setHorizontalSpacing(s_spacing);
    m_grid->setVerticalSpacing(s_spacing);
    m_grid->setColumnStretch(1, 1);
}

LabelValueGridAlt::~LabelValueGridAlt()
{
    // The controls go first: a value control may still write into its source as it goes.
    clear();
}

LabelValueSource& LabelValueGridAlt::addRow(std::unique_ptr<LabelValueSource> source)
{
    if (!source)
        throw Core::Checks::badNullArgument();
    const int row = rowCount();
    Row entry;
    entry.label = new QLabel(source->label(), this);
    entry.label->setTextFormat(Qt::PlainText);
    entry.value = source->createValueControl(this);
    if (!entry.value)
        throw Core::Checks::badNullArgument();
    entry.source = std::move(source);
    m_grid->addWidget(entry.label, row, 0, Qt::AlignLeft | Qt::AlignTop);
    m_grid->addWidget(entry.value, row, 1);
    // Rows keep their own height; spare height stays below the last row.
    m_grid->setRowStretch(row, 0);
    m_grid->setRowStretch(row + 1, 1);
    // On a grid that is shown the row shows at once, not once queued events have run, so
    // that whoever added it can bring it into view or give it the focus.
    if (isVisible()) {
        for (QWidget* control : {static_cast<QWidget*>(entry.label), entry.value}) {
            if (!control->testAttribute(Qt::WA_WState_ExplicitShowHide))
                control->show();
        }
    }
    m_rows.push_back(std::move(entry));
    return *m_rows.back().source;
}

void LabelValueGridAlt::clear()
{
    for (Row& row : m_rows) {
        delete row.value;
        delete row.label;
        row.value = nullptr;
        row.label = nullptr;
    }
    for (int row = 0; row <= rowCount(); ++row)
        m_grid->setRowStretch(row, 0);
    m_rows.clear();
}

const LabelValueGridAlt::Row& LabelValueGridAlt::rowAt(int row) const
{
    if (row < 0 || row >= rowCount())
        throw Core::Checks::badIndex(row);
    return m_rows[static_cast<size_t>(row)];
}

LabelValueSource& LabelValueGridAlt::source(int row) const
{
    return *rowAt(row).source;
}

QLabel* LabelValueGridAlt::labelAt(int row) const
{
    return rowAt(row).label;
}

QWidget* LabelValueGridAlt::valueAt(int row) const
{
    return rowAt(row).value;
}

} // namespace Kelvane::Ui
