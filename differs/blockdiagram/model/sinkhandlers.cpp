/*
 * Gives blocks that consume signals their input port labels and their drawing. A factory filed
 * here makes a handler, which answers inputPortLabels() with the ports and appearance() with a
 * caption, a painter and a port layout. Four of the five handlers have a number of inputs fixed in
 * code, while ScreenSinkHandler reads it from the block's parameters, and OpenBoxSinkHandler turns
 * its icon with the block. None of them overrides the output labels, so these come from the base
 * class.
 */
#include "sinkhandlers.h"

#include "blockelement.h"
#include "blockglyphs.h"
#include "blockpainters.h"
#include "blocktexts.h"
#include "handlersupport.h"
#include "modelformat.h"
#include "parametervalue.h"

namespace Kelvane::BlockDiagram {

namespace {

using Internal::factory;
using Internal::unlabelled;

/// One unlabelled input, default outputs, a painter of its own.
template<typename Painter>
class PaintedSinkHandler : public BlockHandler
{
public:
    std::optional<QStringList> inputPortLabels() override { return unlabelled(Inputs); }
    BlockAppearance appearance() override
    {
        return BlockAppearance(QString(), std::make_shared<Painter>(), PortLayout::SIDES, false);
    }

    // Chosen at compile time from the painter: ScreenOvalPainter gives 2, so that handler has two
    // inputs, and ValueFieldPainter gives 1.
    static constexpr int Inputs = std::is_same_v<Painter, ScreenOvalPainter> ? 2 : 1;
};

using ValueFieldSinkHandler = PaintedSinkHandler<ValueFieldPainter>;
using ScreenOvalSinkHandler = PaintedSinkHandler<ScreenOvalPainter>;

class OpenBoxSinkHandler : public BlockHandler
{
public:
    std::optional<QStringList> inputPortLabels() override { return unlabelled(1); }
    // appearance() dereferences this pointer, so bind() must come first and the block must outlive
    // its use here.
    void bind(BlockElement& block, const Platform::Version&) override { m_block = &block; }
    BlockAppearance appearance() override
    {
        // The option adds a half turn: an angle of 90 becomes 270 with it. The sum isn't brought
        // back below 360, so 270 becomes 450.
        const int angle = m_block->angle() + (m_block->option() ? 180 : 0);
        return BlockAppearance(QString(),
                               std::make_shared<OutlinedGlyphPainter>(
                                   GlyphPainter::rotateAll(BlockGlyphs::openBox(), angle)),
                               PortLayout::SIDES, false);
    }

private:
    BlockElement* m_block = nullptr;
};

class OctagonSinkHandler : public BlockHandler
{
public:
    std::optional<QStringList> inputPortLabels() override { return unlabelled(1); }
    BlockAppearance appearance() override
    {
        return BlockAppearance(BlockTexts::OCTAGON_CAPTION,
                               std::make_shared<GlyphOnlyPainter>(BlockGlyphs::octagon()),
                               PortLayout::SIDES, false);
    }
};

class ScreenSinkHandler : public PortedBlockHandler
{
public:
    std::optional<QStringList> inputPortLabels() override
    {
        const int count = Internal::parseCount(m_count.value());
        QStringList labels;
        labels.reserve(count);
        // The ports share one label, so a count of 3 gives three equal entries and 0 gives an
        // empty list.
        for (int i = 0; i < count; ++i)
            labels.append(BlockTexts::SCREEN_INPUT_LABEL);
        return labels;
    }
    BlockAppearance appearance() override
    {
        return BlockAppearance(QString(),
                               std::make_shared<OutlinedGlyphPainter>(BlockGlyphs::screen()),
                               PortLayout::SIDES, false);
    }

protected:
    void declareParameters(HandlerParameters& parameters) override
    {
        parameters.declare(ModelFormat::NUM_INPUT_PORTS_KEY, m_count);
    }

private:
    TextValue m_count;
};

} // namespace

namespace Catalogue {

void fileSinkHandlers(QHash<QString, BlockHandlerFactory>& byType,
                      QHash<QString, BlockHandlerFactory>& subHandlers)
{
    byType.insert(ModelFormat::TERMINATOR_TYPE, factory<OpenBoxSinkHandler>());
    byType.insert(ModelFormat::DISPLAY_TYPE, factory<ValueFieldSinkHandler>());
    byType.insert(ModelFormat::STOP_TYPE, factory<OctagonSinkHandler>());
    byType.insert(ModelFormat::SCOPE_TYPE, factory<ScreenSinkHandler>());
    // Keyed by library block, not by block type, hence the second table.
    subHandlers.insert(ModelFormat::SCREEN_OVAL_LIBRARY_BLOCK, factory<ScreenOvalSinkHandler>());
}

} // namespace Catalogue

} // namespace Kelvane::BlockDiagram
