#pragma once

#include "rowlist.h"

#include <core/ui/ui_export.h>

#include <QPointer>
#include <QString>
#include <QToolButton>

namespace Kelvane::Ui {

class OrderedRowList;

/// The row of an OrderedRowList: the user's content beside a column of three buttons that
/// move the row up, remove it and move it down. Owns the user's content.
class KELVANE_CORE_UI_EXPORT OrderedRow : public RowContent
{
public:
    OrderedRow(OrderedRowList& list, std::unique_ptr<RowContent> content);
    ~OrderedRow() override;

    QWidget* getControl() const override;
    /// The user content's height.
    int getHeight() const override;
    void createControl(QWidget* parent) override;

    /// Up is enabled unless the row is the first of the list, down unless it is the last;
    /// remove always.
    void updateMoveButtons();
    RowContent& content() const { return *m_content; }
    QToolButton* upButton() const { return m_upButton; }
    QToolButton* removeButton() const { return m_removeButton; }
    QToolButton* downButton() const { return m_downButton; }

private:
    QPointer<QWidget> m_control;
    std::unique_ptr<RowContent> m_content;
    QPointer<QToolButton> m_upButton;
    QPointer<QToolButton> m_removeButton;
    QPointer<QToolButton> m_downButton;
    OrderedRowList& m_list;
};

/// A RowList whose entries the user reorders and removes with the buttons beside every
/// row. Reordering makes every row's controls anew. UI thread only.
class KELVANE_CORE_UI_EXPORT OrderedRowList : public RowList
{
    Q_OBJECT

public:
    /// The core image keys of the three buttons.
    static const QString UP_IMAGE_KEY;
    static const QString REMOVE_IMAGE_KEY;
    static const QString DOWN_IMAGE_KEY;

    explicit OrderedRowList(QWidget* parent, bool bordered = false);
    ~OrderedRowList() override;

    /// Appends an entry: its content with the three buttons beside it.
    RowListRow& addRow(std::unique_ptr<RowContent> content) override;
    /// The entries' contents (not the rows around them) in their current order.
    std::vector<RowContent*> getContents() const override;
    void clear() override;
    /// Removes the entry of this content; one that is not in the list is an illegal
    /// argument quoting it.
    void removeRow(const RowContent& content) override;
    /// Updates the move buttons of every entry.
    void refreshButtons();

    /// The entries in order.
    std::vector<OrderedRow*> items() const;
    /// What the buttons of an entry do.
    void moveUp(OrderedRow& row);
    void moveDown(OrderedRow& row);
    void removeItem(OrderedRow& row);

private:
    void move(OrderedRow& row, int step);
    void rebuildRows();
    std::size_t indexOf(const OrderedRow& row) const;
    std::unique_ptr<OrderedRow> takeItem(const OrderedRow& row);

    std::vector<std::unique_ptr<OrderedRow>> m_items;
};

} // namespace Kelvane::Ui
