/*
 * Keeps the entries in m_items, whose order is the authority, while the base RowList holds a row
 * for each that refers to its entry. A click on an entry's button calls back into the list, which
 * changes m_items and then brings the base rows and the buttons' enabled state in line. Moving an
 * entry removes and adds all base rows again. An entry must outlive its base row, so removal takes
 * it out of m_items but holds it until the base row is gone.
 */
#include "orderedrowlist.h"

#include "gridflowlayout.h"
#include "uikit.h"

#include <core/services/failures/checks.h>
#include <core/ui/resources/namedresource.h>

#include <QToolButton>

#include <algorithm>
#include <utility>

namespace Kelvane::Ui {

const QString OrderedRowList::UP_IMAGE_KEY = QStringLiteral("row-up.svg");
const QString OrderedRowList::REMOVE_IMAGE_KEY = QStringLiteral("row-remove.svg");
const QString OrderedRowList::DOWN_IMAGE_KEY = QStringLiteral("row-down.svg");

OrderedRow::OrderedRow(OrderedRowList& list, std::unique_ptr<RowContent> content)
    : m_content(std::move(content))
    , m_list(list)
{
    // Tests the member, since the parameter is already empty after the move.
    if (!m_content)
        throw Core::Checks::badNullArgument();
}

OrderedRow::~OrderedRow() = default;

QWidget* OrderedRow::getControl() const
{
    return m_control.data();
}

int OrderedRow::getHeight() const
{
    return m_content->getHeight();
}

void OrderedRow::createControl(QWidget* parent)
{
    // Overwrites the earlier pointers, so the entry can be given fresh controls each time its row
    // is built again.
    m_control = new QWidget(parent);
    auto* grid = new GridFlowLayout(UiKit::gridLayout(2), m_control);

    auto* buttons = new QWidget(m_control);
    auto* column = new GridFlowLayout(UiKit::gridLayoutColumns(1), buttons);
    // The grid fills its two columns in the order of adding, so the buttons must be added before
    // the content to stand on its left.
    grid->add(buttons, UiKit::gridDataFillOne(LayoutKind::VERTICAL));

    // The buttons' actions keep plain copies of the row and the list: a "this" reached
    // through the enclosing lambda's by-reference capture would outlive this call.
    OrderedRow* const row = this;
    OrderedRowList* const list = &m_list;
    const auto makeButton
        = [&](const QString& imageKey, void (OrderedRowList::*action)(OrderedRow&)) {
              auto* button = new QToolButton(buttons);
              button->setIcon(NamedResource::coreImageDescriptor(imageKey));
              // The list is the connection's context object, so the connection ends with the list
              // and the action cannot run on a destroyed one.
              QObject::connect(button, &QToolButton::clicked, list,
                               [row, list, action] { (list->*action)(*row); });
              column->add(button);
              return button;
          };
    m_upButton = makeButton(OrderedRowList::UP_IMAGE_KEY, &OrderedRowList::moveUp);
    m_removeButton = makeButton(OrderedRowList::REMOVE_IMAGE_KEY, &OrderedRowList::removeItem);
    m_downButton = makeButton(OrderedRowList::DOWN_IMAGE_KEY, &OrderedRowList::moveDown);

    m_content->createControl(m_control);
    grid->add(m_content->getControl(), UiKit::gridDataFillBoth());
    updateMoveButtons();
}

void OrderedRow::updateMoveButtons()
{
    // A lone entry is both first and last, so both its move buttons are disabled. The empty check
    // keeps front() and back() from being called on an empty vector, and the pointer checks cover
    // an entry whose buttons are not made yet or already deleted.
    const std::vector<OrderedRow*> items = m_list.items();
    if (m_upButton)
        m_upButton->setEnabled(items.empty() || items.front() != this);
    if (m_downButton)
        m_downButton->setEnabled(items.empty() || items.back() != this);
}

OrderedRowList::OrderedRowList(QWidget* parent, bool bordered)
    : RowList(parent, bordered)
{ }

// The base rows, which go after the entries, only hold on to them and never touch them.
OrderedRowList::~OrderedRowList() = default;

RowListRow& OrderedRowList::addRow(std::unique_ptr<RowContent> content)
{
    auto wrapper = std::make_unique<OrderedRow>(*this, std::move(content));
    OrderedRow& row = *wrapper;
    // Stored before its row is added, so button states worked out meanwhile already count the new
    // entry.
    m_items.push_back(std::move(wrapper));
    RowListRow& added = addRowFor(row);
    // The entry that was last until now needs its down button enabled.
    refreshButtons();
    return added;
}

std::vector<RowContent*> OrderedRowList::getContents() const
{
    std::vector<RowContent*> contents;
    contents.reserve(m_items.size());
    for (const auto& item : m_items)
        contents.push_back(&item->content());
    return contents;
}

void OrderedRowList::clear()
{
    // The entries are kept until their rows, which refer to them, are gone.
    const std::vector<std::unique_ptr<OrderedRow>> gone = std::exchange(m_items, {});
    RowList::clear();
}

void OrderedRowList::removeRow(const RowContent& content)
{
    // Matches by address, because callers hold the inner content and not the OrderedRow around it.
    const auto found = std::find_if(m_items.begin(), m_items.end(), [&content](const auto& item) {
        return &item->content() == &content;
    });
    if (found == m_items.end())
        throw missingContent(content);
    removeItem(**found);
}

void OrderedRowList::removeItem(OrderedRow& row)
{
    // Looked up before the entry is taken out, so a missing base row throws with m_items
    // unchanged.
    RowListRow* base = rowOf(row);
    if (!base)
        throw missingContent(row);
    // Kept until its row, which refers to it, is gone.
    const std::unique_ptr<OrderedRow> gone = takeItem(row);
    base->remove();
    refreshButtons();
}

void OrderedRowList::refreshButtons()
{
    for (const auto& item : m_items)
        item->updateMoveButtons();
}

std::vector<OrderedRow*> OrderedRowList::items() const
{
    std::vector<OrderedRow*> items;
    items.reserve(m_items.size());
    for (const auto& item : m_items)
        items.push_back(item.get());
    return items;
}

void OrderedRowList::moveUp(OrderedRow& row)
{
    move(row, -1);
}

void OrderedRowList::moveDown(OrderedRow& row)
{
    move(row, +1);
}

void OrderedRowList::move(OrderedRow& row, int step)
{
    // Moving the first of [A, B, C] down gives index 0 and target 1: erasing leaves [B, C], and
    // inserting at 1 gives [B, A, C]. The target needs no correction after the erase, and for a
    // move to the end it equals the shortened size, which is a valid insert position.
    const std::size_t index = indexOf(row);
    const auto target = static_cast<std::ptrdiff_t>(index) + step;
    // The buttons that would leave the list are disabled; a call past an end does nothing.
    if (index == m_items.size() || target < 0
        || target >= static_cast<std::ptrdiff_t>(m_items.size()))
        return;
    // Held still rather than hidden: the list's parent may be the window itself.
    QWidget* screen = parentWidget() ? parentWidget() : this;
    screen->setUpdatesEnabled(false);
    std::unique_ptr<OrderedRow> moving = std::move(m_items[index]);
    m_items.erase(m_items.begin() + static_cast<std::ptrdiff_t>(index));
    m_items.insert(m_items.begin() + target, std::move(moving));
    rebuildRows();
    screen->setUpdatesEnabled(true);
}

void OrderedRowList::rebuildRows()
{
    // All base rows go before the first is added again, so that they are added in the order of
    // m_items.
    for (const auto& item : m_items) {
        RowListRow* base = rowOf(*item);
        if (!base)
            throw missingContent(*item);
        base->remove();
    }
    for (const auto& item : m_items)
        addRowFor(*item);
    refreshButtons();
}

std::size_t OrderedRowList::indexOf(const OrderedRow& row) const
{
    const auto found = std::find_if(m_items.begin(), m_items.end(),
                                    [&row](const auto& item) { return item.get() == &row; });
    // An entry that is not found yields m_items.size(), which move and takeItem test for.
    return static_cast<std::size_t>(found - m_items.begin());
}

std::unique_ptr<OrderedRow> OrderedRowList::takeItem(const OrderedRow& row)
{
    const std::size_t index = indexOf(row);
    if (index == m_items.size())
        throw missingContent(row);
    // Moved out before the erase, which would otherwise destroy the entry; the caller now decides
    // how long it lives.
    std::unique_ptr<OrderedRow> taken = std::move(m_items[index]);
    m_items.erase(m_items.begin() + static_cast<std::ptrdiff_t>(index));
    return taken;
}

} // namespace Kelvane::Ui
