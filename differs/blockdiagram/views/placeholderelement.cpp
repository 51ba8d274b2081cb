/*
 * Derives an element's name from its stored path on request, and leaves both binding hooks empty.
 */
#include "placeholderelement.h"

#include <differs/blockdiagram/model/modelformat.h>

namespace Kelvane::BlockDiagram {

PlaceholderElement::PlaceholderElement(QString path)
    : m_path(std::move(path))
{ }

PlaceholderElement::~PlaceholderElement() = default;

QString PlaceholderElement::name() const
{
    // The last separator decides: a path without one is returned whole, and a path ending in one
    // gives an empty name.
    const qsizetype at = m_path.lastIndexOf(ModelFormat::PATH_SEPARATOR_PATTERN);
    return at < 0 ? m_path : m_path.mid(at + ModelFormat::PATH_SEPARATOR_PATTERN.size());
}

void PlaceholderElement::declareBindings(ElementBindings& /*bindings*/) { }

void PlaceholderElement::afterBind() { }

} // namespace Kelvane::BlockDiagram
