/*
 * Holds how a block is drawn: its caption, painter, port layout and whether port labels show. The
 * shorter constructors delegate to the full one, which rejects a null painter, so every appearance
 * has one. Caption labels come from a maker function registered at run time and shared across
 * threads under a mutex.
 */
#include "blockappearance.h"

#include "blockelement.h"

#include <core/services/failures/checks.h>

#include <mutex>

namespace Kelvane::BlockDiagram {

Graphics::~Graphics() = default;

namespace {

std::mutex s_makerMutex;
CaptionLabel::Maker s_maker = nullptr; // guarded by s_makerMutex

} // namespace

CaptionLabel::~CaptionLabel() = default;

void CaptionLabel::setMaker(Maker maker)
{
    const std::lock_guard lock(s_makerMutex);
    s_maker = maker;
}

std::unique_ptr<CaptionLabel> CaptionLabel::make(const QString& text, const QFont& font)
{
    // The pointer is copied under the lock and called after its release, so a slow maker blocks no
    // one and may itself call setMaker(). Without a maker the result is null, which callers must
    // expect.
    Maker maker = nullptr;
    {
        const std::lock_guard lock(s_makerMutex);
        maker = s_maker;
    }
    return maker ? maker(text, font) : nullptr;
}

ShapePainter::~ShapePainter() = default;

void ShapePainter::paint(Graphics& graphics, const QRect& bounds) const
{
    // Bounds of 10 by 6 are passed as 9 by 5, which puts x + width on the last column inside the
    // bounds.
    graphics.drawRectangle(bounds.x(), bounds.y(), bounds.width() - 1, bounds.height() - 1);
}

QLatin1StringView ShapePainter::kind() const
{
    return QLatin1StringView("ShapePainter");
}

BlockAppearance::BlockAppearance(const BlockElement& block)
    : BlockAppearance(block.blockType(), false)
{ }

BlockAppearance::BlockAppearance(const QString& caption, bool showPortLabels)
    : BlockAppearance(caption, plainPainter(), PortLayout::SIDES, showPortLabels)
{ }

BlockAppearance::BlockAppearance(const QString& caption,
                                 std::shared_ptr<const ShapePainter> painter, PortLayout layout,
                                 bool showPortLabels)
    : m_caption(caption)
    , m_painter(std::move(painter))
    , m_layout(layout)
    , m_showPortLabels(showPortLabels)
{
    // Checks the member, since the parameter has been moved from and is null by now.
    if (!m_painter)
        throw Core::Checks::badNullArgument();
}

std::shared_ptr<const ShapePainter> BlockAppearance::plainPainter()
{
    // One painter is shared by all plain appearances; it is const, and its initialisation is
    // thread-safe as a local static.
    static const auto plain = std::make_shared<const ShapePainter>();
    return plain;
}

} // namespace Kelvane::BlockDiagram
