/*
 * Turns the font-defaults sections of a model into ready QFont objects. The base class registers
 * four typed parameters for the binder; once the section's entries are bound, its afterBind()
 * completes them with the format's defaults and builds the font from face and size. The variant
 * for blocks adds two keys for the name placement and must call the base versions of both hooks,
 * while the other two variants differ in the section name they pass.
 */
#include "defaultselement.h"

#include "modelelement.h"
#include "modelformat.h"

namespace Kelvane::BlockDiagram {

DefaultsElement::DefaultsElement(ModelElement& model, QLatin1StringView sectionName)
    : m_model(model)
    , m_sectionName(sectionName)
{ }

DefaultsElement::~DefaultsElement() = default;

DiagramElement* DefaultsElement::parent() const
{
    // The walk in path() stops at the model, so the path of a defaults section is its bare name.
    return &m_model;
}

QFont DefaultsElement::defaultsFont(const QString& face, int statedSize)
{
    QFont font(face == ModelFormat::REPLACED_FACE ? QString(ModelFormat::REPLACEMENT_FACE) : face);
    // A size of two points or less keeps the toolkit's default size: a font cannot be 0
    // points high.
    if (statedSize - 2 > 0)
        font.setPointSize(statedSize - 2);
    // A stated size of 12 gives 10 points and 3 gives 1. Weight and slant are fixed here; the two
    // style texts have no part in the font.
    font.setBold(false);
    font.setItalic(false);
    return font;
}

void DefaultsElement::declareBindings(ElementBindings& bindings)
{
    bindings.parameters.insert(ModelFormat::FONT_NAME_KEY, &m_fontNameParameter);
    bindings.parameters.insert(ModelFormat::FONT_SIZE_KEY, &m_fontSizeParameter);
    bindings.parameters.insert(ModelFormat::DETAIL_TEXT_KEY, &m_detailTextParameter);
    bindings.parameters.insert(ModelFormat::VARIANT_TEXT_KEY, &m_variantTextParameter);
}

void DefaultsElement::afterBind()
{
    // A section holding only some of the four (the annotations' of recent releases holds
    // only the alignments) has the format's own for the rest, as a missing section has.
    const bool lines = m_sectionName == ModelFormat::TERTIARY_DEFAULTS_SECTION;
    m_fontNameParameter.setDefault(ModelFormat::REPLACED_FACE);
    m_fontSizeParameter.setDefault(lines ? ModelFormat::LINE_FONT_SIZE_DEFAULT
                                         : ModelFormat::FONT_SIZE_DEFAULT);
    m_detailTextParameter.setDefault(ModelFormat::FONT_STYLE_DEFAULT);
    m_variantTextParameter.setDefault(ModelFormat::FONT_STYLE_DEFAULT);
    // Must come after the defaults above, since it reads the completed values. If reading one
    // throws, bind() records the problem and m_font stays a default-constructed QFont.
    m_font = defaultsFont(m_fontNameParameter.value(), m_fontSizeParameter.value());
}

PrimaryDefaults::PrimaryDefaults(ModelElement& model)
    : DefaultsElement(model, ModelFormat::PRIMARY_DEFAULTS_SECTION)
{ }

PrimaryDefaults::~PrimaryDefaults() = default;

void PrimaryDefaults::declareBindings(ElementBindings& bindings)
{
    // Without the base call the four font entries of the section would not reach their parameters.
    DefaultsElement::declareBindings(bindings);
    bindings.parameters.insert(ModelFormat::PLACEMENT_KEY, &m_placementTextParameter);
    bindings.parameters.insert(ModelFormat::PLACEMENT_LOCATION_KEY, &m_locationTextParameter);
}

void PrimaryDefaults::afterBind()
{
    DefaultsElement::afterBind();
    // placementText() turns to the second key when the first is unbound, so the first gets a
    // default just when the second has no entry to offer.
    if (m_locationTextParameter.isUnbound())
        m_placementTextParameter.setDefault(ModelFormat::PLACEMENT_DEFAULT);
}

SecondaryDefaults::SecondaryDefaults(ModelElement& model)
    : DefaultsElement(model, ModelFormat::SECONDARY_DEFAULTS_SECTION)
{ }

SecondaryDefaults::~SecondaryDefaults() = default;

TertiaryDefaults::TertiaryDefaults(ModelElement& model)
    : DefaultsElement(model, ModelFormat::TERTIARY_DEFAULTS_SECTION)
{ }

TertiaryDefaults::~TertiaryDefaults() = default;

} // namespace Kelvane::BlockDiagram
