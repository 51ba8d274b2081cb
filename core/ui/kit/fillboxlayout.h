#pragma once

#include "filllayout.h"

#include <core/ui/ui_export.h>

#include <QBoxLayout>

namespace Kelvane::Ui {

/// A row or column in which every control gets an equal share of the free space.
/// Installs itself on `parent`.
class KELVANE_CORE_UI_EXPORT FillBoxLayout : public QBoxLayout
{
    Q_OBJECT

public:
    FillBoxLayout(const FillLayout& settings, QWidget* parent);
    ~FillBoxLayout() override;

    /// Appends the control.
    void add(QWidget* control);
    /// Appends, in creation order, every child control of the parent that no layout holds
    /// yet: for code that fills a window before it knows the window's layout.
    void adoptChildren();
    FillLayout settings() const { return m_settings; }

private:
    FillLayout m_settings;
};

} // namespace Kelvane::Ui
