#pragma once

#include <differs/text/text_export.h>

namespace Kelvane::Text {

/// What an aligned document asks of the viewer that shows it (the views implement it).
class KELVANE_DIFFERS_TEXT_EXPORT AlignedViewer
{
public:
    virtual ~AlignedViewer();

    /// Repaints the lines that hold [offset, offset + length) of the viewer's document.
    virtual void repaintRange(int offset, int length) = 0;
    /// Selects [offset, offset + length); `reveal` also scrolls it into view.
    virtual void selectRange(int offset, int length, bool reveal) = 0;
};

} // namespace Kelvane::Text
