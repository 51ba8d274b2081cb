#pragma once

#include <core/link/protocol/protocol_export.h>

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace Kelvane::Link {

/// One entry of a menu tree: a text, an optional image path, an enabled flag and the
/// entries below it in the order they were added. A root is owned by its caller; every
/// other node by its parent, so dropping a root drops the whole tree.
///
/// The tree travels as menu lines: one line per node in pre-order, each the node's depth in
/// asterisks, then its text, its image path (or the null marker) and "enabled" or
/// "disabled", separated by commas. Every node is checked when it is made, so a tree can
/// always be written as lines: its text is not empty, does not start with an asterisk and
/// holds no comma, its image path holds no comma, and its parent is enabled. A refused
/// node fails with an IllegalArgument and nothing is made.
///
/// Not synchronised: a tree is built on one thread and then only read.
class KELVANE_LINK_PROTOCOL_EXPORT MenuModel
{
public:
    /// A path relative to the images folder; none for an entry without an image.
    using ImagePath = std::optional<std::u16string>;

    MenuModel(const MenuModel&) = delete;
    MenuModel& operator=(const MenuModel&) = delete;
    ~MenuModel();

    /// A new root.
    static std::unique_ptr<MenuModel>
    create(std::u16string text, ImagePath imagePath = std::nullopt, bool enabled = true);
    /// A new root without an image.
    static std::unique_ptr<MenuModel> create(std::u16string text, bool enabled);
    /// Keeps an image path literal from turning into the enabled flag.
    static std::unique_ptr<MenuModel> create(std::u16string text, const char16_t* imagePath,
                                             bool enabled = true);
    /// A new node appended to this node's children; this node owns it.
    MenuModel& addChild(std::u16string text, ImagePath imagePath = std::nullopt,
                        bool enabled = true);
    /// A new child without an image.
    MenuModel& addChild(std::u16string text, bool enabled);
    MenuModel& addChild(std::u16string text, const char16_t* imagePath, bool enabled = true);

    /// The node of one menu line without its asterisks, as a new root.
    static std::unique_ptr<MenuModel> fromLine(std::u16string_view line);
    /// The node of one menu line without its asterisks, appended to `parent`.
    static MenuModel& fromLine(MenuModel& parent, std::u16string_view line);
    /// The tree of a list of menu lines; the first line is the root. Should the lines hold
    /// several trees (a later line without asterisks), the last one.
    static std::unique_ptr<MenuModel> fromLines(const std::vector<std::u16string>& lines);

    /// The node that holds this one; null for a root.
    const MenuModel* parent() const { return m_parent; }
    const std::u16string& text() const { return m_text; }
    const ImagePath& imagePath() const { return m_imagePath; }
    bool isEnabled() const { return m_enabled; }
    /// The children in the order they were added; empty when there are none.
    std::vector<const MenuModel*> children() const;
    std::vector<MenuModel*> children();
    bool hasChildren() const { return !m_children.empty(); }

    /// The texts from the root down to this node joined by commas.
    std::u16string path() const;
    /// This node's menu line at depth 0 (no asterisks).
    std::u16string toLine() const;
    /// The lines of this node (at depth 0) and of every node below it, in pre-order.
    std::vector<std::u16string> toLines() const;

private:
    MenuModel(MenuModel* parent, std::u16string text, ImagePath imagePath, bool enabled);

    static void check(const MenuModel* parent, const std::u16string& text,
                      const ImagePath& imagePath);
    MenuModel& adopt(std::unique_ptr<MenuModel> child);
    void appendLines(std::vector<std::u16string>& lines, std::size_t depth) const;

    MenuModel* m_parent;
    std::u16string m_text;
    ImagePath m_imagePath;
    bool m_enabled;
    std::vector<std::unique_ptr<MenuModel>> m_children;
};

} // namespace Kelvane::Link
