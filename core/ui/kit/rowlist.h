#pragma once

#include "rowcontent.h"

#include <core/services/failures/failures.h>
#include <core/ui/ui_export.h>

#include <QFrame>

#include <memory>
#include <vector>

class QVBoxLayout;

namespace Kelvane::Ui {

class RowList;

/// One row of a RowList: the content's control with a separator line below it. Made and
/// owned by its list.
class KELVANE_CORE_UI_EXPORT RowListRow
{
public:
    RowListRow(const RowListRow&) = delete;
    RowListRow& operator=(const RowListRow&) = delete;
    ~RowListRow();

    QFrame* separator() const { return m_separator; }
    RowContent& content() const { return m_content; }
    RowList& list() const { return m_list; }
    /// Takes the row out of its list and disposes of its controls; the row (and a content
    /// the list owns) is gone afterwards.
    void remove();

private:
    friend class RowList;
    RowListRow(QFrame* separator, RowContent& content, RowList& list,
               std::unique_ptr<RowContent> owned);

    QFrame* m_separator;
    RowContent& m_content;
    RowList& m_list;
    std::unique_ptr<RowContent> m_owned;
};

/// Rows stacked vertically, one control per row with a thin line between rows. The list
/// is as tall as its rows (each row's height plus 2 pixels for its line), hidden while it
/// has no rows, and shown again with the first. White background. UI thread only.
///
/// The rows' controls belong to the list: removing a row disposes of them once the
/// current event has been handled, so a row's own button may remove its row.
class KELVANE_CORE_UI_EXPORT RowList : public QFrame
{
    Q_OBJECT

public:
    /// The height of a row's separator line.
    static constexpr int SEPARATOR_HEIGHT = 2;

    /// `bordered` gives the list a frame.
    explicit RowList(QWidget* parent, bool bordered = false);
    ~RowList() override;

    /// Appends a row for the content, which the list keeps until the row is removed.
    virtual RowListRow& addRow(std::unique_ptr<RowContent> content);
    /// The contents of the rows in row order.
    virtual std::vector<RowContent*> getContents() const;
    /// Removes the rows one at a time, always the first.
    virtual void clear();
    /// Removes the row of this very content. A content that has no row is an illegal
    /// argument quoting it, and nothing changes.
    virtual void removeRow(const RowContent& content);

    /// Shows the list with the height of its rows, or hides it when it has none, and has
    /// the parent's layout place it anew (without one, resizes the list).
    static void updateSize(RowList& list);

    /// The rows in order.
    std::vector<RowListRow*> rows() const;
    int rowCount() const { return static_cast<int>(m_rows.size()); }
    /// The height the rows need, as of the last updateSize: 0 without rows.
    int heightHint() const { return m_heightHint; }
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    /// Appends a row for a content that the caller keeps.
    RowListRow& addRowFor(RowContent& content);
    /// The row of this very content, null when it has none.
    RowListRow* rowOf(const RowContent& content) const;
    /// The illegal argument for a content that is not in the list.
    static Core::IllegalArgument missingContent(const RowContent& content);

private:
    friend class RowListRow;
    RowListRow& appendRow(RowContent& content, std::unique_ptr<RowContent> owned);
    void removeRowObject(RowListRow& row);

    QVBoxLayout* m_stack;
    std::vector<std::unique_ptr<RowListRow>> m_rows;
    int m_heightHint = 0;
};

} // namespace Kelvane::Ui
