#pragma once

#include "labelleditembase.h"

#include <core/ui/ui_export.h>

#include <QObject>
#include <QPointer>

class QTableView;

namespace Kelvane::Ui {

/// Searching the texts of one column of a table (the paths of a file list). Offsets are row
/// numbers plus 1: the selection is (selected row + 1, 0), or (-1, 0) without one. A child of
/// its table; UI thread only.
class KELVANE_CORE_UI_EXPORT FileListFindTarget : public QObject, public LabelledItemBase
{
    Q_OBJECT
public:
    FileListFindTarget(QTableView& table, int column);
    ~FileListFindTarget() override;

    /// Makes the table's find target and retargets the shared find action to it whenever
    /// the table gains the focus.
    static FileListFindTarget* attach(QTableView& table, int column);

    /// Forward: from the row `offset` (before the first: the first) to the last; backward:
    /// from the row before `offset` (or the last) to the first. Selects the first row whose
    /// text has a match and returns its number plus 1; otherwise clears the selection.
    int findPattern(int offset, bool forward, const QRegularExpression& pattern) override;
    FindRange selection() const override;
    QString selectionText() const override;

private:
    QString textAt(int row) const;

    QPointer<QTableView> m_table;
    int m_column;
};

} // namespace Kelvane::Ui
