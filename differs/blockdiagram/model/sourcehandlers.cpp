/*
 * Gives signal-producing blocks their port labels and appearance, and turns the related enum
 * constants into the words of the model file. Filed factories make a handler for a block; it
 * answers with one unlabelled output and with an icon, a caption or a painter of its own. Handlers
 * with parameters tie members to format keys in declareParameters(), and their other methods read
 * those members, so the parameters must be bound first. The pulse and sine handlers also derive
 * their inputs from a time-source parameter, using the text functions at the top to recognise its
 * words.
 */
#include "sourcehandlers.h"

#include "blockelement.h"
#include "blockglyphs.h"
#include "blockpainters.h"
#include "blocktexts.h"
#include "handlersupport.h"
#include "modelformat.h"
#include "parametervalue.h"

#include <core/services/failures/checks.h>

namespace Kelvane::BlockDiagram {

QString inputModeText(InputMode mode)
{
    switch (mode) {
    case InputMode::WITH_INPUT:
        return ModelFormat::EXTERNAL_TIME_TEXT;
    case InputMode::NO_INPUT:
        return ModelFormat::SIMULATION_TIME_TEXT;
    }
    // Reached just for a value outside the enum's constants. The switch has no default, so a
    // compiler that warns about unhandled constants can point to a newly added one.
    throw Core::Checks::unhandledValue(mode);
}

QString sineInputModeText(SineInputMode mode)
{
    switch (mode) {
    case SineInputMode::WITH_INPUT:
        return ModelFormat::EXTERNAL_TIME_TEXT;
    case SineInputMode::NO_INPUT:
        return ModelFormat::SIMULATION_TIME_TEXT;
    }
    throw Core::Checks::unhandledValue(mode);
}

QString sourceOptionText(SourceOption option)
{
    switch (option) {
    case SourceOption::TIME_BASED:
        return ModelFormat::PULSE_TIME_BASED_TEXT;
    case SourceOption::SAMPLE_BASED:
        return ModelFormat::PULSE_SAMPLE_BASED_TEXT;
    }
    throw Core::Checks::unhandledValue(option);
}

namespace {

using Internal::factory;
using Internal::formatNames;

// The single entry stands for the port itself; an empty list would mean no output, as it means no
// input in timeInputLabels().
QStringList oneUnlabelled()
{
    return QStringList {QString(QLatin1String(""))};
}

/// No inputs of its own, one unlabelled output, an icon in an outline.
class GlyphSourceHandler : public BlockHandler
{
public:
    explicit GlyphSourceHandler(const Glyph& glyph)
        : m_glyph(glyph)
    { }
    std::optional<QStringList> outputPortLabels() override { return oneUnlabelled(); }
    BlockAppearance appearance() override
    {
        return BlockAppearance(QString(), std::make_shared<OutlinedGlyphPainter>(m_glyph),
                               PortLayout::SIDES, false);
    }

private:
    // Held by reference, so the glyph must outlive the handler; passing a temporary would leave
    // this dangling.
    const Glyph& m_glyph;
};

class NoiseSourceHandler : public GlyphSourceHandler
{
public:
    using GlyphSourceHandler::GlyphSourceHandler;
};

// Fixes the glyph in a default constructor, so factory() can name the class with no arguments; the
// glyph is fetched when a handler is made.
class NoiseSource1Handler : public NoiseSourceHandler
{
public:
    NoiseSource1Handler()
        : NoiseSourceHandler(BlockGlyphs::noise1())
    { }
};

class NoiseSource2Handler : public NoiseSourceHandler
{
public:
    NoiseSource2Handler()
        : NoiseSourceHandler(BlockGlyphs::noise2())
    { }
};

/// A source shown by a fixed caption in a plain outline.
class CaptionSourceHandler : public BlockHandler
{
public:
    std::optional<QStringList> outputPortLabels() override { return oneUnlabelled(); }
    BlockAppearance appearance() override
    {
        // The caption is set here and not passed in, so another block type filed with this class
        // would show the digital clock's caption too.
        return BlockAppearance(BlockTexts::DIGITAL_CLOCK_CAPTION, false);
    }
};

/// A source shown by a painter of its own.
template<typename Painter>
class PaintedSourceHandler : public BlockHandler
{
public:
    std::optional<QStringList> outputPortLabels() override { return oneUnlabelled(); }
    BlockAppearance appearance() override
    {
        return BlockAppearance(QString(), std::make_shared<Painter>(), PortLayout::SIDES, false);
    }
};

using PanelSourceHandler = PaintedSourceHandler<PanelPainter>;
using LabelledStaircaseSourceHandler = PaintedSourceHandler<LabelledStaircasePainter>;

/// Clock, shown as a clock face or, when it shows the time, by a caption.
class ClockSourceHandler : public PortedBlockHandler
{
public:
    std::optional<QStringList> outputPortLabels() override { return oneUnlabelled(); }
    BlockAppearance appearance() override
    {
        if (m_showsTime.value())
            return BlockAppearance(BlockTexts::CLOCK_TIME_CAPTION, false);
        return BlockAppearance(QString(), std::make_shared<ClockPainter>(), PortLayout::SIDES,
                               false);
    }

protected:
    void declareParameters(HandlerParameters& parameters) override
    {
        parameters.declare(ModelFormat::DISPLAY_TIME_KEY, m_showsTime);
    }

private:
    BooleanValue m_showsTime;
};

/// A source showing its variable's name when it fits.
class FittedTextSourceHandler : public PortedBlockHandler
{
public:
    std::optional<QStringList> outputPortLabels() override { return oneUnlabelled(); }
    BlockAppearance appearance() override
    {
        // The text goes through the fitting step with a placeholder to fall back on, so the
        // caption may differ from the variable's name. m_extent is passed by address and lives in
        // the handler, so it carries over from one call to the next.
        const QString caption = CaptionFitting::fitCaption(
            block(), m_text.value(), BlockTexts::SOURCE_CAPTION_PLACEHOLDER, &m_extent);
        return BlockAppearance(caption, true);
    }

protected:
    void declareParameters(HandlerParameters& parameters) override
    {
        parameters.declare(ModelFormat::VARIABLE_NAME_KEY, m_text);
    }

private:
    TextValue m_text;
    QSize m_extent;
};

// An empty list says there are no inputs, which differs from an optional without a value, the
// answer for ports a handler leaves open.
QStringList timeInputLabels(bool withInput)
{
    if (withInput)
        return QStringList {BlockTexts::SOURCE_INPUT_LABEL};
    return QStringList();
}

/// A pulse source: a caption, and an input when it takes its time from outside.
class ExternalInputSourceHandler : public PortedBlockHandler
{
public:
    // Each member gets the text function for its own enum, so the words read from the file are
    // matched against those the function returns.
    ExternalInputSourceHandler()
        : m_option(formatNames(sourceOptionText))
        , m_mode(formatNames(inputModeText))
    { }
    std::optional<QStringList> inputPortLabels() override
    {
        // External time gives one labelled input, simulation time gives none; the port count thus
        // follows the file's parameter, not the lines drawn.
        switch (m_mode.value()) {
        case InputMode::WITH_INPUT:
            return timeInputLabels(true);
        case InputMode::NO_INPUT:
            return timeInputLabels(false);
        }
        throw Core::Checks::unhandledValue(m_mode.value());
    }
    std::optional<QStringList> outputPortLabels() override { return oneUnlabelled(); }
    BlockAppearance appearance() override
    {
        // The value is dropped since both pulse types show the same caption; the read stays
        // because it checks that the file's text names a SourceOption.
        m_option.value();
        return BlockAppearance(BlockTexts::PULSE_CAPTION, true);
    }

protected:
    void declareParameters(HandlerParameters& parameters) override
    {
        parameters.declare(ModelFormat::PULSE_TYPE_KEY, m_option);
        parameters.declare(ModelFormat::TIME_SOURCE_KEY, m_mode);
    }

private:
    EnumValue<SourceOption> m_option;
    EnumValue<InputMode> m_mode;
};

/// A source showing a text parameter.
class TextSourceHandler : public PortedBlockHandler
{
public:
    // The subclasses differ in the key and in whether port labels show; the key is fixed at
    // construction because declareParameters() needs it.
    TextSourceHandler(QLatin1StringView key, bool showPortLabels)
        : m_key(key)
        , m_showPortLabels(showPortLabels)
    { }
    std::optional<QStringList> outputPortLabels() override { return oneUnlabelled(); }
    BlockAppearance appearance() override
    {
        return BlockAppearance(m_text.value(), m_showPortLabels);
    }

protected:
    void declareParameters(HandlerParameters& parameters) override
    {
        parameters.declare(m_key, m_text);
    }

private:
    // A view that doesn't own its characters, so the key must outlive the handler; the subclasses
    // pass ModelFormat constants.
    QLatin1StringView m_key;
    bool m_showPortLabels;
    TextValue m_text;
};

class ValueSourceHandler : public TextSourceHandler
{
public:
    ValueSourceHandler()
        : TextSourceHandler(ModelFormat::VALUE_KEY, false)
    { }
};

class NamedValueSourceHandler : public TextSourceHandler
{
public:
    NamedValueSourceHandler()
        : TextSourceHandler(ModelFormat::FILE_NAME_KEY, false)
    { }
};

// Reads the same key as FittedTextSourceHandler, but shows the text as it stands, without fitting,
// and turns port labels on.
class LabelledValueSourceHandler : public TextSourceHandler
{
public:
    LabelledValueSourceHandler()
        : TextSourceHandler(ModelFormat::VARIABLE_NAME_KEY, true)
    { }
};

/// A sine: its icon, and an input when it takes its time from outside.
class SineSourceHandler : public PortedBlockHandler
{
public:
    SineSourceHandler()
        : m_mode(formatNames(sineInputModeText))
    { }
    std::optional<QStringList> inputPortLabels() override
    {
        switch (m_mode.value()) {
        case SineInputMode::WITH_INPUT:
            return timeInputLabels(true);
        case SineInputMode::NO_INPUT:
            return timeInputLabels(false);
        }
        throw Core::Checks::unhandledValue(m_mode.value());
    }
    std::optional<QStringList> outputPortLabels() override { return oneUnlabelled(); }
    BlockAppearance appearance() override
    {
        // Unlike GlyphSourceHandler, this asks for port labels, since the block may have a
        // labelled time input.
        return BlockAppearance(QString(),
                               std::make_shared<OutlinedGlyphPainter>(BlockGlyphs::sine()),
                               PortLayout::SIDES, true);
    }

protected:
    void declareParameters(HandlerParameters& parameters) override
    {
        parameters.declare(ModelFormat::TIME_SOURCE_KEY, m_mode);
    }

private:
    EnumValue<SineInputMode> m_mode;
};

// Takes the function and not the glyph, so that the glyph is fetched when a handler is made. The
// reference return type matters: the handler keeps a reference, and a glyph returned by value
// would be gone once the handler is built.
BlockHandlerFactory glyphFactory(const Glyph& (*glyph)())
{
    return [glyph] {
        return std::make_unique<GlyphSourceHandler>(glyph());
    };
}

} // namespace

namespace Catalogue {

// Blocks with a type of their own go in the first table, library blocks in the second.
// QHash::insert replaces an entry with the same key, so a key filed twice keeps the later factory.
void fileSourceHandlers(QHash<QString, BlockHandlerFactory>& byType,
                        QHash<QString, BlockHandlerFactory>& subHandlers)
{
    byType.insert(ModelFormat::RANDOM_NUMBER_TYPE, factory<NoiseSource1Handler>());
    byType.insert(ModelFormat::UNIFORM_RANDOM_NUMBER_TYPE, factory<NoiseSource2Handler>());
    byType.insert(ModelFormat::DIGITAL_CLOCK_TYPE, factory<CaptionSourceHandler>());
    // Blocks that differ just by icon share GlyphSourceHandler through glyphFactory(), with no
    // class of their own.
    byType.insert(ModelFormat::GROUND_TYPE, glyphFactory(BlockGlyphs::ground));
    byType.insert(ModelFormat::SIGNAL_GENERATOR_TYPE, factory<PanelSourceHandler>());
    byType.insert(ModelFormat::STEP_TYPE, glyphFactory(BlockGlyphs::step));
    byType.insert(ModelFormat::CLOCK_TYPE, factory<ClockSourceHandler>());
    byType.insert(ModelFormat::FROM_WORKSPACE_TYPE, factory<FittedTextSourceHandler>());
    byType.insert(ModelFormat::PULSE_GENERATOR_TYPE, factory<ExternalInputSourceHandler>());
    byType.insert(ModelFormat::CONSTANT_TYPE, factory<ValueSourceHandler>());
    byType.insert(ModelFormat::FROM_FILE_TYPE, factory<NamedValueSourceHandler>());
    byType.insert(ModelFormat::SINE_TYPE, factory<SineSourceHandler>());

    subHandlers.insert(ModelFormat::STAIR_NOISE_LIBRARY_BLOCK,
                       glyphFactory(BlockGlyphs::stairNoise));
    subHandlers.insert(ModelFormat::RAMP_LIBRARY_BLOCK, glyphFactory(BlockGlyphs::ramp));
    subHandlers.insert(ModelFormat::CHIRP_LIBRARY_BLOCK, glyphFactory(BlockGlyphs::chirp));
    subHandlers.insert(ModelFormat::STAIRCASE_LIBRARY_BLOCK, glyphFactory(BlockGlyphs::staircase));
    subHandlers.insert(ModelFormat::LABELLED_STAIRCASE_LIBRARY_BLOCK,
                       factory<LabelledStaircaseSourceHandler>());
    subHandlers.insert(ModelFormat::SAWTOOTH_LIBRARY_BLOCK, glyphFactory(BlockGlyphs::sawtooth));
    subHandlers.insert(ModelFormat::INTERPOLATED_SEQUENCE_LIBRARY_BLOCK,
                       glyphFactory(BlockGlyphs::interpolatedSequence));
    subHandlers.insert(ModelFormat::HELD_SEQUENCE_LIBRARY_BLOCK,
                       glyphFactory(BlockGlyphs::heldSequence));
    subHandlers.insert(ModelFormat::LABELLED_VALUE_LIBRARY_BLOCK,
                       factory<LabelledValueSourceHandler>());
}

} // namespace Catalogue

} // namespace Kelvane::BlockDiagram
