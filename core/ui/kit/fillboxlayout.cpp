/*
 * Maps the fill settings onto a QBoxLayout; equal shares come from the same stretch factor of 1 on
 * each control that add puts in.
 */
#include "fillboxlayout.h"

#include <QWidget>

namespace Kelvane::Ui {

namespace {

QBoxLayout::Direction directionOf(LayoutKind kind)
{
    return kind == LayoutKind::VERTICAL ? QBoxLayout::TopToBottom : QBoxLayout::LeftToRight;
}

} // namespace

FillBoxLayout::FillBoxLayout(const FillLayout& settings, QWidget* parent)
    : QBoxLayout(directionOf(settings.type), parent)
    , m_settings(settings)
{
    setContentsMargins(settings.marginWidth, settings.marginHeight, settings.marginWidth,
                       settings.marginHeight);
    setSpacing(settings.spacing);
}

FillBoxLayout::~FillBoxLayout() = default;

void FillBoxLayout::add(QWidget* control)
{
    addWidget(control, 1);
}

void FillBoxLayout::adoptChildren()
{
    QWidget* owner = parentWidget();
    if (!owner)
        return;
    for (QObject* child : owner->children()) {
        auto* control = qobject_cast<QWidget*>(child);
        // Child windows such as dialogs are left out, and a control already in this layout is
        // skipped, so a repeated call adds only the new ones.
        if (control && !control->isWindow() && indexOf(control) < 0)
            add(control);
    }
}

} // namespace Kelvane::Ui
