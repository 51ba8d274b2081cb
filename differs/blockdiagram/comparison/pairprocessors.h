#pragma once

#include <differs/blockdiagram/comparison/comparison_export.h>

#include <QStringList>

#include <memory>
#include <typeinfo>
#include <vector>

namespace Kelvane::Tree {
class PairNode;
}

namespace Kelvane::BlockDiagram {

class DiagramElement;
class PairLookup;

/// Reviews the changed pairs of one element kind and turns those whose differences do not
/// count back into equal ones. Each comparison makes its own: a review keeps scratch lists.
class KELVANE_BLOCKDIAGRAM_COMPARISON_EXPORT ElementPairProcessor
{
public:
    virtual ~ElementPairProcessor();

    /// The processors of a comparison, in the order they are offered a pair.
    static std::vector<std::unique_ptr<ElementPairProcessor>>
    createAll(const PairLookup& comparison);

    /// Whether every differing parameter of the pair, also inside a section that differs
    /// only inside, is a key/value entry named in the ignore list; a section named there is
    /// left out whole.
    bool onlyIgnorableDifferences(const Tree::PairNode& node);
    const QStringList& ignoreNames() const { return m_ignoreNames; }
    /// Whether the differences of the pair do not count.
    virtual bool decide(const Tree::PairNode& node) = 0;
    /// Sets a pair of this kind whose differences do not count back to SAME; true then.
    bool review(Tree::PairNode& node);
    /// Sets an equal pair of this kind whose ends join other elements (a line reconnected
    /// with its parameters unchanged) to CHANGED; true then.
    bool reviewEqual(Tree::PairNode& node);

protected:
    ElementPairProcessor(const PairLookup& comparison, QStringList ignoreNames);
    virtual bool isOfKind(const DiagramElement* element) const = 0;
    /// Whether the pair's two elements join elements that are not each other's partners.
    virtual bool endsDiffer(const Tree::PairNode&) const { return false; }

    const PairLookup& comparison() const { return m_comparison; }
    /// Whether the chart text filed under the element is shown in a comparison with
    /// differences.
    bool chartTextDiffers(const DiagramElement* element) const;

private:
    const PairLookup& m_comparison;
    QStringList m_ignoreNames;
    std::vector<const Tree::PairNode*> m_differing;
};

} // namespace Kelvane::BlockDiagram
