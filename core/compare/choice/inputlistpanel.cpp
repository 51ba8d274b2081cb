/*
 * Shows a comparison's inputs as a numbered, read-only table. The path mark, size and time come
 * from a callback that is asked again on every display request, so a repaint shows changed records
 * without new rows. The panel passes that callback to the models it creates. It also keeps entries
 * that were read elsewhere and delivers them to the models of existing tables and to models made
 * later.
 */
#include "inputlistpanel.h"

#include "filelistmodel.h"
#include "inputchangescan.h"

#include <core/services/util/datetext.h>
#include <core/services/vfs/itempath.h>
#include <core/services/vfs/shownpaths.h>
#include <core/ui/resources/resourcetools.h>

#include <QHeaderView>
#include <QTableView>

namespace Kelvane::Choice {

namespace {

using namespace Qt::StringLiterals;

/// The base's rows with the recorded path, size and time.
class InputListModel : public FileListModel
{
public:
    InputListModel(bool fullPaths, QObject* parent, InputListPanel::Records records)
        : FileListModel(fullPaths, parent)
        , m_records(std::move(records))
    { }

    QVariant data(const QModelIndex& index, int role) const override
    {
        // Guards the items()[row] access below: a view may still hold an index from before the
        // list shrank.
        if (!index.isValid() || index.row() >= items().size())
            return {};
        const int column = index.column();
        if (role == Qt::DisplayRole && (column == PATH || column == SIZE || column == TIME)) {
            const QList<Compare::InputRecord> records = m_records();
            // value() yields a default record when the callback returns fewer records than there
            // are rows, where operator[] would read out of range.
            const Compare::InputRecord record = records.value(index.row());
            switch (column) {
            case PATH: {
                // The text comes from the item and only the mark from the record: a dirty
                // "/a/b.txt" shows as "* /a/b.txt".
                const QString path = Core::ShownPaths::innerPath(items()[index.row()].path());
                return QString(
                    (record.dirty ? InputListPanel::DIRTY_MARK : InputListPanel::CLEAN_PREFIX)
                    + (path.isEmpty() ? InputListPanel::NO_PATH_TEXT : path));
            }
            case SIZE:
                // A negative size means that none is recorded and leaves the cell blank; 0 is a
                // real size and is formatted.
                return record.size < 0 ? InputListPanel::CLEAN_PREFIX
                                       : Ui::ResourceTools::formatByteSize(record.size);
            default:
                return record.time < 0 ? QString() : Core::DateText::timeText(record.time);
            }
        }
        if (role == Qt::TextAlignmentRole && column == SIZE)
            return QVariant::fromValue(Qt::AlignRight | Qt::AlignVCenter);
        // Other roles of the three recorded columns, and whole columns beyond them, keep the
        // base's answer.
        return FileListModel::data(index, role);
    }

    QVariant headerData(int section, Qt::Orientation orientation, int role) const override
    {
        if (orientation == Qt::Vertical && role == Qt::DisplayRole)
            return QString::number(section + 1);
        return FileListModel::headerData(section, orientation, role);
    }

private:
    InputListPanel::Records m_records;
};

} // namespace

const QString InputListPanel::DIRTY_MARK = u"* "_s;
const QString InputListPanel::CLEAN_PREFIX = QString();
const QString InputListPanel::NO_PATH_TEXT = u"(no path)"_s;

InputListPanel::InputListPanel(const Compare::FileItems& inputs, Records records, QObject* parent)
    : ReadOnlyFileList(inputs, parent)
    , m_records(std::move(records))
{ }

InputListPanel::~InputListPanel() = default;

void InputListPanel::setItem(const Core::FileItem& item, int index)
{
    QList<Core::FileItem> current = items();
    // An index outside the list is ignored, so a late call for a row that is gone changes nothing.
    if (index < 0 || index >= current.size())
        return;
    current[index] = item;
    setItemsLocked(current);
}

QTableView* InputListPanel::createTable(QWidget* parent, FileListStyle style)
{
    QWidget* control = createControl(parent, style);
    // The table sits inside the control: the control gets the fixed height, but callers receive
    // the table.
    auto* table = control->findChild<QTableView*>();
    // The matrices of the equality panels name the inputs by these numbers.
    table->verticalHeader()->show();
    table->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    table->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Must come before rowHeight(0) is read, since the control's height is built from it.
    table->resizeRowsToContents();
    const int rows = int(items().size());
    const int rowHeight = rows > 0 ? table->rowHeight(0) : table->fontMetrics().height() + 6;
    // Assumes that all rows are as high as the first: a header of 24, three rows of 20 and a frame
    // of 1 give 24 + 60 + 2 + 2 = 88.
    control->setFixedHeight(table->horizontalHeader()->sizeHint().height() + rowHeight * rows
                            + 2 * table->frameWidth() + 2);
    return table;
}

void InputListPanel::know(const QList<std::shared_ptr<Core::FileEntry>>& entries)
{
    const QList<Core::FileItem> rows = items();
    // Each call replaces the known entries as a whole, also when nothing usable is given.
    m_known.clear();
    // Items and entries are paired by position, and the shorter list ends the pairing.
    for (int i = 0; i < rows.size() && i < entries.size(); ++i) {
        if (entries[i])
            m_known.append({rows[i], FileListModel::Holder {entries[i]}});
    }
    if (m_known.isEmpty())
        return;
    for (QTableView* table : tables()) {
        if (auto* model = dynamic_cast<FileListModel*>(table->model()))
            model->deliver(m_known);
    }
}

FileListModel* InputListPanel::createModel(bool fullPaths, QObject* parent) const
{
    auto* model = new InputListModel(fullPaths, parent, m_records);
    // Before the table first asks for its rows' entries.
    if (!m_known.isEmpty())
        model->deliver(m_known);
    return model;
}

} // namespace Kelvane::Choice
