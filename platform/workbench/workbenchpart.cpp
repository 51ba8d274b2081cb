/*
 * Holds a part's title data and announces changes through one signal; name, image and tool tip
 * share PropTitle, so a listener can't tell which changed.
 */
#include "workbenchpart.h"

namespace Kelvane::Workbench {

WorkbenchPart::WorkbenchPart() = default;

WorkbenchPart::~WorkbenchPart() = default;

QObject* WorkbenchPart::getAdapter(const QMetaObject&) const
{
    return nullptr;
}

void WorkbenchPart::dispose() { }

void WorkbenchPart::setPartName(const QString& name)
{
    if (name == m_partName)
        return;
    m_partName = name;
    firePropertyChange(PropTitle);
}

void WorkbenchPart::setTitleImage(const QIcon& image)
{
    m_titleImage = image;
    // QIcon has no equality operator; unlike the text setters, this announces even an unchanged
    // value.
    firePropertyChange(PropTitle);
}

void WorkbenchPart::setTitleToolTip(const QString& toolTip)
{
    if (toolTip == m_titleToolTip)
        return;
    m_titleToolTip = toolTip;
    firePropertyChange(PropTitle);
}

void WorkbenchPart::firePropertyChange(int propertyId)
{
    Q_EMIT propertyChanged(propertyId);
}

} // namespace Kelvane::Workbench
