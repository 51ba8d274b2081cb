/*
 * Turns the file parameters of two kinds of block into port labels and a drawn look. Each handler
 * owns its parameter value objects and hands them over in declareParameters; the label and
 * appearance methods read those same objects later, so the values have to be filled first. The
 * ratio block builds its caption from two coefficient lists, while the state block picks its ports
 * and painter from the reset, source and limit settings. The painters add a fraction bar to the
 * base outline, and the last function enters both handlers in the caller's table.
 */
#include "ratiohandlers.h"

#include "blockelement.h"
#include "blockglyphs.h"
#include "blocktexts.h"
#include "defaultselement.h"
#include "handlersupport.h"
#include "modelelement.h"
#include "modelformat.h"
#include "parametervalue.h"
#include "systemelement.h"

#include <core/services/failures/checks.h>

namespace Kelvane::BlockDiagram {

// Wrapped by formatNames, this function tells the state block's EnumValue how the constants are
// written, so no two constants may share a text. A value outside the enum reaches the throw
// instead of yielding an empty text.
QString resetKindText(ResetKind kind)
{
    switch (kind) {
    case ResetKind::NONE:
        return ModelFormat::DISPLAY_NONE_TEXT;
    case ResetKind::RISING:
        return ModelFormat::RISING_EDGE_TEXT;
    case ResetKind::FALLING:
        return ModelFormat::FALLING_EDGE_TEXT;
    case ResetKind::EITHER:
        return ModelFormat::EITHER_EDGE_TEXT;
    case ResetKind::PULSE:
        return ModelFormat::LEVEL_RESET_TEXT;
    case ResetKind::MARKED_PULSE:
        return ModelFormat::LEVEL_HOLD_RESET_TEXT;
    }
    throw Core::Checks::unhandledValue(kind);
}

QString initialValueSourceText(InitialValueSource source)
{
    switch (source) {
    case InitialValueSource::EXTERNAL:
        return ModelFormat::EXTERNAL_SOURCE_TEXT;
    case InitialValueSource::INTERNAL:
        return ModelFormat::INTERNAL_SOURCE_TEXT;
    }
    throw Core::Checks::unhandledValue(source);
}

namespace {

using Internal::formatNames;
using Internal::unlabelled;

/// The label of a reset input: the glyph mark and the text the glyph is looked up by.
QString resetLabel(ResetKind kind)
{
    // A pointer still null after the switch marks a value outside the enum. That keeps the case
    // apart from NONE, whose empty label is returned at once.
    const QString* text = nullptr;
    switch (kind) {
    case ResetKind::NONE:
        return {};
    case ResetKind::RISING:
        text = &BlockTexts::RISING_TEXT;
        break;
    case ResetKind::FALLING:
        text = &BlockTexts::FALLING_TEXT;
        break;
    case ResetKind::EITHER:
        text = &BlockTexts::EITHER_TEXT;
        break;
    case ResetKind::PULSE:
        text = &BlockTexts::PULSE_TEXT;
        break;
    case ResetKind::MARKED_PULSE:
        text = &BlockTexts::MARKED_PULSE_TEXT;
        break;
    }
    if (!text)
        throw Core::Checks::unhandledValue(kind);
    return BlockTexts::GLYPH_LABEL_MARK + *text;
}

} // namespace

// --- PolynomialRatioBlockHandler ---------------------------------------------------------------

PolynomialRatioBlockHandler::PolynomialRatioBlockHandler()
    : m_numerator(std::make_unique<TextListValue>())
    , m_denominator(std::make_unique<TextListValue>())
{ }

// Defaulted here because the header merely declares TextListValue, and unique_ptr needs the
// complete type to delete it.
PolynomialRatioBlockHandler::~PolynomialRatioBlockHandler() = default;

void PolynomialRatioBlockHandler::declareParameters(HandlerParameters& parameters)
{
    parameters.declare(ModelFormat::NUMERATOR_KEY, *m_numerator);
    parameters.declare(ModelFormat::DENOMINATOR_KEY, *m_denominator);
}

std::optional<QStringList> PolynomialRatioBlockHandler::inputPortLabels()
{
    return unlabelled(1);
}

std::optional<QStringList> PolynomialRatioBlockHandler::outputPortLabels()
{
    return unlabelled(1);
}

std::optional<QStringList> PolynomialRatioBlockHandler::inputSideConnectionNames()
{
    return std::nullopt;
}

std::optional<QStringList> PolynomialRatioBlockHandler::outputSideConnectionNames()
{
    return std::nullopt;
}

BlockAppearance PolynomialRatioBlockHandler::appearance()
{
    return BlockAppearance(polynomialText(m_numerator->value()) + QLatin1Char('\n')
                               + polynomialText(m_denominator->value()),
                           false);
}

// Derives each power from the position in the list, n - 1 - i: for the coefficients 4, 0, 7 the
// powers are 2, 1 and 0. A zero coefficient keeps its term, and an empty list gives an empty text.
QString PolynomialRatioBlockHandler::polynomialText(const QStringList& coefficients)
{
    QString text;
    const qsizetype n = coefficients.size();
    for (qsizetype i = 0; i < n; ++i) {
        text += coefficients[i];
        const qsizetype power = n - 1 - i;
        // Power 0 belongs to the last coefficient, so skipping the rest leaves it without an s and
        // without a trailing plus.
        if (power == 0)
            continue;
        text += QLatin1Char('s');
        if (power == 1) {
            text += BlockTexts::UNIT_POWER_TEXT;
        } else {
            // Powers from 10 up take one superscript per digit: a list of 13 coefficients starts
            // with power 12, written as superscript 1, then superscript 2.
            for (const QChar digit : QString::number(power))
                text += superscriptOf(digit);
        }
        text += QLatin1Char('+');
    }
    return text;
}

QChar PolynomialRatioBlockHandler::superscriptOf(QChar digit)
{
    // Indexed by the digit's value, so the order from 0 to 9 matters. Unicode keeps superscript 1,
    // 2 and 3 away from the run at U+2070, so adding the digit to one base code point would not
    // work.
    static constexpr char16_t superscripts[]
        = {u'\u2070', u'\u00B9', u'\u00B2', u'\u00B3', u'\u2074',
           u'\u2075', u'\u2076', u'\u2077', u'\u2078', u'\u2079'};
    // Has to come before the subtraction, which would otherwise index outside the table.
    if (digit < u'0' || digit > u'9')
        throw Core::Checks::badText(QString(digit));
    return QChar(superscripts[digit.unicode() - u'0']);
}

// --- ResettableStateBlockHandler ---------------------------------------------------------------

struct ResettableStateBlockHandler::Values
{
    EnumValue<ResetKind> resetKind {formatNames(resetKindText)};
    EnumValue<InitialValueSource> initialValueSource {formatNames(initialValueSourceText)};
    BooleanValue limited;
    BooleanValue secondOutput;
    BooleanValue statePort;
};

ResettableStateBlockHandler::ResettableStateBlockHandler()
    : m_values(std::make_unique<Values>())
{ }

// Values is complete in this source file but not in the header, so the destructor has to be
// defined here.
ResettableStateBlockHandler::~ResettableStateBlockHandler() = default;

void ResettableStateBlockHandler::declareParameters(HandlerParameters& parameters)
{
    parameters.declare(ModelFormat::EXTERNAL_RESET_KEY, m_values->resetKind);
    parameters.declare(ModelFormat::INITIAL_CONDITION_SOURCE_KEY, m_values->initialValueSource);
    parameters.declare(ModelFormat::LIMIT_OUTPUT_KEY, m_values->limited);
    parameters.declare(ModelFormat::SHOW_SATURATION_PORT_KEY, m_values->secondOutput);
    parameters.declare(ModelFormat::SHOW_STATE_PORT_KEY, m_values->statePort);
}

std::optional<QStringList> ResettableStateBlockHandler::inputPortLabels()
{
    QStringList labels {BlockTexts::STATE_INPUT_LABEL};
    const ResetKind kind = m_values->resetKind.value();
    // For NONE resetLabel gives an empty text, and appending it would add a label for an input
    // that is not there. A rising reset with an external initial value makes three labels; NONE
    // with INTERNAL leaves the first alone.
    if (kind != ResetKind::NONE)
        labels.append(resetLabel(kind));
    if (m_values->initialValueSource.value() == InitialValueSource::EXTERNAL)
        labels.append(BlockTexts::INITIAL_VALUE_LABEL);
    return labels;
}

std::optional<QStringList> ResettableStateBlockHandler::outputPortLabels()
{
    return unlabelled(m_values->secondOutput.value() ? 2 : 1);
}

std::optional<QStringList> ResettableStateBlockHandler::inputSideConnectionNames()
{
    return std::nullopt;
}

std::optional<QStringList> ResettableStateBlockHandler::outputSideConnectionNames()
{
    if (m_values->statePort.value())
        return QStringList {BlockTexts::STATE_PORT_NAME};
    return std::nullopt;
}

BlockAppearance ResettableStateBlockHandler::appearance()
{
    // Without a limit the caption is passed on and the painter adds its bar. With a limit the
    // caption is left empty, because SaturationCaptionPainter draws the same text itself in the
    // left half.
    if (!m_values->limited.value())
        return BlockAppearance(BlockTexts::SATURATION_CAPTION,
                               std::make_shared<FractionBarPainter>(), PortLayout::SIDES, true);
    return BlockAppearance(QString(),
                           std::make_shared<SaturationCaptionPainter>(
                               block().system().model().primaryDefaults().font()),
                           PortLayout::SIDES, true);
}

// --- Painters ----------------------------------------------------------------------------------

void FractionBarPainter::paint(Graphics& graphics, const QRect& bounds) const
{
    ShapePainter::paint(graphics, bounds);
    // Integer halves: bounds at x 10 with width 41 give cx 30 and a bar from 27 to 33.
    const int cx = bounds.x() + bounds.width() / 2;
    const int cy = bounds.y() + bounds.height() / 2;
    graphics.drawLine(cx - 3, cy, cx + 3, cy);
}

QLatin1StringView FractionBarPainter::kind() const
{
    return QLatin1StringView("FractionBarPainter");
}

SaturationCaptionPainter::SaturationCaptionPainter(const QFont& font)
    : m_font(font)
    , m_label(CaptionLabel::make(BlockTexts::SATURATION_CAPTION, font))
{ }

SaturationCaptionPainter::~SaturationCaptionPainter() = default;

void SaturationCaptionPainter::paint(Graphics& graphics, const QRect& bounds) const
{
    ShapePainter::paint(graphics, bounds);
    const int x = bounds.x();
    const int y = bounds.y();
    const int w = bounds.width();
    const int h = bounds.height();
    // A quarter of the width is the middle of the left half: at x 0 and width 80 the bar runs from
    // 17 to 23, centred in the label's 40-pixel box.
    graphics.drawLine(x + w / 4 - 3, y + h / 2, x + w / 4 + 3, y + h / 2);
    // The label may still be null after this call, hence the second test; the bar and the curve
    // are then drawn without the text.
    if (!m_label)
        m_label = CaptionLabel::make(BlockTexts::SATURATION_CAPTION, m_font);
    if (m_label) {
        // Set on each call, since one painter can be given different bounds from paint to paint.
        m_label->setBounds(QRect(x, y, w / 2, h));
        m_label->paint(graphics);
    }
    GlyphPainter::drawGlyph(graphics, bounds, BlockGlyphs::saturation());
}

QLatin1StringView SaturationCaptionPainter::kind() const
{
    return QLatin1StringView("SaturationCaptionPainter");
}

// --- Filing ------------------------------------------------------------------------------------

namespace Catalogue {

// QHash::insert replaces an entry under the same key, so the handler filed last for a type wins.
void fileRatioHandlers(QHash<QString, BlockHandlerFactory>& byType)
{
    byType.insert(ModelFormat::TRANSFER_FUNCTION_TYPE,
                  Internal::factory<PolynomialRatioBlockHandler>());
    byType.insert(ModelFormat::INTEGRATOR_TYPE, Internal::factory<ResettableStateBlockHandler>());
}

} // namespace Catalogue

} // namespace Kelvane::BlockDiagram
