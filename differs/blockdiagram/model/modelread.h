#pragma once

#include <core/services/collections/treenode.h>

#include <QString>
#include <QtGlobal>

#include <exception>
#include <memory>
#include <vector>

namespace Kelvane::BlockDiagram {

/// Bounds that a model file cannot make the readers exceed, whatever it declares: a file
/// beyond them stops being read with a problem, keeping what was read before.
namespace ReadLimits {
/// Bytes of content read, after inflating.
inline constexpr qint64 MAX_CONTENT_BYTES = qint64(512) << 20;
/// Bytes of one value (or one line of the text form, or one XML token).
inline constexpr qint64 MAX_VALUE_BYTES = qint64(64) << 20;
/// Sections inside each other; deeper files are not models, and the tree's destruction and
/// walks recurse once per level.
inline constexpr int MAX_SECTION_DEPTH = 1000;
/// The largest port number a line may refer to; ports are made up to it.
inline constexpr int MAX_PORT_NUMBER = 10000;
/// Sections and parameters of one file together (in the archive form, of all its parts).
/// Every node costs about a hundred bytes of memory however few bytes the file spends on it
/// (an empty element takes four), so the content limit alone does not bound the tree. Real
/// models hold about 45,000 a megabyte of XML; this admits some 60 MB of model.
inline constexpr qint64 MAX_TREE_NODES = 3'000'000;
/// Parts of one package (entries of a zipped file, marked parts of a text file). Real models
/// have one a system and chart, some hundreds; each costs a name and a table entry however
/// few bytes the file spends on it, so the content limit alone does not bound them.
inline constexpr qsizetype MAX_PARTS = 100000;
/// The failure message of a package beyond MAX_PARTS.
inline QString tooManyPartsText()
{
    return QStringLiteral("The model file holds more than %1 parts").arg(MAX_PARTS);
}
/// The failure message of a file beyond MAX_TREE_NODES.
inline QString tooManyNodesText()
{
    return QStringLiteral("The model holds more than %1 sections and parameters")
        .arg(MAX_TREE_NODES);
}
/// Numbered ports are made up to the highest number that a line or the catalogue names, so
/// a short file could ask for millions. A document makes at most this many, plus
/// PORTS_PER_NODE for every node of its text tree, which no real model comes near.
inline constexpr qint64 MIN_PORT_BUDGET = 100000;
inline constexpr qint64 PORTS_PER_NODE = 4;
} // namespace ReadLimits

/// What a reader gives: the text tree and, when the read stopped early, why. The tree then
/// holds what was read up to the failure.
struct ModelRead
{
    std::unique_ptr<Core::TreeNode> root;
    /// A ParseProblem naming the path and the line (or the XML position); null when the
    /// whole file was read.
    std::exception_ptr failure;
    /// What the read left out of the file while it read the rest (in the archive form, a
    /// package part that is missing or not of the layout expected), each a failure that
    /// names what it left out.
    std::vector<std::exception_ptr> omissions;
    /// Whether the tree was read from the parts of a package (a zip archive or the package
    /// text form): it then binds as the archive form, whatever the file's name says.
    bool packaged = false;
};

} // namespace Kelvane::BlockDiagram
