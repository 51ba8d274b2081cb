#include "pairtreewidget.h"

#include "treelabelprovider.h"

#include <QHeaderView>

namespace Kelvane::TreeView {

TreeLabelProvider::~TreeLabelProvider() = default;

QIcon TreeLabelProvider::icon(Tree::Element) const
{
    return {};
}

PairTreeWidget::PairTreeWidget(QWidget* parent)
    : QTreeWidget(parent)
{
    setColumnCount(1);
    setHeaderHidden(true);
    setUniformRowHeights(true);
    setRootIsDecorated(true);
    setAlternatingRowColors(false);
    setItemDelegate(new StateColourDelegate(this));
}

PairTreeWidget::~PairTreeWidget() = default;

StateColourDelegate::StateColourDelegate(QObject* parent)
    : QStyledItemDelegate(parent)
{ }

StateColourDelegate::~StateColourDelegate() = default;

void StateColourDelegate::initStyleOption(QStyleOptionViewItem* option,
                                          const QModelIndex& index) const
{
    QStyledItemDelegate::initStyleOption(option, index);
    const QVariant foreground = index.data(Qt::ForegroundRole);
    if (foreground.canConvert<QBrush>()) {
        const QBrush brush = foreground.value<QBrush>();
        option->palette.setBrush(QPalette::HighlightedText, brush);
        // A light selection behind the coloured text keeps it readable.
        QColor highlight = option->palette.color(QPalette::Highlight);
        highlight.setAlpha(70);
        option->palette.setColor(QPalette::Highlight, highlight);
    }
}

} // namespace Kelvane::TreeView
