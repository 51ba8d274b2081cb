#pragma once

#include <core/ui/ui_export.h>

class QWidget;

namespace Kelvane::Ui {

/// What one row of a RowList shows: a control that the content makes on request, and the
/// row's height. A list may have the content make its control again after the old one has
/// gone (a reordered OrderedRowList does), so createControl must work more than once.
class KELVANE_CORE_UI_EXPORT RowContent
{
public:
    virtual ~RowContent();

    /// The content's top control, made by the last createControl.
    virtual QWidget* getControl() const = 0;
    /// The row's height in pixels.
    virtual int getHeight() const = 0;
    /// Makes the content's control as a child of `parent`.
    virtual void createControl(QWidget* parent) = 0;
};

} // namespace Kelvane::Ui
