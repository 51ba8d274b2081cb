/*
 * Builds menu trees and converts them to and from lines of text, one per node, with leading
 * asterisks giving the depth. Reading cuts a line into three fields and then goes through the same
 * create and addChild calls as code that builds a menu directly, so check guards both ways in.
 * Each node owns its children and points back to its parent without owning it; path and fromLines
 * climb these pointers. Writing walks the tree with parents before children, the order that
 * fromLines needs.
 */
#include "menumodel.h"

#include "illegalargument.h"
#include "menuvocabulary.h"

#include <algorithm>

namespace Kelvane::Link {

namespace {

/// What one menu line says about its node.
struct LineFields
{
    std::u16string text;
    MenuModel::ImagePath imagePath;
    bool enabled = true;
};

std::u16string quotedText(std::u16string_view text)
{
    return u"'" + std::u16string(text) + u"'";
}

// With the separator shown as |, "a|b|c" gives three fields, "a||c" gives three with an empty
// middle one, and "a|b|" gives two. An empty line gives one empty field. The views point into the
// caller's text and are valid only as long as it is.
std::vector<std::u16string_view> cutAtSeparators(std::u16string_view line)
{
    std::vector<std::u16string_view> fields;
    std::size_t start = 0;
    for (;;) {
        const std::size_t end = line.find(MenuVocabulary::SEPARATOR, start);
        if (end == std::u16string_view::npos) {
            fields.push_back(line.substr(start));
            break;
        }
        fields.push_back(line.substr(start, end - start));
        start = end + MenuVocabulary::SEPARATOR.size();
    }
    // A separator that ends the line opens no further field.
    if (fields.size() > 1 && fields.back().empty())
        fields.pop_back();
    return fields;
}

// Splits one line, already without its asterisks, into its fields. The text itself is not judged
// here; check does that when the node is made.
LineFields parseLine(std::u16string_view line)
{
    if (line.empty())
        throw IllegalArgument(u"The text cannot be null.");
    const std::vector<std::u16string_view> fields = cutAtSeparators(line);
    if (fields.size() != 3) {
        const std::u16string separator(MenuVocabulary::SEPARATOR);
        throw IllegalArgument(u"Unable to parse " + quotedText(line) + u".  Should be 'text"
                              + separator + u"imagepath" + separator + u"enabled/disabled'");
    }
    LineFields parsed;
    parsed.text = std::u16string(fields[0]);
    // The marker word stands for no image path and leaves the optional unset. An empty middle
    // field is different: it gives a path that is present but empty.
    if (fields[1] != MenuVocabulary::NULL_MARKER)
        parsed.imagePath = std::u16string(fields[1]);
    if (fields[2] == MenuVocabulary::DISABLED)
        parsed.enabled = false;
    else if (fields[2] == MenuVocabulary::ENABLED)
        parsed.enabled = true;
    else
        throw IllegalArgument(u"Must be either 'enabled' or 'disabled', this is "
                              + quotedText(fields[2]));
    return parsed;
}

// Decimal digits are ASCII, so widening each char gives the right UTF-16 unit.
std::u16string decimal(std::size_t value)
{
    const std::string digits = std::to_string(value);
    return std::u16string(digits.begin(), digits.end());
}

// Returns the exception instead of throwing it, so that the throw stays visible at the caller.
IllegalArgument malformedLine(std::u16string_view line)
{
    return IllegalArgument(u"Malformed menu line: " + quotedText(line));
}

} // namespace

// Checks nothing itself; create and addChild call check first. The new node knows its parent, but
// the parent learns of it only through adopt.
MenuModel::MenuModel(MenuModel* parent, std::u16string text, ImagePath imagePath, bool enabled)
    : m_parent(parent)
    , m_text(std::move(text))
    , m_imagePath(std::move(imagePath))
    , m_enabled(enabled)
{ }

MenuModel::~MenuModel() = default;

// Keeps every new node writable as a line: a leading asterisk would be read back as depth, and a
// separator inside a field would add a field. A disabled parent takes no children; a null parent
// means a root.
void MenuModel::check(const MenuModel* parent, const std::u16string& text,
                      const ImagePath& imagePath)
{
    const std::u16string separator(MenuVocabulary::SEPARATOR);
    if (parent && !parent->isEnabled())
        throw IllegalArgument(u"The parent menu, " + quotedText(parent->text())
                              + u", is disabled.");
    // Must come before the next test, since front() on an empty string is undefined.
    if (text.empty())
        throw IllegalArgument(u"A MenuModel must always have text.");
    if (text.front() == MenuVocabulary::DEPTH_MARK)
        throw IllegalArgument(u"Text can't start with an asterisk: " + text);
    if (text.find(separator) != std::u16string::npos)
        throw IllegalArgument(u"Text can't contain the " + quotedText(separator) + u" character: "
                              + text);
    if (imagePath && imagePath->find(separator) != std::u16string::npos)
        throw IllegalArgument(u"ImagePath can't contain the " + quotedText(separator)
                              + u" character: " + *imagePath);
}

std::unique_ptr<MenuModel> MenuModel::create(std::u16string text, ImagePath imagePath, bool enabled)
{
    check(nullptr, text, imagePath);
    return std::unique_ptr<MenuModel>(
        new MenuModel(nullptr, std::move(text), std::move(imagePath), enabled));
}

std::unique_ptr<MenuModel> MenuModel::create(std::u16string text, bool enabled)
{
    return create(std::move(text), std::nullopt, enabled);
}

// A null pointer means no image path. Without this overload a string literal given as the path
// could convert to bool and select the overload above.
std::unique_ptr<MenuModel> MenuModel::create(std::u16string text, const char16_t* imagePath,
                                             bool enabled)
{
    return create(std::move(text), imagePath ? ImagePath(imagePath) : std::nullopt, enabled);
}

MenuModel& MenuModel::addChild(std::u16string text, ImagePath imagePath, bool enabled)
{
    check(this, text, imagePath);
    return adopt(std::unique_ptr<MenuModel>(
        new MenuModel(this, std::move(text), std::move(imagePath), enabled)));
}

MenuModel& MenuModel::addChild(std::u16string text, bool enabled)
{
    return addChild(std::move(text), std::nullopt, enabled);
}

MenuModel& MenuModel::addChild(std::u16string text, const char16_t* imagePath, bool enabled)
{
    return addChild(std::move(text), imagePath ? ImagePath(imagePath) : std::nullopt, enabled);
}

// Expects a child whose parent pointer already names this node. The vector holds pointers, so the
// returned reference stays valid when later children make it grow.
MenuModel& MenuModel::adopt(std::unique_ptr<MenuModel> child)
{
    m_children.push_back(std::move(child));
    return *m_children.back();
}

std::unique_ptr<MenuModel> MenuModel::fromLine(std::u16string_view line)
{
    LineFields fields = parseLine(line);
    return create(std::move(fields.text), std::move(fields.imagePath), fields.enabled);
}

// Adding goes through addChild, so a line below a disabled parent fails even if the line itself is
// well formed.
MenuModel& MenuModel::fromLine(MenuModel& parent, std::u16string_view line)
{
    LineFields fields = parseLine(line);
    return parent.addChild(std::move(fields.text), std::move(fields.imagePath), fields.enabled);
}

std::unique_ptr<MenuModel> MenuModel::fromLines(const std::vector<std::u16string>& lines)
{
    if (lines.empty())
        throw IllegalArgument(u"A menu needs at least one line.");
    // Only the tree being read is kept: a line without asterisks starts a new tree, and the
    // result is the last one.
    std::unique_ptr<MenuModel> root;
    MenuModel* previous = nullptr;
    std::size_t previousDepth = 0;
    for (const std::u16string& line : lines) {
        // find_first_not_of gives npos for an empty line or one of asterisks alone. min brings
        // that down to the line's length, so a single comparison catches both cases.
        const std::size_t depth
            = std::min(line.find_first_not_of(MenuVocabulary::DEPTH_MARK), line.size());
        if (depth == line.size())
            throw malformedLine(line);

        MenuModel* parent = nullptr;
        // Same depth means a sibling of the previous node. For the first line there is no previous
        // node, so the parent stays null and a root is made.
        if (depth == previousDepth) {
            parent = previous ? previous->m_parent : nullptr;
        } else if (depth == previousDepth + 1) {
            parent = previous;
        } else if (depth < previousDepth) {
            // After nodes A, *B and **C, a line at depth 1 starts from C's parent B and climbs one
            // level to A, so the new node becomes B's sibling. A line at depth 0 climbs two levels
            // and ends at null, which starts a new tree.
            parent = previous->m_parent;
            for (std::size_t level = depth; level < previousDepth; ++level) {
                // The chain of parents may run out before the climb is done; the next step would
                // then dereference null.
                if (!parent)
                    throw malformedLine(line);
                parent = parent->m_parent;
            }
        } else {
            // Going deeper is possible by one level at a time: depth 3 after depth 1 would leave
            // the node without a parent at depth 2.
            throw IllegalArgument(u"lastDepth=" + decimal(previousDepth) + u" depth="
                                  + decimal(depth));
        }

        const std::u16string_view rest = std::u16string_view(line).substr(depth);
        if (parent) {
            previous = &fromLine(*parent, rest);
        } else {
            // Assigning destroys the tree read so far, and previous may still point into it. It
            // must be set to the new root before the next line uses it.
            root = fromLine(rest);
            previous = root.get();
        }
        previousDepth = depth;
    }
    return root;
}

// Lists the children in the order they were added. The pointers are borrowed and end with this
// node; the vector is a copy, so changing it does not change the menu.
std::vector<const MenuModel*> MenuModel::children() const
{
    std::vector<const MenuModel*> kids;
    kids.reserve(m_children.size());
    for (const auto& child : m_children)
        kids.push_back(child.get());
    return kids;
}

std::vector<MenuModel*> MenuModel::children()
{
    std::vector<MenuModel*> kids;
    kids.reserve(m_children.size());
    for (const auto& child : m_children)
        kids.push_back(child.get());
    return kids;
}

// Recurses up to the root, whose text comes first, and puts the separator between levels.
std::u16string MenuModel::path() const
{
    if (!m_parent)
        return m_text;
    return m_parent->path() + std::u16string(MenuVocabulary::SEPARATOR) + m_text;
}

// Writes the form that parseLine reads, without the depth. A missing image path becomes the marker
// word, which keeps the field count at three.
std::u16string MenuModel::toLine() const
{
    const std::u16string separator(MenuVocabulary::SEPARATOR);
    return m_text + separator
        + (m_imagePath ? *m_imagePath : std::u16string(MenuVocabulary::NULL_MARKER)) + separator
        + std::u16string(m_enabled ? MenuVocabulary::ENABLED : MenuVocabulary::DISABLED);
}

std::vector<std::u16string> MenuModel::toLines() const
{
    std::vector<std::u16string> lines;
    appendLines(lines, 0);
    return lines;
}

// Each node goes in before its children, and these one level deeper. A root A with child B that
// has child C gives depths 0, 1 and 2, so the depth never rises by more than one between lines.
void MenuModel::appendLines(std::vector<std::u16string>& lines, std::size_t depth) const
{
    lines.push_back(std::u16string(depth, MenuVocabulary::DEPTH_MARK) + toLine());
    for (const auto& child : m_children)
        child->appendLines(lines, depth + 1);
}

} // namespace Kelvane::Link
