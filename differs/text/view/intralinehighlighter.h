#pragma once

#include <differs/text/view/textview_export.h>

#include <core/compare/chardiffer.h>

#include <QColor>

#include <vector>

namespace Kelvane::TextView {

/// A coloured range of the strip's two-line text.
struct StyleRange
{
    int start;
    int length;
    QColor foreground;
    QColor background;
    friend bool operator==(const StyleRange&, const StyleRange&) = default;
};

/// The character comparison of one line pair for the strip: runs of matching characters on
/// white, runs of differing ones on red, each side's runs in the same structure. Short
/// matches between differences are absorbed into them, so that a lone equal character does
/// not cut a changed word. Only the first `capacity` characters of each line are compared;
/// the rest of a longer line is marked as not compared. Reuse one for many lines.
class KELVANE_DIFFERS_TEXT_VIEW_EXPORT IntraLineHighlighter : public Compare::CharDiffer
{
public:
    static constexpr int defaultCapacity = 256;
    /// The background of characters beyond the capacity.
    static QColor notComparedBackground() { return {205, 215, 235}; }

    explicit IntraLineHighlighter(int capacity = defaultCapacity);
    ~IntraLineHighlighter() override;

    /// The ranges of both texts for the text "left LF right": all left ranges (the last one
    /// also covers the LF), then all right ones, whose starts count from the strip's start.
    std::vector<StyleRange> computeStyles(const QString& left, const QString& right);

protected:
    void onChanged(int indexA, int indexB) override;
    void onMatch(int indexA, int indexB) override;
    void onOnlyA(int indexA, int indexB) override;
    void onOnlyB(int indexA, int indexB) override;

private:
    enum State { None = 0, Differing = 1, Matching = 2 };
    struct Range
    {
        int id;
        StyleRange style;
    };
    struct Side
    {
        State state = None;
        int runStart = 0;
        std::vector<Range> ranges;
    };

    void transition(Side& side, int position, State state);
    void transitionBoth(int indexA, int indexB, State state);
    void absorbShortMatches(Side& side, Side& partner);

    int m_capacity;
    Side m_left;
    Side m_right;
    int m_nextId = 0;
};

} // namespace Kelvane::TextView
