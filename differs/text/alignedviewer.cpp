/*
 * Gives the viewer interface's virtual destructor its one out-of-line definition.
 */
#include "alignedviewer.h"

namespace Kelvane::Text {

AlignedViewer::~AlignedViewer() = default;

} // namespace Kelvane::Text
