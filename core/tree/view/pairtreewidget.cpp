/*
 * Sets up a one-column tree widget and gives it a delegate that measures and paints its rows.
 * Sizing and painting both go through initStyleOption, where a selected row's colours are worked
 * out. The label provider's fallback icon is defined here too.
 */
#include "pairtreewidget.h"

#include "treelabelprovider.h"

#include <QApplication>
#include <QHeaderView>
#include <QStyle>

#include <algorithm>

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
    // The view then takes one row's height for all rows, which fits because the delegate's
    // sizeHint gives blank rows the height of filled ones.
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

QSize StateColourDelegate::sizeHint(const QStyleOptionViewItem& option,
                                    const QModelIndex& index) const
{
    QSize size = QStyledItemDelegate::sizeHint(option, index);
    // The height of a full row, whatever this one shows.
    QStyleOptionViewItem full = option;
    initStyleOption(&full, index);
    full.features |= QStyleOptionViewItem::HasDecoration | QStyleOptionViewItem::HasDisplay;
    // Only the height is read from this option, so the sample text is not shown anywhere.
    if (full.text.isEmpty())
        full.text = QStringLiteral("Xg");
    // An empty icon can leave an empty decoration size, which would make the row lower.
    if (full.decorationSize.isEmpty())
        full.decorationSize = option.decorationSize;
    const QWidget* widget = option.widget;
    QStyle* style = widget ? widget->style() : QApplication::style();
    size.setHeight(std::max(
        size.height(),
        style->sizeFromContents(QStyle::CT_ItemViewItem, &full, QSize(), widget).height()));
    return size;
}

void StateColourDelegate::initStyleOption(QStyleOptionViewItem* option,
                                          const QModelIndex& index) const
{
    QStyledItemDelegate::initStyleOption(option, index);
    const QVariant foreground = index.data(Qt::ForegroundRole);
    // A row without a foreground of its own fails this test and keeps the normal selection
    // colours.
    if (foreground.canConvert<QBrush>()) {
        const QBrush brush = foreground.value<QBrush>();
        option->palette.setBrush(QPalette::HighlightedText, brush);
        // A light selection behind the coloured text keeps it readable.
        QColor highlight = option->palette.color(QPalette::Highlight);
        // 70 of 255 is about 27 percent opaque.
        highlight.setAlpha(70);
        option->palette.setColor(QPalette::Highlight, highlight);
    }
}

} // namespace Kelvane::TreeView
