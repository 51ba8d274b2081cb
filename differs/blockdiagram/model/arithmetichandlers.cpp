/*
 * Turns the parameters of gain, product, sum and text blocks into what is drawn: captions, glyphs,
 * outlines and port labels. Each handler names its parameters in declareParameters(), and those
 * values feed everything it shows. The gain, product and sum handlers derive their captions,
 * glyphs or labels in applyDefaults() and keep them in members, so their appearance() and label
 * queries give the block's real state only after that step. The two text handlers keep nothing
 * derived and build their caption when appearance() is called. The catalogue function at the end
 * ties each block type to the factory of its handler.
 */
#include "arithmetichandlers.h"

#include "blockelement.h"
#include "blockglyphs.h"
#include "blockpainters.h"
#include "blocktexts.h"
#include "handlersupport.h"
#include "modelformat.h"
#include "parametervalue.h"

#include <core/services/failures/checks.h>

namespace Kelvane::BlockDiagram {

// The file's spelling of a mode. The product handler passes this function to formatNames, so a new
// constant needs its case here before it can be matched to file text.
QString multiplyModeText(MultiplyMode mode)
{
    switch (mode) {
    case MultiplyMode::SIGN_LABELS:
        return ModelFormat::MATRIX_MULTIPLICATION_TEXT;
    case MultiplyMode::PI_SYMBOLS:
        return ModelFormat::ELEMENTWISE_MULTIPLICATION_TEXT;
    }
    // Reached only by a value outside the enumeration, since both constants return above.
    throw Core::Checks::unhandledValue(mode);
}

QString sumShapeText(SumShape shape)
{
    switch (shape) {
    case SumShape::ROUND:
        return ModelFormat::ROUND_SHAPE_TEXT;
    case SumShape::RECTANGULAR:
        return ModelFormat::RECTANGULAR_SHAPE_TEXT;
    }
    throw Core::Checks::unhandledValue(shape);
}

namespace {

using Internal::factory;
using Internal::formatNames;
using Internal::unlabelled;

/// A text of one character per input is refused when it asks for more inputs than a block
/// may have, before anything is made for it.
void checkCharacterCount(const QString& text)
{
    Internal::checkedCount(text.size());
}

// One unlabelled input and output on a triangle. The caption is fitted once in applyDefaults() and
// reused by each appearance() call.
class TriangleBlockHandler : public PortedBlockHandler
{
public:
    std::optional<QStringList> inputPortLabels() override { return unlabelled(1); }
    std::optional<QStringList> outputPortLabels() override { return unlabelled(1); }
    BlockAppearance appearance() override
    {
        // The option adds a half turn to the block's own angle: an angle of 90 with the option set
        // turns the triangle by 270.
        const int angle = block().angle() + (block().option() ? 180 : 0);
        return BlockAppearance(m_caption,
                               std::make_shared<GlyphOnlyPainter>(
                                   GlyphPainter::rotateAll(BlockGlyphs::triangle(), angle)),
                               PortLayout::SIDES, false);
    }

protected:
    void declareParameters(HandlerParameters& parameters) override
    {
        parameters.declare(ModelFormat::GAIN_KEY, m_text);
        parameters.declare(ModelFormat::MULTIPLICATION_KEY, m_secondText);
    }
    void applyDefaults() override
    {
        // The base class goes first, so that the caption is fitted to a block and a text that
        // already have their defaults.
        PortedBlockHandler::applyDefaults();
        m_caption = CaptionFitting::fitCaption(block(), m_text.value(),
                                               BlockTexts::TRIANGLE_CAPTION_PLACEHOLDER, &m_extent);
    }

private:
    TextValue m_text;
    TextValue m_secondText;
    QString m_caption;
    QSize m_extent;
};

// The inputs text is either a count or one sign per input. The mode then decides whether these
// signs end up as port labels, a caption or a glyph.
class MultiplyDivideBlockHandler : public PortedBlockHandler
{
public:
    MultiplyDivideBlockHandler()
        : m_mode(formatNames(multiplyModeText))
    { }
    std::optional<QStringList> inputPortLabels() override { return m_labels; }
    std::optional<QStringList> outputPortLabels() override { return unlabelled(1); }
    BlockAppearance appearance() override
    {
        // A glyph takes the place of the caption and turns port labels off; without one, the
        // labels from applyDefaults() are shown, which may be blank.
        if (m_glyph)
            return BlockAppearance(QString(), std::make_shared<OutlinedGlyphPainter>(*m_glyph),
                                   PortLayout::SIDES, false);
        return BlockAppearance(m_caption, true);
    }

protected:
    void declareParameters(HandlerParameters& parameters) override
    {
        parameters.declare(ModelFormat::MULTIPLICATION_KEY, m_mode);
        parameters.declare(ModelFormat::INPUTS_KEY, m_inputs);
    }
    void applyDefaults() override
    {
        PortedBlockHandler::applyDefaults();
        const QString text = m_inputs.value();
        bool division = false;
        QStringList labels;
        // A plain count carries no signs, so it gives that many blank labels and leaves `division`
        // false, as if every input were multiplied.
        if (Core::Checks::allCharsMatch(text)) {
            labels = unlabelled(Internal::parseCount(text));
        } else {
            checkCharacterCount(text);
            for (const QChar c : text) {
                if (c == ModelFormat::MULTIPLY_CHAR) {
                    labels.append(BlockTexts::MULTIPLICATION_SIGN);
                } else if (c == ModelFormat::DIVIDE_CHAR) {
                    labels.append(BlockTexts::DIVISION_SIGN);
                    division = true;
                } else {
                    throw Core::Checks::badChar(c);
                }
            }
        }
        // Both are cleared because the cases below set at most one of them; a value from an
        // earlier pass would otherwise still be drawn.
        m_caption = QString();
        m_glyph.reset();
        switch (m_mode.value()) {
        case MultiplyMode::SIGN_LABELS:
            // Without a division the caption says it all and the labels are blanked, only their
            // number being kept. With one, the caption stays empty and each port shows its sign:
            // multiply, divide, multiply becomes star, divide label, star.
            if (!division) {
                m_caption = BlockTexts::MULTIPLY_CAPTION;
                labels = unlabelled(labels.size());
            } else {
                for (QString& label : labels) {
                    if (label == BlockTexts::MULTIPLICATION_SIGN)
                        label = BlockTexts::STAR_SIGN;
                    else if (label == BlockTexts::DIVISION_SIGN)
                        label = BlockTexts::DIVIDE_LABEL;
                    else
                        throw Core::Checks::badText(label);
                }
            }
            break;
        case MultiplyMode::PI_SYMBOLS:
            // A single input gets a pi glyph, the reciprocal one if it divides. Several inputs
            // without a division share one multiplication sign as caption. Several with a division
            // match neither branch: they keep the sign labels made above and have no caption.
            if (labels.size() == 1)
                m_glyph = division ? BlockGlyphs::reciprocalPi() : BlockGlyphs::capitalPi();
            else if (!division) {
                m_caption = BlockTexts::MULTIPLICATION_SIGN;
                labels = unlabelled(labels.size());
            }
            break;
        }
        m_labels = labels;
    }

private:
    EnumValue<MultiplyMode> m_mode;
    TextValue m_inputs;
    QStringList m_labels;
    QString m_caption;
    std::optional<Glyph> m_glyph;
};

// The signs text is a count or a row of plus, minus and spacer characters. Labels and signs are
// counted apart, because a spacer takes a label entry but adds no input to the sum.
class SignedSumBlockHandler : public PortedBlockHandler
{
public:
    SignedSumBlockHandler()
        : m_shape(formatNames(sumShapeText))
    { }
    std::optional<QStringList> inputPortLabels() override { return m_labels; }
    std::optional<QStringList> outputPortLabels() override { return unlabelled(1); }
    BlockAppearance appearance() override
    {
        switch (m_shape.value()) {
        case SumShape::ROUND:
            // The optional glyph steers both shapes alike: when it is set the painter gets it and
            // the port labels are hidden, otherwise the plus and minus labels show.
            return BlockAppearance(QString(), std::make_shared<CircleGlyphPainter>(m_glyph),
                                   PortLayout::CIRCLE, !m_glyph);
        case SumShape::RECTANGULAR:
            return BlockAppearance(QString(), std::make_shared<RectangularSumPainter>(m_glyph),
                                   PortLayout::SIDES, !m_glyph);
        }
        throw Core::Checks::unhandledValue(m_shape.value());
    }

protected:
    void declareParameters(HandlerParameters& parameters) override
    {
        parameters.declare(ModelFormat::ICON_SHAPE_KEY, m_shape);
        parameters.declare(ModelFormat::INPUTS_KEY, m_signs);
    }
    void applyDefaults() override
    {
        PortedBlockHandler::applyDefaults();
        const QString text = m_signs.value();
        QStringList labels;
        int signs = 0;
        bool minus = false;
        // A count stands for that many plus signs: 3 gives three plus labels and no minus.
        if (Core::Checks::allCharsMatch(text)) {
            signs = Internal::parseCount(text);
            labels.reserve(signs);
            for (int i = 0; i < signs; ++i)
                labels.append(BlockTexts::PLUS_LABEL);
        } else {
            checkCharacterCount(text);
            for (const QChar c : text) {
                if (c == ModelFormat::PLUS_CHAR) {
                    labels.append(BlockTexts::PLUS_LABEL);
                    ++signs;
                } else if (c == ModelFormat::MINUS_CHAR) {
                    labels.append(BlockTexts::MINUS_LABEL);
                    ++signs;
                    minus = true;
                } else if (c == ModelFormat::SPACER_CHAR) {
                    // Stays in the label list to hold its place among the ports, but is left out
                    // of `signs`.
                    labels.append(ModelFormat::PORT_NAME_SEPARATOR);
                } else {
                    throw Core::Checks::badChar(c);
                }
            }
        }
        m_glyph.reset();
        // Tests the signs, not the labels: a spacer followed by one minus makes two labels but one
        // sign, and so still gets the negated sigma. With one sign, `minus` can only refer to that
        // sign.
        if (signs == 1)
            m_glyph = minus ? BlockGlyphs::negatedSigma() : BlockGlyphs::sigma();
        m_labels = labels;
    }

private:
    EnumValue<SumShape> m_shape;
    TextValue m_signs;
    QStringList m_labels;
    std::optional<Glyph> m_glyph;
};

// Shows its expression as caption, fitted anew on each appearance() call and not stored as the
// triangle does.
class FittedTextBlockHandler : public PortedBlockHandler
{
public:
    std::optional<QStringList> inputPortLabels() override { return unlabelled(1); }
    std::optional<QStringList> outputPortLabels() override { return unlabelled(1); }
    BlockAppearance appearance() override
    {
        return BlockAppearance(CaptionFitting::fitCaption(block(), m_text.value(),
                                                          BlockTexts::TEXT_CAPTION_PLACEHOLDER,
                                                          &m_extent),
                               false);
    }

protected:
    void declareParameters(HandlerParameters& parameters) override
    {
        parameters.declare(ModelFormat::EXPRESSION_KEY, m_text);
    }

private:
    TextValue m_text;
    QSize m_extent;
};

// Shows the function name as it stands, without fitting, and leaves the port labels to the base
// class.
class FixedNameTextBlockHandler : public PortedBlockHandler
{
public:
    BlockAppearance appearance() override { return BlockAppearance(m_text.value(), false); }

protected:
    void declareParameters(HandlerParameters& parameters) override
    {
        parameters.declare(ModelFormat::FUNCTION_NAME_KEY, m_text);
    }

private:
    TextValue m_text;
};

} // namespace

namespace Catalogue {

void fileArithmeticHandlers(QHash<QString, BlockHandlerFactory>& byType)
{
    // Inserting into a QHash replaces an entry with the same key, so these handlers win over any
    // filed earlier for the same types.
    byType.insert(ModelFormat::GAIN_TYPE, factory<TriangleBlockHandler>());
    byType.insert(ModelFormat::PRODUCT_TYPE, factory<MultiplyDivideBlockHandler>());
    byType.insert(ModelFormat::SUM_TYPE, factory<SignedSumBlockHandler>());
    byType.insert(ModelFormat::FCN_TYPE, factory<FittedTextBlockHandler>());
    byType.insert(ModelFormat::FIXED_TEXT_BLOCK_TYPE, factory<FixedNameTextBlockHandler>());
}

} // namespace Catalogue

} // namespace Kelvane::BlockDiagram
