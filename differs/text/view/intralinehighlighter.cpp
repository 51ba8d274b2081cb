/*
 * Turns the character comparison of two lines into coloured ranges for one two-line text. The
 * comparison reports through the four callbacks, which pass the same state to transition for both
 * sides, so the two range lists grow in step. absorbShortMatches relies on this when it merges at
 * one index in both lists. The sides and the id counter are working state that computeStyles
 * resets at its start, so calls on one object must not overlap.
 */
#include "intralinehighlighter.h"

#include "textdiffcolors.h"

#include <core/services/failures/failures.h>

#include <algorithm>

namespace Kelvane::TextView {

IntraLineHighlighter::IntraLineHighlighter(int capacity)
    : Compare::CharDiffer(capacity)
    , m_capacity(capacity)
{ }

IntraLineHighlighter::~IntraLineHighlighter() = default;

// Closes the open run just before `position` and opens the next; a call with the state unchanged
// lets the run go on. Matching at 0, Differing at 4 and None at 6 give a white range of 4 and a
// red one of 2. A run of length 0 is kept for now, so that both sides have equally many ranges.
void IntraLineHighlighter::transition(Side& side, int position, State state)
{
    if (state == side.state) {
        // Closing a side that never had a character: one empty grey range stands for it.
        if (state == None)
            side.ranges.push_back(
                {m_nextId++, {0, 0, TextDiffColors::black(), TextDiffColors::padding()}});
        return;
    }
    if (side.state != None) {
        side.ranges.push_back({m_nextId++,
                               {side.runStart, position - side.runStart, TextDiffColors::black(),
                                side.state == Differing ? TextDiffColors::differenceCurrent()
                                                        : TextDiffColors::white()}});
    }
    side.state = state;
    side.runStart = position;
}

void IntraLineHighlighter::transitionBoth(int indexA, int indexB, State state)
{
    transition(m_left, indexA, state);
    transition(m_right, indexB, state);
}

void IntraLineHighlighter::onChanged(int indexA, int indexB)
{
    transitionBoth(indexA, indexB, Differing);
}

void IntraLineHighlighter::onMatch(int indexA, int indexB)
{
    transitionBoth(indexA, indexB, Matching);
}

void IntraLineHighlighter::onOnlyA(int indexA, int indexB)
{
    transitionBoth(indexA, indexB, Differing);
}

void IntraLineHighlighter::onOnlyB(int indexA, int indexB)
{
    transitionBoth(indexA, indexB, Differing);
}

void IntraLineHighlighter::absorbShortMatches(Side& side, Side& partner)
{
    // Ids are collected rather than indices, since each merge shifts the ranges behind it. Lengths
    // are judged as they were before the first merge of this pass.
    std::vector<int> marked;
    const std::vector<Range>& ranges = side.ranges;
    for (std::size_t i = 1; i + 1 < ranges.size(); ++i) {
        const StyleRange& range = ranges[i].style;
        if (range.background == TextDiffColors::white() && range.length < 3
            && (range.length < ranges[i - 1].style.length
                || range.length < ranges[i + 1].style.length))
            marked.push_back(ranges[i].id);
    }
    const auto merge = [](std::vector<Range>& list, std::size_t i) {
        // The range before the match takes in the match and the range after it, and keeps its own
        // id and colour: red 4, white 1, red 2 become one red 7.
        list[i - 1].style.length += list[i].style.length + list[i + 1].style.length;
        list.erase(list.begin() + static_cast<std::ptrdiff_t>(i),
                   list.begin() + static_cast<std::ptrdiff_t>(i + 2));
    };
    for (const int id : marked) {
        const auto found = std::find_if(side.ranges.begin(), side.ranges.end(),
                                        [id](const Range& range) { return range.id == id; });
        if (found == side.ranges.end())
            continue;
        const auto i = static_cast<std::size_t>(found - side.ranges.begin());
        if (i == 0 || i + 1 >= side.ranges.size() || i + 1 >= partner.ranges.size())
            continue;
        merge(side.ranges, i);
        merge(partner.ranges, i);
    }
}

std::vector<StyleRange> IntraLineHighlighter::computeStyles(const QString& left,
                                                            const QString& right)
{
    m_left = Side();
    m_right = Side();
    m_nextId = 0;
    load(left, right);
    emitDifferences();
    // Each side is closed where its comparison ended; what lies beyond is marked apart, since
    // nothing is known about it.
    const int comparedLeft = std::min<int>(int(left.size()), m_capacity);
    const int comparedRight = std::min<int>(int(right.size()), m_capacity);
    transition(m_left, comparedLeft, None);
    transition(m_right, comparedRight, None);
    if (m_left.ranges.size() != m_right.ranges.size())
        throw Core::UncheckedFailure(
            QStringLiteral("The character runs of the two lines differ in number (%1 and %2)")
                .arg(m_left.ranges.size())
                .arg(m_right.ranges.size()));
    absorbShortMatches(m_left, m_right);
    // A second pass is needed because the neighbours of a match can be longer than it on the right
    // side only.
    absorbShortMatches(m_right, m_left);

    const auto finish = [](std::vector<Range>& ranges, int compared, int length) {
        // One range stays even when all are empty, because result.back() below needs it.
        for (auto it = ranges.begin(); it != ranges.end() && ranges.size() > 1;) {
            if (it->style.length == 0)
                it = ranges.erase(it);
            else
                ++it;
        }
        // With a capacity of 256, a line of 300 characters gets a last range that starts at 256
        // and is 44 long.
        if (length > compared)
            ranges.push_back(
                {-1,
                 {compared, length - compared, TextDiffColors::black(), notComparedBackground()}});
    };
    finish(m_left.ranges, comparedLeft, int(left.size()));
    finish(m_right.ranges, comparedRight, int(right.size()));

    std::vector<StyleRange> result;
    for (const Range& range : m_left.ranges)
        result.push_back(range.style);
    result.back().length += 1;
    // The LF takes one place, so after a left text of 3 characters the right one starts at 4.
    const int rowStart = result.back().start + result.back().length;
    for (const Range& range : m_right.ranges) {
        StyleRange style = range.style;
        style.start += rowStart;
        result.push_back(style);
    }
    return result;
}

} // namespace Kelvane::TextView
