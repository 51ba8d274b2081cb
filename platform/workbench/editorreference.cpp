/*
 * Reaches an editor through a QPointer, which turns null when the part is destroyed, so a handle
 * may outlive its part and then gives an empty name.
 */
#include "editorreference.h"

#include "editorpart.h"

namespace Kelvane::Workbench {

EditorReference::EditorReference(EditorPart* part)
    : m_part(part)
{ }

QString EditorReference::getPartName() const
{
    return m_part ? m_part->getPartName() : QString();
}

EditorPart* EditorReference::getEditor(bool restore) const
{
    Q_UNUSED(restore)
    return m_part.data();
}

} // namespace Kelvane::Workbench
