/*
 * Keeps a vertical stack of controls in step with a vector of row objects. Adding has the content
 * create its control, puts a separator line below it and records both in a row; removing finds the
 * row by identity, drops the record and queues the widgets for deletion. Both end in updateSize,
 * which recomputes the height that the size hints report and shows or hides the list.
 */
#include "rowlist.h"

#include <core/services/failures/checks.h>
#include <core/services/failures/enums.h>

#include <QLayout>
#include <QPalette>
#include <QVBoxLayout>

#include <algorithm>
#include <typeinfo>

namespace Kelvane::Ui {

RowContent::~RowContent() = default;

RowListRow::RowListRow(QFrame* separator, RowContent& content, RowList& list,
                       std::unique_ptr<RowContent> owned)
    : m_separator(separator)
    , m_content(content)
    , m_list(list)
    , m_owned(std::move(owned))
{ }

RowListRow::~RowListRow() = default;

void RowListRow::remove()
{
    // The list destroys this row during the call, so no member may be used after it.
    m_list.removeRowObject(*this);
}

RowList::RowList(QWidget* parent, bool bordered)
    : QFrame(parent)
{
    setVisible(false);
    if (bordered)
        setFrameStyle(QFrame::StyledPanel | QFrame::Plain);
    m_stack = new QVBoxLayout(this);
    m_stack->setContentsMargins(0, 0, 0, 0);
    m_stack->setSpacing(0);
    m_stack->setAlignment(Qt::AlignTop);
    QPalette white = palette();
    white.setColor(QPalette::Window, Qt::white);
    setPalette(white);
    setAutoFillBackground(true);
    // The fixed vertical policy makes a parent layout keep to the height from sizeHint.
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
}

RowList::~RowList() = default;

RowListRow& RowList::addRow(std::unique_ptr<RowContent> content)
{
    if (!content)
        throw Core::Checks::badNullArgument();
    // Taken before the move empties the pointer; the content itself stays at the same address.
    RowContent& kept = *content;
    return appendRow(kept, std::move(content));
}

RowListRow& RowList::addRowFor(RowContent& content)
{
    return appendRow(content, nullptr);
}

RowListRow& RowList::appendRow(RowContent& content, std::unique_ptr<RowContent> owned)
{
    content.createControl(this);
    QWidget* control = content.getControl();
    // The line follows the content's control, so it lies below it.
    auto* separator = new QFrame(this);
    separator->setFrameStyle(QFrame::HLine | QFrame::Sunken);
    separator->setFixedHeight(SEPARATOR_HEIGHT);
    control->setFixedHeight(content.getHeight());
    control->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    m_stack->addWidget(control);
    m_stack->addWidget(separator);
    control->show();

    m_rows.push_back(
        std::unique_ptr<RowListRow>(new RowListRow(separator, content, *this, std::move(owned))));
    // Only the last row's line is hidden, so that lines run between rows only.
    separator->hide();
    // The row that was last until now gets its line back: with three rows, that is the one at
    // index 1.
    if (m_rows.size() >= 2)
        m_rows[m_rows.size() - 2]->separator()->show();
    updateSize(*this);
    return *m_rows.back();
}

std::vector<RowContent*> RowList::getContents() const
{
    std::vector<RowContent*> contents;
    contents.reserve(m_rows.size());
    for (const auto& row : m_rows)
        contents.push_back(&row->content());
    return contents;
}

void RowList::clear()
{
    // Each removal erases the front row, so the loop ends with an empty vector.
    while (!m_rows.empty())
        m_rows.front()->remove();
}

void RowList::removeRow(const RowContent& content)
{
    RowListRow* row = rowOf(content);
    if (!row)
        throw missingContent(content);
    row->remove();
}

RowListRow* RowList::rowOf(const RowContent& content) const
{
    const auto found = std::find_if(m_rows.begin(), m_rows.end(), [&content](const auto& row) {
        // Compares addresses, so contents that are equal in value still count as different ones.
        return &row->content() == &content;
    });
    return found == m_rows.end() ? nullptr : found->get();
}

Core::IllegalArgument RowList::missingContent(const RowContent& content)
{
    // The dynamic type's name, '@' and the address in hexadecimal, which tells apart two contents
    // of one type.
    const QString textForm = QString::fromStdString(Core::typeName(typeid(content)))
        + QLatin1Char('@') + QString::number(reinterpret_cast<quintptr>(&content), 16);
    return Core::Checks::badObject(textForm);
}

void RowList::removeRowObject(RowListRow& row)
{
    const auto found = std::find_if(m_rows.begin(), m_rows.end(),
                                    [&row](const auto& kept) { return kept.get() == &row; });
    if (found == m_rows.end())
        return;
    // Keeps the row alive past the erase, since its content and separator are still needed below.
    std::unique_ptr<RowListRow> gone = std::move(*found);
    // Must be worked out before the erase, which invalidates the iterator.
    const bool wasLast = std::next(found) == m_rows.end();
    m_rows.erase(found);
    if (wasLast && !m_rows.empty())
        m_rows.back()->separator()->hide();

    // The controls go once the current event has been handled: the row's own button may
    // be the one removing it.
    for (QWidget* control :
         {gone->content().getControl(), static_cast<QWidget*>(gone->separator())}) {
        if (!control)
            continue;
        // Deletion is only queued, so the widget leaves the layout and the screen now and takes no
        // more space.
        m_stack->removeWidget(control);
        control->hide();
        control->deleteLater();
    }
    gone.reset();
    updateSize(*this);
}

void RowList::updateSize(RowList& list)
{
    // Rows of 20 and 30 pixels give 22 + 32 = 54. The last row's line counts too, although it is
    // hidden.
    int height = 0;
    for (const auto& row : list.m_rows)
        height += row->content().getHeight() + SEPARATOR_HEIGHT;
    list.m_heightHint = height;
    list.setVisible(!list.m_rows.empty());
    list.updateGeometry();
    QWidget* parent = list.parentWidget();
    if (parent && parent->layout()) {
        // Lays the parent out at once instead of waiting for a posted layout request.
        parent->layout()->invalidate();
        parent->layout()->activate();
    } else {
        list.resize(list.width(), height + 2 * list.frameWidth());
    }
}

std::vector<RowListRow*> RowList::rows() const
{
    std::vector<RowListRow*> rows;
    rows.reserve(m_rows.size());
    for (const auto& row : m_rows)
        rows.push_back(row.get());
    return rows;
}

QSize RowList::sizeHint() const
{
    return QSize(QFrame::sizeHint().width(), m_heightHint + 2 * frameWidth());
}

QSize RowList::minimumSizeHint() const
{
    return QSize(QFrame::minimumSizeHint().width(), m_heightHint + 2 * frameWidth());
}

} // namespace Kelvane::Ui
