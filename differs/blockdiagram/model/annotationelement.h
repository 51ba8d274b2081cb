#pragma once

#include "diagramelement.h"
#include "parametervalue.h"

#include <differs/blockdiagram/model/model_export.h>

namespace Kelvane::BlockDiagram {

class SystemElement;

/// A text note of a system.
class KELVANE_BLOCKDIAGRAM_MODEL_EXPORT AnnotationElement : public DiagramElement
{
public:
    explicit AnnotationElement(SystemElement& system);
    ~AnnotationElement() override;

    SystemElement& system() const { return m_system; }
    QPoint position() const { return m_positionParameter.value(); }
    /// The note's text.
    QString name() const override { return m_nameParameter.value(); }
    DiagramElement* parent() const override;

protected:
    void declareBindings(ElementBindings& bindings) override;
    void afterBind() override;

private:
    SystemElement& m_system;
    TextValue m_nameParameter;
    IntPointValue m_positionParameter;
};

} // namespace Kelvane::BlockDiagram
