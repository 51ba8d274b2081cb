/*
 * Holds an editor's input and ties the save-on-close question to the dirty state; the destructor
 * is defined here because unique_ptr needs the complete EditorInput.
 */
#include "editorpart.h"

#include "editorinput.h"

namespace Kelvane::Workbench {

EditorPart::EditorPart() = default;

EditorPart::~EditorPart() = default;

bool EditorPart::isSaveOnCloseNeeded() const
{
    return isDirty();
}

void EditorPart::setInput(std::unique_ptr<EditorInput> input)
{
    // Destroys any earlier input, so pointers to it from getEditorInput end here.
    m_input = std::move(input);
}

} // namespace Kelvane::Workbench
