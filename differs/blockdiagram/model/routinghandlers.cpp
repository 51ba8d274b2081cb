/*
 * Describes how blocks that route, join, split or select signals are labelled and drawn. Handlers
 * with parameters follow one path: declareParameters ties member value objects to file keys, and
 * the label methods and appearance then compute their results from those members at each call.
 * Enum parameters get their file texts from the functions at the top, wrapped by formatNames. Some
 * handlers also ask the block for its angle, its option flag or the names of connected lines. The
 * handler classes are private to this source; fileRoutingHandlers makes them reachable by entering
 * their factories in the caller's tables.
 */
#include "routinghandlers.h"

#include "blockelement.h"
#include "blockglyphs.h"
#include "blockpainters.h"
#include "blocktexts.h"
#include "connectionelement.h"
#include "handlersupport.h"
#include "modelformat.h"
#include "parametervalue.h"
#include "port.h"

#include <core/services/collections/keyvalueleaf.h>
#include <core/services/failures/checks.h>

namespace Kelvane::BlockDiagram {

// The constants are named after the drawing and the texts after the setting in the file, so this
// is where the two meet. A value outside the enum reaches the throw.
QString bandedDisplayText(BandedDisplay display)
{
    switch (display) {
    case BandedDisplay::BANDS:
        return ModelFormat::VECTOR_MODE_TEXT;
    case BandedDisplay::CUBES:
        return ModelFormat::ARRAY_MODE_TEXT;
    }
    throw Core::Checks::unhandledValue(display);
}

QString tagNameDisplayText(TagNameDisplay display)
{
    switch (display) {
    case TagNameDisplay::TAG_ONLY:
        return ModelFormat::TAG_ONLY_TEXT;
    case TagNameDisplay::TAG_AND_NAME:
        return ModelFormat::TAG_AND_NAME_TEXT;
    case TagNameDisplay::NAME_ONLY:
        return ModelFormat::NAME_ONLY_TEXT;
    }
    throw Core::Checks::unhandledValue(display);
}

QString tagBracketsText(TagBrackets brackets)
{
    switch (brackets) {
    case TagBrackets::NONE:
        return ModelFormat::GLOBAL_TAG_TEXT;
    case TagBrackets::BRACES:
        return ModelFormat::SCOPED_TAG_TEXT;
    case TagBrackets::SQUARE:
        return ModelFormat::LOCAL_TAG_TEXT;
    }
    throw Core::Checks::unhandledValue(brackets);
}

// CAPTION is written with the text for no display: the block then shows its caption instead of a
// bar, not an empty face.
QString splitDisplayText(SplitDisplay display)
{
    switch (display) {
    case SplitDisplay::CAPTION:
        return ModelFormat::DISPLAY_NONE_TEXT;
    case SplitDisplay::BAR:
        return ModelFormat::DISPLAY_BAR_TEXT;
    }
    throw Core::Checks::unhandledValue(display);
}

// Shares two texts with splitDisplayText and adds a third. The enums stay separate because a split
// block has no display that shows line names.
QString gatherDisplayText(GatherDisplay display)
{
    switch (display) {
    case GatherDisplay::CAPTION:
        return ModelFormat::DISPLAY_NONE_TEXT;
    case GatherDisplay::BAR:
        return ModelFormat::DISPLAY_BAR_TEXT;
    case GatherDisplay::LINE_NAMES:
        return ModelFormat::DISPLAY_SIGNALS_TEXT;
    }
    throw Core::Checks::unhandledValue(display);
}

QString indexBaseText(IndexBase base)
{
    switch (base) {
    case IndexBase::ZERO_BASED:
        return ModelFormat::ZERO_BASED_TEXT;
    case IndexBase::ONE_BASED:
        return ModelFormat::ONE_BASED_TEXT;
    case IndexBase::LISTED:
        return ModelFormat::LISTED_INDICES_TEXT;
    }
    throw Core::Checks::unhandledValue(base);
}

QString defaultPortText(DefaultPort port)
{
    switch (port) {
    case DefaultPort::LAST_DATA_PORT:
        return ModelFormat::LAST_DATA_PORT_TEXT;
    case DefaultPort::EXTRA_PORT:
        return ModelFormat::EXTRA_DATA_PORT_TEXT;
    }
    throw Core::Checks::unhandledValue(port);
}

// kindOf compares these names with the pieces of an index option list. The dialog and port
// variants must not be mixed up, since a port variant gives the block another input.
QString indexTokenKindText(IndexTokenKind kind)
{
    switch (kind) {
    case IndexTokenKind::SELECT_ALL:
        return ModelFormat::SELECT_ALL_TEXT;
    case IndexTokenKind::INDEX_VECTOR_DIALOG:
        return ModelFormat::INDEX_VECTOR_DIALOG_TEXT;
    case IndexTokenKind::INDEX_VECTOR_PORT:
        return ModelFormat::INDEX_VECTOR_PORT_TEXT;
    case IndexTokenKind::STARTING_INDEX_DIALOG:
        return ModelFormat::STARTING_INDEX_DIALOG_TEXT;
    case IndexTokenKind::STARTING_INDEX_PORT:
        return ModelFormat::STARTING_INDEX_PORT_TEXT;
    case IndexTokenKind::START_END_INDICES_PORT:
        return ModelFormat::START_END_INDICES_PORT_TEXT;
    }
    throw Core::Checks::unhandledValue(kind);
}

namespace {

using Internal::checkedCount;
using Internal::factory;
using Internal::formatNames;
using Internal::unlabelled;

// The refused criterion is the whole message.
const QLatin1String s_unknownCriterion("%1");
const QLatin1String s_noBands("A banded block needs at least one input: %1");
const QLatin1String s_unreadableList("An index list that cannot be read: \"%1\"");

// A null text stands for no port, no connection or an unnamed line. Callers test isNull, so a text
// that is empty but not null still counts as a name.
QString lineNameAt(Port* port)
{
    ConnectionElement* connection = port ? port->connection() : nullptr;
    return connection ? connection->line().name() : QString();
}

// --- Switches ----------------------------------------------------------------------------------

class TwoWaySwitchBlockHandler : public BlockHandler
{
public:
    std::optional<QStringList> inputPortLabels() override { return unlabelled(2); }
    std::optional<QStringList> outputPortLabels() override { return unlabelled(1); }
    // With BlockHandler as its direct base, the class keeps the block itself. The pointer does not
    // own the block, and appearance reads through it, so bind has to come first and the block has
    // to live at least as long as the handler is asked for its appearance.
    void bind(BlockElement& block, const Platform::Version&) override { m_block = &block; }
    BlockAppearance appearance() override
    {
        // The option is shown by a half turn of the same glyph. The sum is not reduced to one
        // turn: angle 270 with the option set reaches rotateAll as 450.
        const int angle = m_block->angle() + (m_block->option() ? 180 : 0);
        return BlockAppearance(QString(),
                               std::make_shared<TerminalDotsPainter>(
                                   GlyphPainter::rotateAll(BlockGlyphs::twoWaySwitch(), angle)),
                               PortLayout::SIDES, false);
    }

private:
    BlockElement* m_block = nullptr;
};

class ThresholdSwitchBlockHandler : public PortedBlockHandler
{
public:
    std::optional<QStringList> inputPortLabels() override { return unlabelled(3); }
    std::optional<QStringList> outputPortLabels() override { return unlabelled(1); }
    BlockAppearance appearance() override
    {
        Glyph glyph = BlockGlyphs::thresholdSwitch();
        // Mirroring has to come before turning. A mirror reverses the sense of a rotation, so in
        // the other order a block at 90 degrees would come out half a turn away from this result.
        if (block().option())
            glyph = GlyphPainter::mirrorAll(glyph);
        glyph = GlyphPainter::rotateAll(glyph, block().angle());
        return BlockAppearance(caption(), std::make_shared<OutlinedGlyphPainter>(glyph),
                               PortLayout::SIDES, true);
    }

protected:
    void declareParameters(HandlerParameters& parameters) override
    {
        parameters.declare(ModelFormat::CRITERIA_KEY, m_criterion);
        parameters.declare(ModelFormat::THRESHOLD_KEY, m_threshold);
    }

private:
    // Compares the criterion as plain text, as m_criterion is a TextValue and not an enum. The
    // fixed criterion leaves the threshold out; the other two put a prefix before it. The
    // threshold is joined as text, not as a number.
    QString caption() const
    {
        const QString criterion = m_criterion.value();
        if (criterion == ModelFormat::CRITERION_FIXED)
            return BlockTexts::FIXED_CRITERION_CAPTION;
        if (criterion == ModelFormat::CRITERION_GREATER)
            return BlockTexts::GREATER_PREFIX + m_threshold.value();
        if (criterion == ModelFormat::CRITERION_PREFIXED)
            return BlockTexts::CRITERION_PREFIX + m_threshold.value();
        // A criterion that matches none of the three stops appearance, so the block is not drawn
        // with a misleading caption.
        throw Core::IllegalArgument(QString(s_unknownCriterion).arg(criterion));
    }

    TextValue m_criterion;
    TextValue m_threshold;
};

// --- Banded inputs
// ---------------------------------------------------------------------------------

class BandedInputBlockHandler : public PortedBlockHandler
{
public:
    BandedInputBlockHandler()
        : m_display(formatNames(bandedDisplayText))
    { }
    std::optional<QStringList> inputPortLabels() override { return unlabelled(m_count.value()); }
    std::optional<QStringList> outputPortLabels() override { return unlabelled(1); }
    BlockAppearance appearance() override
    {
        // Done before the switch, so a count over the limit fails in the cubes display too,
        // although the count is not drawn there.
        const int n = checkedCount(m_count.value());
        switch (m_display.value()) {
        case BandedDisplay::BANDS: {
            // Must precede the division and the reserve: with 0 inputs the one would divide by
            // zero and the other would turn -1 into a huge unsigned size.
            if (n < 1)
                throw Core::IllegalArgument(QString(s_noBands).arg(n));
            // The lines lie on a grid of 0 to 100, and the band height is rounded down. Three
            // inputs give c = 33 and lines at 33 and 66, so the last band takes the spare unit.
            // One input gives no line.
            const int c = 100 / n;
            Glyph lines;
            lines.reserve(std::size_t(n - 1));
            for (int k = 1; k < n; ++k)
                lines.push_back(
                    std::make_shared<const Polyline>(Polyline {{0, k * c}, {100, k * c}}));
            // The lines are built horizontally, as they lie at angle 0, and then turned with the
            // block.
            return BlockAppearance(QString(),
                                   std::make_shared<OutlinedGlyphPainter>(
                                       GlyphPainter::rotateAll(lines, block().angle())),
                                   PortLayout::SIDES, false);
        }
        case BandedDisplay::CUBES:
            // The number on the cubes is the concatenation dimension, not the number of inputs,
            // and the block's angle plays no part.
            return BlockAppearance(
                QString(), std::make_shared<CubesNumberPainter>(QString::number(m_shown.value())),
                PortLayout::SIDES, false);
        }
        throw Core::Checks::unhandledValue(m_display.value());
    }

protected:
    void declareParameters(HandlerParameters& parameters) override
    {
        parameters.declare(ModelFormat::CONCATENATE_MODE_KEY, m_display);
        parameters.declare(ModelFormat::NUM_INPUTS_KEY, m_count);
        parameters.declare(ModelFormat::CONCATENATE_DIMENSION_KEY, m_shown);
    }

private:
    EnumValue<BandedDisplay> m_display;
    IntegerValue m_count;
    IntegerValue m_shown;
};

// --- Tags ---------------------------------------------------------------------------------------

class TagBlockHandler : public PortedBlockHandler
{
public:
    // One class serves both ends of a tag. A sink has one input and a source one output; the flag
    // also decides which way the outline points and which port's line supplies the name.
    explicit TagBlockHandler(bool sink)
        : m_sink(sink)
        , m_nameDisplay(formatNames(tagNameDisplayText))
        , m_brackets(formatNames(tagBracketsText))
    { }
    std::optional<QStringList> inputPortLabels() override
    {
        return m_sink ? std::optional(unlabelled(1)) : std::nullopt;
    }
    std::optional<QStringList> outputPortLabels() override
    {
        return m_sink ? std::nullopt : std::optional(unlabelled(1));
    }
    BlockAppearance appearance() override
    {
        // The option and the sink flag each add a half turn, so together they cancel: a sink with
        // the option set looks like a source without it. At angle 90 a sink without the option is
        // drawn at 270.
        const int angle = block().angle() + (block().option() ? 180 : 0) + (m_sink ? 180 : 0);
        return BlockAppearance(
            caption(),
            std::make_shared<GlyphOnlyPainter>(GlyphPainter::rotateAll(BlockGlyphs::tag(), angle)),
            PortLayout::SIDES, false);
    }

protected:
    void declareParameters(HandlerParameters& parameters) override
    {
        parameters.declare(ModelFormat::ICON_DISPLAY_KEY, m_nameDisplay);
        parameters.declare(ModelFormat::TAG_VISIBILITY_KEY, m_brackets);
        parameters.declare(ModelFormat::GOTO_TAG_KEY, m_tag);
    }

private:
    // Works in two steps: the tag is combined with the line name first, and the result is then
    // bracketed. For tag A and line x, TAG_AND_NAME with SQUARE puts the square brackets around A
    // and the marked x together, not around A alone.
    QString caption() const
    {
        QString t = m_tag.value();
        // Ports are counted from 1, and the single port lies on the side that m_sink gives.
        // lineNameAt accepts a null port, so a missing one simply means no name.
        Port* tagPort = m_sink ? block().inputPort(1) : block().outputPort(1);
        const QString name = lineNameAt(tagPort);
        // Without a line name the display setting is passed over, so even NAME_ONLY falls back to
        // the tag instead of an empty caption.
        if (!name.isNull()) {
            switch (m_nameDisplay.value()) {
            case TagNameDisplay::TAG_ONLY:
                break;
            case TagNameDisplay::TAG_AND_NAME:
                t = t + BlockTexts::NAME_OPEN + name + BlockTexts::NAME_CLOSE;
                break;
            case TagNameDisplay::NAME_ONLY:
                // Returns at once, because the brackets below describe the tag and this caption
                // has no tag in it.
                return BlockTexts::NAME_ONLY_OPEN + name + BlockTexts::NAME_ONLY_CLOSE;
            }
        }
        switch (m_brackets.value()) {
        case TagBrackets::NONE:
            return t;
        case TagBrackets::BRACES:
            return BlockTexts::BRACE_OPEN + t + BlockTexts::BRACE_CLOSE;
        case TagBrackets::SQUARE:
            return BlockTexts::SQUARE_OPEN + t + BlockTexts::SQUARE_CLOSE;
        }
        throw Core::Checks::unhandledValue(m_brackets.value());
    }

    bool m_sink;
    EnumValue<TagNameDisplay> m_nameDisplay;
    EnumValue<TagBrackets> m_brackets;
    TextValue m_tag;
};

// The factory is given a type and no arguments, so the direction has to be fixed by a class with a
// default constructor.
class TagSourceBlockHandler : public TagBlockHandler
{
public:
    TagSourceBlockHandler()
        : TagBlockHandler(false)
    { }
};

// The default-constructible form of the other end, the one that takes an input.
class TagSinkBlockHandler : public TagBlockHandler
{
public:
    TagSinkBlockHandler()
        : TagBlockHandler(true)
    { }
};

// --- Captions between bars and braces
// ----------------------------------------------------------------

class BarredCaptionHandlerBase : public PortedBlockHandler
{
public:
    BlockAppearance appearance() override
    {
        // Unlike the glyphs of the switches and tags, the bars are passed on without being turned
        // by the block's angle.
        return BlockAppearance(m_text.value(),
                               std::make_shared<OutlinedGlyphPainter>(BlockGlyphs::bars()),
                               PortLayout::SIDES, false);
    }

protected:
    void declareParameters(HandlerParameters& parameters) override
    {
        parameters.declare(ModelFormat::DATA_STORE_NAME_KEY, m_text);
    }

private:
    TextValue m_text;
};

/// A barred caption with the given numbers of unlabelled inputs and outputs.
template<int Inputs, int Outputs>
class BarredCaptionHandler : public BarredCaptionHandlerBase
{
public:
    // The counts are template arguments, so the three aliases below differ in their ports alone
    // and share one caption and one parameter.
    std::optional<QStringList> inputPortLabels() override { return unlabelled(Inputs); }
    std::optional<QStringList> outputPortLabels() override { return unlabelled(Outputs); }
};

using BarredCaptionBlockHandler = BarredCaptionHandler<0, 0>;
using BarredCaptionSourceHandler = BarredCaptionHandler<0, 1>;
using BarredCaptionSinkHandler = BarredCaptionHandler<1, 0>;

// Reads the same key as the tag blocks but has no bracket setting, so the braces are fixed. It
// overrides no port method and takes its ports as PortedBlockHandler gives them.
class BracedCaptionBlockHandler : public PortedBlockHandler
{
public:
    BlockAppearance appearance() override
    {
        return BlockAppearance(BlockTexts::BRACE_OPEN + m_text.value() + BlockTexts::BRACE_CLOSE,
                               false);
    }

protected:
    void declareParameters(HandlerParameters& parameters) override
    {
        parameters.declare(ModelFormat::GOTO_TAG_KEY, m_text);
    }

private:
    TextValue m_text;
};

// --- Split and gather blocks
// --------------------------------------------------------------------------

/// A handler reading the port counts "[inputs, outputs]".
class PortCountsHandler : public PortedBlockHandler
{
protected:
    // A derived handler that overrides this has to call it as well, or m_counts is not declared
    // and the counts below do not come from the block.
    void declareParameters(HandlerParameters& parameters) override
    {
        parameters.declare(ModelFormat::PORTS_KEY, m_counts);
    }
    // x holds the inputs and y the outputs. The limit is tested at each call, so a count that is
    // too large fails when the labels are asked for, not when the parameter is declared.
    int inputCount() const { return checkedCount(m_counts.value().x()); }
    int outputCount() const { return checkedCount(m_counts.value().y()); }

private:
    IntPointValue m_counts;
};

// The output count comes from the port pair while the input is fixed at one, so the pair's first
// number has no effect here.
class SplitBarBlockHandler : public PortCountsHandler
{
public:
    SplitBarBlockHandler()
        : m_display(formatNames(splitDisplayText))
    { }
    std::optional<QStringList> inputPortLabels() override { return unlabelled(1); }
    std::optional<QStringList> outputPortLabels() override { return unlabelled(outputCount()); }
    BlockAppearance appearance() override
    {
        switch (m_display.value()) {
        case SplitDisplay::CAPTION:
            return BlockAppearance(BlockTexts::SPLIT_CAPTION, false);
        case SplitDisplay::BAR:
            return BlockAppearance(QString(), std::make_shared<FilledBlockPainter>(),
                                   PortLayout::SIDES, false);
        }
        throw Core::Checks::unhandledValue(m_display.value());
    }

protected:
    void declareParameters(HandlerParameters& parameters) override
    {
        parameters.declare(ModelFormat::DISPLAY_OPTION_KEY, m_display);
        // Needed for outputCount: this override would otherwise hide the declaration of the port
        // pair.
        PortCountsHandler::declareParameters(parameters);
    }

private:
    EnumValue<SplitDisplay> m_display;
};

// The reverse of the split block: inputs from the port pair, one fixed output. There is no display
// setting, so the inherited declareParameters is enough.
class GatherCaptionBlockHandler : public PortCountsHandler
{
public:
    std::optional<QStringList> inputPortLabels() override { return unlabelled(inputCount()); }
    std::optional<QStringList> outputPortLabels() override { return unlabelled(1); }
    BlockAppearance appearance() override
    {
        return BlockAppearance(BlockTexts::GATHER_CAPTION, false);
    }
};

// Uses both numbers of the port pair, where the split and gather handlers fix one side at one.
class BandedBarHandlerBase : public PortCountsHandler
{
public:
    std::optional<QStringList> inputPortLabels() override { return unlabelled(inputCount()); }
    std::optional<QStringList> outputPortLabels() override { return unlabelled(outputCount()); }
    BlockAppearance appearance() override
    {
        // The painter learns just whether the angle is 0; 90, 180 and 270 all pass false.
        return BlockAppearance(QString(), std::make_shared<BandedBarPainter>(block().angle() == 0),
                               PortLayout::SIDES, false);
    }
};

// Adds nothing to its base, but gives the bus creator type a handler class of its own.
class BandedBarBlockHandlerA : public BandedBarHandlerBase
{
};

// The bus selector's counterpart, with the same behaviour; a change meant for both types belongs
// in the base.
class BandedBarBlockHandlerB : public BandedBarHandlerBase
{
};

class GatherBarBlockHandler : public PortCountsHandler
{
public:
    GatherBarBlockHandler()
        : m_display(formatNames(gatherDisplayText))
    { }
    std::optional<QStringList> inputPortLabels() override
    {
        // Read before the display is tested, so a count over the limit fails whichever display is
        // set.
        const int count = inputCount();
        if (m_display.value() != GatherDisplay::LINE_NAMES)
            return unlabelled(count);
        QStringList labels;
        labels.reserve(count);
        for (int i = 1; i <= count; ++i) {
            // Ports are numbered from 1, and so are the fallback labels: if the second of three
            // lines has no name, its label is the prefix followed by 2 and the others keep their
            // names.
            const QString name = lineNameAt(block().inputPort(i));
            labels.append(name.isNull() ? BlockTexts::LINE_LABEL_PREFIX + QString::number(i)
                                        : name);
        }
        return labels;
    }
    std::optional<QStringList> outputPortLabels() override { return unlabelled(1); }
    BlockAppearance appearance() override
    {
        switch (m_display.value()) {
        case GatherDisplay::CAPTION:
            return BlockAppearance(BlockTexts::GATHER_BAR_CAPTION, false);
        case GatherDisplay::BAR:
            return BlockAppearance(QString(), std::make_shared<FilledBlockPainter>(),
                                   PortLayout::SIDES, false);
        case GatherDisplay::LINE_NAMES:
            // The caption stays empty, as the line names reach the drawing through
            // inputPortLabels.
            return BlockAppearance(QString(), true);
        }
        throw Core::Checks::unhandledValue(m_display.value());
    }

protected:
    void declareParameters(HandlerParameters& parameters) override
    {
        parameters.declare(ModelFormat::DISPLAY_OPTION_KEY, m_display);
        PortCountsHandler::declareParameters(parameters);
    }

private:
    EnumValue<GatherDisplay> m_display;
};

// --- Blocks with derived port labels
// -------------------------------------------------------------------

class IndexedSwitchBlockHandler : public PortedBlockHandler
{
public:
    IndexedSwitchBlockHandler()
        : m_base(formatNames(indexBaseText))
        , m_defaultPort(formatNames(defaultPortText))
    { }
    // The control input comes first and the data ports follow. The first switch appends all data
    // labels but the last and leaves that one in a, because the default-port setting decides how
    // it is written.
    std::optional<QStringList> inputPortLabels() override
    {
        QStringList labels {BlockTexts::CONTROL_LABEL};
        QString a;
        switch (m_base.value()) {
        case IndexBase::ZERO_BASED: {
            const int n = dataPortCount();
            // Three data ports add 0 and 1. With the control label the list then holds 3 entries,
            // so a is 3 - 1 = 2. For a count of 1 or less the loop does not run and a is 0.
            for (int i = 0; i <= n - 2; ++i)
                labels.append(QString::number(i));
            a = QString::number(labels.size() - 1);
            break;
        }
        case IndexBase::ONE_BASED: {
            const int n = dataPortCount();
            // Three data ports add 1 and 2. The list size, 3, is already the last number, because
            // the control label takes up one entry. For a count of 1 or less a is 1.
            for (int i = 1; i <= n - 1; ++i)
                labels.append(QString::number(i));
            a = QString::number(labels.size());
            break;
        }
        case IndexBase::LISTED: {
            // The list alone decides how many data ports there are; m_count is not consulted. Its
            // first and last characters are dropped whatever they are, so a text of fewer than two
            // characters is refused.
            const QString text = m_indices.value();
            if (text.size() < 2)
                throw Core::IllegalArgument(QString(s_unreadableList).arg(text));
            const QStringList pieces = Internal::splitList(text.mid(1, text.size() - 2));
            // constLast needs at least one piece. A single piece appends nothing below and goes
            // straight into a; the pieces 3, 5, 7 append 3 and 5 and leave 7 in a.
            if (pieces.isEmpty())
                throw Core::IllegalArgument(QString(s_unreadableList).arg(text));
            labels.append(pieces.mid(0, pieces.size() - 1));
            a = pieces.constLast();
            break;
        }
        }
        // LAST_DATA_PORT marks the last data port as the default as well, so three data ports end
        // in four labels. EXTRA_PORT gives the default an input of its own behind them, which
        // makes five.
        switch (m_defaultPort.value()) {
        case DefaultPort::LAST_DATA_PORT:
            labels.append(a + BlockTexts::DEFAULT_SUFFIX);
            break;
        case DefaultPort::EXTRA_PORT:
            labels.append(a);
            labels.append(BlockTexts::EXTRA_PORT_LABEL);
            break;
        }
        return labels;
    }
    std::optional<QStringList> outputPortLabels() override { return unlabelled(1); }
    BlockAppearance appearance() override { return BlockAppearance(QString(), true); }

protected:
    void declareParameters(HandlerParameters& parameters) override
    {
        parameters.declare(ModelFormat::INPUTS_KEY, m_count);
        parameters.declare(ModelFormat::DATA_PORT_ORDER_KEY, m_base);
        parameters.declare(ModelFormat::DATA_PORT_DEFAULT_KEY, m_defaultPort);
        parameters.declare(ModelFormat::DATA_PORT_INDICES_KEY, m_indices);
    }
    /// Files older than the data-port order say only whether the data ports count from zero.
    void applyDefaults() override
    {
        // The newer parameter wins: the older key is looked up just when m_base is unbound. If
        // that key is missing too, m_base is left to the base class call at the end.
        if (m_base.isUnbound()) {
            if (const Core::KeyValueLeaf* zeroBased
                = block().parameters().find(ModelFormat::ZERO_INDEX_KEY)) {
                // A temporary BooleanValue reads the older setting from its file text. The answer
                // is passed on as a text too, in the form that indexBaseText gives for the
                // constant.
                BooleanValue on;
                on.setDefault(zeroBased->value());
                m_base.setDefault(on.value() ? ModelFormat::ZERO_BASED_TEXT
                                             : ModelFormat::ONE_BASED_TEXT);
            }
        }
        PortedBlockHandler::applyDefaults();
    }

private:
    /// The data-port count; below 1 it adds no numbered port, above the limit it fails.
    int dataPortCount() const
    {
        const int n = m_count.value();
        return n < 1 ? n : checkedCount(n);
    }

    IntegerValue m_count;
    EnumValue<IndexBase> m_base;
    EnumValue<DefaultPort> m_defaultPort;
    TextValue m_indices;
};

// The inputs follow from the option list, while the dimension count goes into the caption alone;
// the two are not compared with each other.
class IndexPortsBlockHandler : public PortedBlockHandler
{
public:
    IndexPortsBlockHandler() { }
    std::optional<QStringList> inputPortLabels() override
    {
        QStringList labels {BlockTexts::FIRST_INDEX_LABEL};
        const QStringList pieces = Internal::splitList(m_kinds.value());
        // Made once before the loop, since kindOf calls it for each constant it tries.
        const auto names = formatNames(indexTokenKindText);
        for (qsizetype i = 0; i < pieces.size(); ++i) {
            switch (kindOf(Internal::lettersOf(pieces[i]), names)) {
            // These kinds add no input, but they still use up a position in the numbering.
            case IndexTokenKind::SELECT_ALL:
            case IndexTokenKind::INDEX_VECTOR_DIALOG:
            case IndexTokenKind::STARTING_INDEX_DIALOG:
                break;
            case IndexTokenKind::INDEX_VECTOR_PORT:
            case IndexTokenKind::STARTING_INDEX_PORT:
            case IndexTokenKind::START_END_INDICES_PORT:
                // The number is the position in the option list, not a running count of ports.
                // With SELECT_ALL first and INDEX_VECTOR_PORT second, the one added label ends in
                // 2.
                labels.append(BlockTexts::INDEX_LABEL_PREFIX + QString::number(i + 1));
                break;
            }
        }
        return labels;
    }
    std::optional<QStringList> outputPortLabels() override
    {
        return QStringList {BlockTexts::INDEX_OUTPUT_LABEL};
    }
    BlockAppearance appearance() override
    {
        return BlockAppearance(QString::number(m_count.value()) + BlockTexts::COUNT_CAPTION_SUFFIX,
                               true);
    }

protected:
    void declareParameters(HandlerParameters& parameters) override
    {
        parameters.declare(ModelFormat::NUMBER_OF_DIMENSIONS_KEY, m_count);
        parameters.declare(ModelFormat::INDEX_OPTIONS_KEY, m_kinds);
    }

private:
    // Tries the constants in turn and returns the first whose name equals the letters. Both sides
    // have to be in the same form, which is why the caller passes the piece through lettersOf
    // first. An unknown option throws, as leaving it out would silently lose a port.
    static IndexTokenKind kindOf(const QString& letters,
                                 const std::function<QString(IndexTokenKind)>& names)
    {
        for (const IndexTokenKind kind : Core::enumValues<IndexTokenKind>()) {
            if (names(kind) == letters)
                return kind;
        }
        throw Internal::unknownConstant(typeid(IndexTokenKind), letters);
    }

    IntegerValue m_count;
    TextValue m_kinds;
};

// The first input and the output share one label, and each listed name adds an input behind it in
// list order. The loop does not merge repeated names: the pieces a, b, a give four inputs in all.
class ListedInputsBlockHandler : public PortedBlockHandler
{
public:
    std::optional<QStringList> inputPortLabels() override
    {
        QStringList labels {BlockTexts::LIST_FIRST_LABEL};
        for (const QString& piece : Internal::splitList(m_names.value()))
            labels.append(BlockTexts::NAME_LABEL_PREFIX + piece);
        return labels;
    }
    std::optional<QStringList> outputPortLabels() override
    {
        return QStringList {BlockTexts::LIST_FIRST_LABEL};
    }
    BlockAppearance appearance() override { return BlockAppearance(QString(), true); }

protected:
    void declareParameters(HandlerParameters& parameters) override
    {
        parameters.declare(ModelFormat::ASSIGNED_SIGNALS_KEY, m_names);
    }

private:
    TextValue m_names;
};

// Needs neither parameters nor anything from the block, hence the plain BlockHandler base without
// a bind of its own.
class FixedLabelsBlockHandler : public BlockHandler
{
public:
    std::optional<QStringList> inputPortLabels() override
    {
        return QStringList {BlockTexts::FIXED_INPUT_LABEL_1, BlockTexts::FIXED_INPUT_LABEL_2};
    }
    std::optional<QStringList> outputPortLabels() override
    {
        return QStringList {BlockTexts::FIXED_OUTPUT_LABEL};
    }
    BlockAppearance appearance() override { return BlockAppearance(QString(), true); }
};

} // namespace

namespace Catalogue {

// Fills one table keyed by block type and one keyed by library block. The two-way switch goes into
// both, so it is found under either key, while the fixed-labels handler is filed in the second
// alone. An entry already under the same key is replaced.
void fileRoutingHandlers(QHash<QString, BlockHandlerFactory>& byType,
                         QHash<QString, BlockHandlerFactory>& subHandlers)
{
    byType.insert(ModelFormat::MANUAL_SWITCH_TYPE, factory<TwoWaySwitchBlockHandler>());
    byType.insert(ModelFormat::SWITCH_TYPE, factory<ThresholdSwitchBlockHandler>());
    byType.insert(ModelFormat::CONCATENATE_TYPE, factory<BandedInputBlockHandler>());
    byType.insert(ModelFormat::FROM_TYPE, factory<TagSourceBlockHandler>());
    byType.insert(ModelFormat::GOTO_TYPE, factory<TagSinkBlockHandler>());
    byType.insert(ModelFormat::DATA_STORE_MEMORY_TYPE, factory<BarredCaptionBlockHandler>());
    // Source and sink are meant as seen from the diagram: reading a store yields an output, and
    // writing one takes an input.
    byType.insert(ModelFormat::DATA_STORE_READ_TYPE, factory<BarredCaptionSourceHandler>());
    byType.insert(ModelFormat::DATA_STORE_WRITE_TYPE, factory<BarredCaptionSinkHandler>());
    byType.insert(ModelFormat::DEMUX_TYPE, factory<SplitBarBlockHandler>());
    byType.insert(ModelFormat::MERGE_TYPE, factory<GatherCaptionBlockHandler>());
    byType.insert(ModelFormat::BUS_CREATOR_TYPE, factory<BandedBarBlockHandlerA>());
    byType.insert(ModelFormat::BUS_SELECTOR_TYPE, factory<BandedBarBlockHandlerB>());
    byType.insert(ModelFormat::MUX_TYPE, factory<GatherBarBlockHandler>());
    byType.insert(ModelFormat::GOTO_TAG_VISIBILITY_TYPE, factory<BracedCaptionBlockHandler>());
    byType.insert(ModelFormat::MULTIPORT_SWITCH_TYPE, factory<IndexedSwitchBlockHandler>());
    byType.insert(ModelFormat::SELECTOR_TYPE, factory<IndexPortsBlockHandler>());
    byType.insert(ModelFormat::BUS_ASSIGNMENT_TYPE, factory<ListedInputsBlockHandler>());

    subHandlers.insert(ModelFormat::TWO_WAY_SWITCH_LIBRARY_BLOCK,
                       factory<TwoWaySwitchBlockHandler>());
    subHandlers.insert(ModelFormat::FIXED_LABELS_LIBRARY_BLOCK, factory<FixedLabelsBlockHandler>());
}

} // namespace Catalogue

} // namespace Kelvane::BlockDiagram
