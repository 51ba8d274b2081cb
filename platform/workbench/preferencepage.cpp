/*
 * Manages the life of a page's control through a QPointer, which empties itself when the widget is
 * deleted, here or by its parent. So createControl can build again after dispose, and a second
 * delete only meets null.
 */
#include "preferencepage.h"

#include <QWidget>

namespace Kelvane::Workbench {

PreferencePage::PreferencePage() = default;

PreferencePage::~PreferencePage()
{
    delete m_control.data();
}

QWidget* PreferencePage::createControl(QWidget* parent)
{
    if (!m_control)
        m_control = createContents(parent);
    return m_control.data();
}

bool PreferencePage::performOk()
{
    return true;
}

bool PreferencePage::performCancel()
{
    return true;
}

void PreferencePage::dispose()
{
    delete m_control.data();
}

} // namespace Kelvane::Workbench
