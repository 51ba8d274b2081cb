#pragma once

#include "diagramelement.h"
#include "parametervalue.h"

#include <differs/blockdiagram/model/model_export.h>

#include <QFont>

namespace Kelvane::BlockDiagram {

class ModelElement;

/// One font-defaults section of the model: the font of the texts of one kind of element.
class KELVANE_BLOCKDIAGRAM_MODEL_EXPORT DefaultsElement : public DiagramElement
{
public:
    ~DefaultsElement() override;

    /// The font of the section's face, two points smaller than its stated size.
    const QFont& font() const { return m_font; }
    ModelElement& model() const { return m_model; }
    /// The section's own name.
    QString name() const override { return m_sectionName; }
    DiagramElement* parent() const override;

    /// The font the defaults give for a face and a stated size: REPLACED_FACE is drawn as
    /// REPLACEMENT_FACE, and the size is two points smaller. Made on the calling thread, so
    /// that binding never waits for the user-interface thread.
    static QFont defaultsFont(const QString& face, int statedSize);

protected:
    DefaultsElement(ModelElement& model, QLatin1StringView sectionName);
    void declareBindings(ElementBindings& bindings) override;
    void afterBind() override;

private:
    ModelElement& m_model;
    QString m_sectionName;
    TextValue m_fontNameParameter;
    IntegerValue m_fontSizeParameter;
    TextValue m_detailTextParameter;
    TextValue m_variantTextParameter;
    QFont m_font;
};

/// The defaults of blocks, which also give the name placement.
class KELVANE_BLOCKDIAGRAM_MODEL_EXPORT PrimaryDefaults : public DefaultsElement
{
public:
    explicit PrimaryDefaults(ModelElement& model);
    ~PrimaryDefaults() override;

    /// The name placement, under either of the keys that releases have written it under.
    QString placementText() const
    {
        return m_placementTextParameter.isUnbound() ? m_locationTextParameter.value()
                                                    : m_placementTextParameter.value();
    }

protected:
    void declareBindings(ElementBindings& bindings) override;
    void afterBind() override;

private:
    TextValue m_placementTextParameter;
    TextValue m_locationTextParameter;
};

/// The defaults of annotations.
class KELVANE_BLOCKDIAGRAM_MODEL_EXPORT SecondaryDefaults : public DefaultsElement
{
public:
    explicit SecondaryDefaults(ModelElement& model);
    ~SecondaryDefaults() override;
};

/// The defaults of lines.
class KELVANE_BLOCKDIAGRAM_MODEL_EXPORT TertiaryDefaults : public DefaultsElement
{
public:
    explicit TertiaryDefaults(ModelElement& model);
    ~TertiaryDefaults() override;
};

} // namespace Kelvane::BlockDiagram
