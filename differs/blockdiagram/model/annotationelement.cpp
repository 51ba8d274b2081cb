#include "annotationelement.h"

#include "modelformat.h"
#include "systemelement.h"

namespace Kelvane::BlockDiagram {

AnnotationElement::AnnotationElement(SystemElement& system)
    : m_system(system)
{ }

AnnotationElement::~AnnotationElement() = default;

DiagramElement* AnnotationElement::parent() const
{
    return &m_system;
}

void AnnotationElement::declareBindings(ElementBindings& bindings)
{
    bindings.parameters.insert(ModelFormat::NAME_KEY, &m_nameParameter);
    bindings.parameters.insert(ModelFormat::POSITION_KEY, &m_positionParameter);
}

void AnnotationElement::afterBind()
{
    m_nameParameter.setDefault(ModelFormat::UNNAMED_DEFAULT);
    m_positionParameter.requireBound(ModelFormat::POSITION_KEY);
}

} // namespace Kelvane::BlockDiagram
