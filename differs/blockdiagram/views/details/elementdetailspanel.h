#pragma once

#include "detailstreeaccessor.h"

#include <differs/blockdiagram/views/elementlabelprovider.h>
#include <differs/blockdiagram/views/views_export.h>

#include <QWidget>

class QLabel;

namespace Kelvane::TreeView {
class SimpleTreeView;
}

namespace Kelvane::BlockDiagram {

class DiagramElement;

/// The raw parameters of one element in a tree: its entries, or for a chart object every
/// leaf and subsection of its section. UI thread only.
class KELVANE_BLOCKDIAGRAM_VIEWS_EXPORT ElementDetailsPanel : public QWidget
{
    Q_OBJECT
public:
    explicit ElementDetailsPanel(QWidget* parent);
    ~ElementDetailsPanel() override;

    /// Shows the element (not owned; it must outlive the next show).
    void show(const DiagramElement* element);

    TreeView::SimpleTreeView* tree() const { return m_tree; }
    QLabel* icon() const { return m_icon; }
    QLabel* text() const { return m_text; }

private:
    DetailsTreeAccessor m_contents;
    ElementLabelProvider m_labelProvider;
    QLabel* m_icon;
    QLabel* m_text;
    TreeView::SimpleTreeView* m_tree;
};

} // namespace Kelvane::BlockDiagram
