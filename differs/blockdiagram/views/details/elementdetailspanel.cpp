/*
 * Puts a header with icon, text and expand and collapse buttons above a single tree and fills both
 * from one element, the header through the label provider and the tree through a handle.
 */
#include "elementdetailspanel.h"

#include <differs/blockdiagram/comparison/detailscontentprovider.h>

#include <core/tree/view/simpletreeview.h>

#include <QGridLayout>
#include <QLabel>
#include <QToolBar>

namespace Kelvane::BlockDiagram {

ElementDetailsPanel::ElementDetailsPanel(QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("elementDetailsPanel"));
    auto* layout = new QGridLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_icon = new QLabel(this);
    m_icon->setFixedWidth(20);
    m_icon->setAlignment(Qt::AlignCenter);
    m_text = new QLabel(this);
    auto* toolBar = new QToolBar(this);
    toolBar->setIconSize(QSize(16, 16));
    toolBar->setStyleSheet(QStringLiteral("QToolBar { border: 0px; }"));
    m_tree = new TreeView::SimpleTreeView(this, QAbstractItemView::SingleSelection, m_contents,
                                          m_labelProvider);
    toolBar->addAction(m_tree->createExpandAllAction(this));
    toolBar->addAction(m_tree->createCollapseAllAction(this));
    layout->addWidget(m_icon, 0, 0);
    layout->addWidget(m_text, 0, 1);
    layout->addWidget(toolBar, 0, 2);
    layout->addWidget(m_tree, 1, 0, 1, 3);
    // Spare width goes to the text column and spare height to the tree row.
    layout->setColumnStretch(1, 1);
    layout->setRowStretch(1, 1);
}

ElementDetailsPanel::~ElementDetailsPanel() = default;

// Hides QWidget::show() by name, so a call without an argument on this type must name the base
// class.
void ElementDetailsPanel::show(const DiagramElement* element)
{
    // A null element gives the text "(none)" and a null icon name.
    const ElementLabelProvider::Label label = ElementLabelProvider::labelOf(element);
    const QIcon image = m_labelProvider.iconNamed(label.icon);
    // An empty pixmap clears the picture of the element shown before.
    m_icon->setPixmap(image.isNull() ? QPixmap() : image.pixmap(16, 16));
    m_text->setText(label.text);
    m_tree->setInput(DetailsContentProvider::handle(element));
}

} // namespace Kelvane::BlockDiagram
