#pragma once

#include <differs/blockdiagram/views/views_export.h>

#include <core/tree/view/treelabelprovider.h>

#include <QHash>
#include <QIcon>
#include <QString>

#include <memory>
#include <mutex>

namespace Kelvane::Core {
class TreeNode;
}

namespace Kelvane::Ui {
class NamedResource;
}

namespace Kelvane::BlockDiagram {

class DiagramElement;

/// The icon and text of the elements of the block-diagram trees and of the rows of the
/// details trees (key/value entries and sections of the text tree). Icons come from the
/// bundle's image registry by name. UI thread only.
class KELVANE_BLOCKDIAGRAM_VIEWS_EXPORT ElementLabelProvider : public TreeView::TreeLabelProvider
{
public:
    /// The namespace of the bundle's images.
    static const QString IMAGES_NAMESPACE;
    static const QString MODEL_ICON;
    static const QString SYSTEM_ICON;
    static const QString BLOCK_ICON;
    static const QString CHART_LINK_ICON;
    static const QString CHART_TEXT_ICON;
    static const QString LINE_ICON;
    static const QString ANNOTATION_ICON;
    /// By element kind (the third and fourth share a pair): closed, then open.
    static const QString CHART_ELEMENT_ICONS[6];
    static const QString POINT_NODE_ICON;
    static const QString TRANSITION_ICON;
    static const QString DEFAULT_TRANSITION_ICON;
    static const QString PLACEHOLDER_ICON;
    /// The text of no element, and the name shown for a block without one.
    static const QString NO_ELEMENT_TEXT;
    static const QString NO_NAME_TEXT;
    /// What follows the name of a placeholder for an element missing on one side.
    static const QString PLACEHOLDER_SUFFIX;

    /// An icon name and a text.
    struct Label
    {
        QString icon; // null: no icon
        QString text;
    };

    ElementLabelProvider();
    ~ElementLabelProvider() override;

    /// The label of an element (null: none). Throws IllegalArgument for an element the trees
    /// do not show.
    static Label labelOf(const DiagramElement* element);
    /// The label of a row of the text tree: key=value for an entry, else the name.
    static Label labelOf(const Core::TreeNode& node);
    /// The label of a handle of either kind.
    static Label labelOf(Tree::Element element);

    QString text(Tree::Element element) const override;
    QIcon icon(Tree::Element element) const override;
    QString text(const DiagramElement* element) const { return labelOf(element).text; }
    /// The icon of the name from the bundle's images; none for a null name.
    QIcon image(const DiagramElement* element) const;
    /// Each name's icon is made once and shared: making one reads and parses its picture.
    QIcon iconNamed(const QString& name) const;

    /// The class-wide instance.
    static ElementLabelProvider& shared();

    /// The text with every line break, written as a real one or as the format's escape
    /// (a backslash and an n), as a real one: names drawn on their lines.
    static QString multiLine(const QString& text);
    /// The text with every line break, real or escaped, as one space: names in one-line
    /// places (trees, details, titles).
    static QString oneLine(const QString& text);

private:
    static Label labelOfElement(const DiagramElement* element);

    std::unique_ptr<Ui::NamedResource> m_images;
    mutable std::mutex m_iconsLock;
    mutable QHash<QString, QIcon> m_icons;
};

} // namespace Kelvane::BlockDiagram
