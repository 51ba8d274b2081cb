#pragma once

#include <core/ui/ui_export.h>

#include <QString>
#include <QWidget>

#include <memory>
#include <vector>

class QGridLayout;
class QLabel;

namespace Kelvane::Ui {

/// One row of a LabelValueGridAlt: the text of its label and the maker of its value control.
class KELVANE_CORE_UI_EXPORT LabelValueSource
{
public:
    virtual ~LabelValueSource();

    /// The text of the row's label; empty for a row without one.
    virtual QString label() const = 0;
    /// Makes the row's value control in `parent`, which owns it.
    virtual QWidget* createValueControl(QWidget* parent) = 0;
};

/// A two-column grid of labels and value controls, one row per LabelValueSource, in the
/// order they were added. The grid owns its sources; the value controls are deleted before
/// the sources they came from, so a control may refer to its source until it goes. Labels
/// sit at the top of their row, value controls fill the rest of the width. UI thread only.
class KELVANE_CORE_UI_EXPORT LabelValueGridAlt : public QWidget
{
    Q_OBJECT

public:
    explicit LabelValueGridAlt(QWidget* parent = nullptr);
    ~LabelValueGridAlt() override;

    /// Appends a row for the source and makes its label and value control.
    LabelValueSource& addRow(std::unique_ptr<LabelValueSource> source);
    /// Removes every row: first the controls, then the sources.
    void clear();

    int rowCount() const { return static_cast<int>(m_rows.size()); }
    /// The source, label and value control of a row; a row outside the grid is a bad index.
    LabelValueSource& source(int row) const;
    QLabel* labelAt(int row) const;
    QWidget* valueAt(int row) const;

private:
    struct Row
    {
        std::unique_ptr<LabelValueSource> source;
        QLabel* label = nullptr;
        QWidget* value = nullptr;
    };

    const Row& rowAt(int row) const;

    QGridLayout* m_grid;
    std::vector<Row> m_rows;
};

} // namespace Kelvane::Ui
