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
    /// The note's text, as the file holds it (compared as it is).
    QString name() const override { return m_nameParameter.value(); }
    /// The text to show: the name, or for a note written as markup the plain text of it.
    QString displayText() const;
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
