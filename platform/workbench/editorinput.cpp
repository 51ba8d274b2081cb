/*
 * Defines the interface's virtual destructor out of line, in this library.
 */
#include "editorinput.h"

namespace Kelvane::Workbench {

EditorInput::~EditorInput() = default;

} // namespace Kelvane::Workbench
