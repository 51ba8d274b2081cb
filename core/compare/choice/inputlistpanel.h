#pragma once

#include <core/compare/choice/filelistmodel.h>
#include <core/compare/choice/filelistpanel.h>
#include <core/compare/choice/inputchangescan.h>
#include <core/compare/differ.h>

#include <QList>

#include <functional>

class QTableView;

namespace Kelvane::Choice {

/// The list of a comparison's inputs above its content: a read-only file list whose path,
/// size and time columns show what each input was when it was last loaded or saved (not
/// what it is now: a change on disk shows through the change dialogs), the path marked
/// when the shown content of the input holds unsaved edits, and the rows numbered from 1.
/// UI thread, apart from the list's own operations.
class KELVANE_COMPARE_CHOICE_EXPORT InputListPanel : public ReadOnlyFileList
{
    Q_OBJECT
public:
    /// Gives the records of the inputs, in input order; called on the UI thread.
    using Records = std::function<QList<Compare::InputRecord>()>;

    /// The texts of a dirty and a clean row's path, and of a path without text.
    static const QString DIRTY_MARK;
    static const QString CLEAN_PREFIX;
    static const QString NO_PATH_TEXT;

    InputListPanel(const Compare::FileItems& inputs, Records records, QObject* parent = nullptr);
    ~InputListPanel() override;

    /// Replaces the item of row `index` (a saved or reviewed input), recording nothing.
    void setItem(const Core::FileItem& item, int index);
    /// The records as the rows show them.
    QList<Compare::InputRecord> records() const { return m_records(); }
    /// A table of the list in `parent` (rows numbered), sized to show every row.
    QTableView* createTable(QWidget* parent, FileListStyle style);
    /// Gives the tables, and those made later, the entries of the rows, read already (one
    /// per row, in row order; a null one is skipped), so that they do not ask for them.
    void know(const QList<std::shared_ptr<Core::FileEntry>>& entries);

protected:
    FileListModel* createModel(bool fullPaths, QObject* parent) const override;

private:
    Records m_records;
    QList<std::pair<Core::FileItem, FileListModel::Holder>> m_known;
};

} // namespace Kelvane::Choice
