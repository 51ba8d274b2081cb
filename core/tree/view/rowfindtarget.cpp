#include "rowfindtarget.h"

#include <algorithm>

namespace Kelvane::TreeView {

RowFindTarget::~RowFindTarget() = default;

int RowFindTarget::findPattern(int offset, bool forward, const QRegularExpression& pattern)
{
    // The dialog searches backward from the position before the selected row's: the row
    // search goes from before the row that follows it.
    return find(pattern, forward, forward || offset < 0 ? offset : offset + 1);
}

Ui::FindRange RowFindTarget::selection() const
{
    return {std::max(currentIndex(), 0), 0};
}

QString RowFindTarget::selectionText() const
{
    return currentIndex() < 0 ? QString() : currentText();
}

} // namespace Kelvane::TreeView
