/*
 * Walks from a widget to its parent through one shared, stateless instance, built on first use;
 * the downward direction throws, so callers may only climb.
 */
#include "controlparentaccessor.h"

#include <core/services/failures/checks.h>

#include <QWidget>

namespace Kelvane::Ui {

ControlParentAccessor::~ControlParentAccessor() = default;

const ControlParentAccessor& ControlParentAccessor::instance()
{
    static const ControlParentAccessor s_instance;
    return s_instance;
}

QWidget* ControlParentAccessor::parent(QWidget* node) const
{
    return node ? node->parentWidget() : nullptr;
}

std::vector<QWidget*> ControlParentAccessor::children(QWidget*) const
{
    throw Core::Checks::unsupported();
}

} // namespace Kelvane::Ui
