#pragma once

#include "blockappearance.h"
#include "diagramelement.h"
#include "parametervalue.h"
#include "port.h"

#include <differs/blockdiagram/model/model_export.h>

#include <core/services/failures/enums.h>

#include <QRect>

#include <memory>
#include <optional>
#include <vector>

namespace Kelvane::BlockDiagram {

class ChartBlockLink;
class SystemElement;

/// Which side of a block its name label takes: the usual one or the opposite one.
KELVANE_ENUM(LabelPlacement, NORMAL, OPPOSITE)

/// The format's word for a placement.
KELVANE_BLOCKDIAGRAM_MODEL_EXPORT QString labelPlacementText(LabelPlacement placement);

/// The side of a block that its name label takes, as recent files state it: the side of the
/// drawing, whatever the block's turn.
KELVANE_ENUM(NameSide, BOTTOM, LEFT, TOP, RIGHT)

/// The format's word for a side.
KELVANE_BLOCKDIAGRAM_MODEL_EXPORT QString nameSideText(NameSide side);

/// A block of a system: its parameters, its nested system, its ports and, once the whole
/// document is bound, its appearance.
class KELVANE_BLOCKDIAGRAM_MODEL_EXPORT BlockElement : public DiagramElement
{
public:
    explicit BlockElement(SystemElement& system);
    ~BlockElement() override;

    /// Asks the block catalogue how the block looks and which ports it has. A failure is a
    /// problem of the block, which then looks plain.
    void resolveAppearance();
    bool isPlacementOpposite() const;
    /// Where the name label goes, as the angle that places it: 0 below the block, 90 on its
    /// left, 180 above, 270 on its right. A side the block states gives its angle; else the
    /// block's turn, half a turn more when the placement is opposite.
    int nameAngle() const;
    /// The numbered input ports in number order, then the named ones.
    const std::vector<Port*>& inputPorts();
    const std::vector<Port*>& outputPorts();
    bool option() const { return m_optionParameter.value(); }
    int angle() const { return m_angleParameter.value(); }
    QString blockType() const { return m_typeParameter.value(); }
    /// The link of a chart that names this block; null when none does.
    ChartBlockLink* chartLink() const { return m_chartLink; }
    SystemElement& nestedSystem() const { return *m_nestedSystem; }
    Port* inputPort(int number) { return m_inputs.port(number); }
    std::vector<Port*> numberedInputs() const { return m_inputs.ports(); }
    std::vector<Port*> inputSlots() const { return m_inputs.slots(); }
    /// The name on one line.
    QString displayName() const { return m_nameParameter.cleanedText(); }
    Port* inputSidePort(const QString& name) { return m_inputSide.portNamed(name); }
    const std::vector<Port*>& inputSidePorts() const { return m_inputSide.ports(); }
    Port* outputSidePort(const QString& name) { return m_outputSide.portNamed(name); }
    const std::vector<Port*>& outputSidePorts() const { return m_outputSide.ports(); }
    Port* outputPort(int number) { return m_outputs.port(number); }
    std::vector<Port*> numberedOutputs() const { return m_outputs.ports(); }
    std::vector<Port*> outputSlots() const { return m_outputs.slots(); }
    SystemElement& system() const { return m_system; }
    QRect position() const { return m_positionParameter.value(); }
    bool nameShown() const { return m_nameShownParameter.value(); }
    /// Whether the diagram draws the name: it is shown, and it is not an automatic one (the
    /// block type's name, perhaps numbered) that the model hides and the block does not show.
    bool nameDrawn() const;
    /// Set by resolveAppearance; none before.
    const std::optional<BlockAppearance>& appearance() const { return m_appearance; }
    /// The optional text below the block; null when the block has none.
    QString extraText() const;
    /// Set when the document's charts are linked to their blocks.
    void setChartLink(ChartBlockLink* link) { m_chartLink = link; }
    /// Whether the block's name parameter is bound (a block without one is a problem).
    bool nameIsBound() const { return !m_nameParameter.isUnbound(); }

    QString name() const override { return m_nameParameter.value(); }
    DiagramElement* parent() const override;

protected:
    void declareBindings(ElementBindings& bindings) override;
    void prepareArchiveForm() override;
    void afterBind() override;

private:
    void usePlainAppearance();

    SystemElement& m_system;
    TextValue m_nameParameter;
    // Unquoted: the text form quotes types such as "S-Function", which the catalogue files
    // without quotes.
    TextValue m_typeParameter;
    BoundsValue m_positionParameter;
    IntegerValue m_angleParameter;
    BooleanValue m_nameShownParameter;
    BooleanValue m_automaticNameHiddenParameter;
    EnumValue<LabelPlacement> m_placementParameter;
    EnumValue<NameSide> m_nameSideParameter;
    BooleanValue m_optionParameter;
    TextValue m_extraTextParameter;
    TextValue m_keyParameter;
    std::unique_ptr<SystemElement> m_nestedSystem;
    PortGroup m_inputs;
    PortGroup m_outputs;
    PortLabeler m_inputSide;
    PortLabeler m_outputSide;
    std::vector<Port*> m_inputPortCache;
    std::vector<Port*> m_outputPortCache;
    std::optional<BlockAppearance> m_appearance;
    ChartBlockLink* m_chartLink = nullptr;
};

} // namespace Kelvane::BlockDiagram
