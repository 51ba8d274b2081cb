#pragma once

// Generated pairs of models with known differences, for the comparison's tests, its
// benchmark and modelstats --compare.

#include <differs/blockdiagram/model/tests/modelbuilder.h>

#include <memory>

namespace Kelvane::BlockDiagram::Testing {

/// `count` gain blocks in one system, each joined to the next by a line.
inline ModelBuilder flatModel(int count)
{
    ModelBuilder builder;
    builder.modelName = QStringLiteral("flat");
    QString previous;
    for (int i = 0; i < count; ++i) {
        BlockSpec block;
        block.type = QStringLiteral("Gain");
        block.name = QStringLiteral("Block %1").arg(i);
        block.left = 50 * (i % 100);
        block.top = 50 * (i / 100);
        block.right = block.left + 30;
        block.bottom = block.top + 30;
        builder.root.blocks.push_back(block);
        if (!previous.isEmpty()) {
            builder.root.lines.push_back({QString(),
                                          previous,
                                          QStringLiteral("1"),
                                          block.name,
                                          QStringLiteral("1"),
                                          QStringLiteral("[10, 0; 0, 10]"),
                                          {}});
        }
        previous = block.name;
    }
    return builder;
}

/// `count` blocks spread over `depth` nested systems: each level a chain of count / depth
/// blocks whose last block is the subsystem that holds the next level.
inline ModelBuilder deepModel(int count, int depth)
{
    ModelBuilder builder;
    builder.modelName = QStringLiteral("deep");
    const int perLevel = std::max(1, count / depth);
    std::shared_ptr<SystemSpec> inner;
    for (int level = depth - 1; level >= 0; --level) {
        auto system = std::make_shared<SystemSpec>(flatModel(perLevel).root);
        for (BlockSpec& block : system->blocks)
            block.name = QStringLiteral("L%1 %2").arg(level).arg(block.name);
        for (LineSpec& line : system->lines) {
            line.srcBlock = QStringLiteral("L%1 %2").arg(level).arg(line.srcBlock);
            line.dstBlock = QStringLiteral("L%1 %2").arg(level).arg(line.dstBlock);
        }
        if (inner) {
            system->blocks.back().type = QStringLiteral("SubSystem");
            system->blocks.back().system = inner;
        }
        inner = system;
    }
    builder.root = *inner;
    return builder;
}

inline BlockSpec lonelyBlock(const QString& name, int at)
{
    BlockSpec block;
    block.type = QStringLiteral("Gain");
    block.name = name;
    block.left = at;
    block.top = at;
    block.right = at + 30;
    block.bottom = at + 30;
    return block;
}

/// The left side of a pair: ModelBuilder::generated (at least 1,000 blocks) and one block
/// without lines.
inline ModelBuilder pairLeft(int count)
{
    ModelBuilder model = ModelBuilder::generated(count);
    model.root.blocks.push_back(lonelyBlock(QStringLiteral("Lonely"), 9000));
    return model;
}

/// The right side of a pair over pairLeft: three blocks of the root system renamed
/// (CHANGED); inside the subsystem "Block 509" a block renamed (CHANGED), inside "Block 609"
/// a block added (ONE_SIDED), inside "Block 709" the line left out (ONE_SIDED), each
/// subsystem then CONTAINS_CHANGES; the lonely block left out (ONE_SIDED).
inline ModelBuilder pairRight(ModelBuilder model)
{
    const auto rename = [](SystemSpec& system, const QString& from, const QString& to) {
        for (BlockSpec& block : system.blocks) {
            if (block.name == from)
                block.name = to;
        }
        for (LineSpec& line : system.lines) {
            if (line.srcBlock == from)
                line.srcBlock = to;
            if (line.dstBlock == from)
                line.dstBlock = to;
        }
    };
    for (const int i : {100, 200, 300})
        rename(model.root, QStringLiteral("Block %1").arg(i), QStringLiteral("Changed %1").arg(i));
    for (BlockSpec& block : model.root.blocks) {
        // The insides are shared with the left model's builder: copied before a change.
        if (block.name == QStringLiteral("Block 509")) {
            block.system = std::make_shared<SystemSpec>(*block.system);
            rename(*block.system, QStringLiteral("Out1"), QStringLiteral("Out9"));
        } else if (block.name == QStringLiteral("Block 609")) {
            block.system = std::make_shared<SystemSpec>(*block.system);
            block.system->blocks.push_back(lonelyBlock(QStringLiteral("Extra"), 300));
        } else if (block.name == QStringLiteral("Block 709")) {
            block.system = std::make_shared<SystemSpec>(*block.system);
            block.system->lines.clear();
        }
    }
    model.root.blocks.pop_back();
    return model;
}

} // namespace Kelvane::BlockDiagram::Testing
