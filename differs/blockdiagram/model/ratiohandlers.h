#pragma once

#include "blockhandler.h"
#include "blockpainters.h"

#include <differs/blockdiagram/model/model_export.h>

#include <core/services/failures/enums.h>

#include <QFont>
#include <QHash>
#include <QString>
#include <QStringList>

#include <memory>

namespace Kelvane::BlockDiagram {

class TextListValue;

/// The reset input of a resettable state: none, an edge, or a level (plain or held).
KELVANE_ENUM(ResetKind, NONE, RISING, FALLING, EITHER, PULSE, MARKED_PULSE)
/// Where the initial value of a resettable state comes from: an input of its own, or the
/// block's parameter.
KELVANE_ENUM(InitialValueSource, EXTERNAL, INTERNAL)

/// The texts of the constants in the model file.
KELVANE_BLOCKDIAGRAM_MODEL_EXPORT QString resetKindText(ResetKind kind);
KELVANE_BLOCKDIAGRAM_MODEL_EXPORT QString initialValueSourceText(InitialValueSource source);

/// Two polynomials in s, numerator over denominator, as the block's two-line caption.
class KELVANE_BLOCKDIAGRAM_MODEL_EXPORT PolynomialRatioBlockHandler : public PortedBlockHandler
{
public:
    PolynomialRatioBlockHandler();
    ~PolynomialRatioBlockHandler() override;

    std::optional<QStringList> inputPortLabels() override;
    std::optional<QStringList> outputPortLabels() override;
    std::optional<QStringList> inputSideConnectionNames() override;
    std::optional<QStringList> outputSideConnectionNames() override;
    BlockAppearance appearance() override;

    /// The coefficients, highest power first, each followed by s, its power in superscript
    /// digits and a plus, the last one alone: "1s²+2s+1". Signs are left as written.
    static QString polynomialText(const QStringList& coefficients);
    /// The superscript form of a decimal digit. Throws IllegalArgument naming any other
    /// character.
    static QChar superscriptOf(QChar digit);

protected:
    void declareParameters(HandlerParameters& parameters) override;

private:
    std::unique_ptr<TextListValue> m_numerator;
    std::unique_ptr<TextListValue> m_denominator;
};

/// A state with a reset input of a chosen kind, an optional initial-value input, an optional
/// second output and state port; a limited one shows a saturation curve.
class KELVANE_BLOCKDIAGRAM_MODEL_EXPORT ResettableStateBlockHandler : public PortedBlockHandler
{
public:
    ResettableStateBlockHandler();
    ~ResettableStateBlockHandler() override;

    /// The data input, then the reset input (its label is the glyph mark and the edge or
    /// level text) and the initial-value input when there are such.
    std::optional<QStringList> inputPortLabels() override;
    std::optional<QStringList> outputPortLabels() override;
    std::optional<QStringList> inputSideConnectionNames() override;
    std::optional<QStringList> outputSideConnectionNames() override;
    BlockAppearance appearance() override;

protected:
    void declareParameters(HandlerParameters& parameters) override;

private:
    struct Values;
    std::unique_ptr<Values> m_values;
};

/// The outline and a 6-pixel bar at the centre, between the two lines of the caption.
class KELVANE_BLOCKDIAGRAM_MODEL_EXPORT FractionBarPainter : public ShapePainter
{
public:
    void paint(Graphics& graphics, const QRect& bounds) const override;
    QLatin1StringView kind() const override;
};

/// The outline, the two-line caption with its bar in the left half and the saturation curve
/// in the right half. Keeps its own caption label, made with the painter in the block
/// model's font; painted on one thread at a time.
class KELVANE_BLOCKDIAGRAM_MODEL_EXPORT SaturationCaptionPainter : public ShapePainter
{
public:
    explicit SaturationCaptionPainter(const QFont& font);
    ~SaturationCaptionPainter() override;

    void paint(Graphics& graphics, const QRect& bounds) const override;
    QLatin1StringView kind() const override;
    const QFont& font() const { return m_font; }

private:
    QFont m_font;
    /// Null until a label maker is installed; asked for again when painted.
    mutable std::unique_ptr<CaptionLabel> m_label;
};

namespace Catalogue {
/// Files the handlers of polynomial-ratio and resettable-state blocks.
void fileRatioHandlers(QHash<QString, BlockHandlerFactory>& byType);
} // namespace Catalogue

} // namespace Kelvane::BlockDiagram
