/*
 * Keeps one row with a progress panel for each background task. A row takes a process-wide number,
 * and its panel hands that number to the list when it is closed; the list then looks the row up
 * and removes it, or does nothing if it has already gone. Rows hold their list by reference, so
 * the list has to outlive them.
 */
#include "progresslist.h"

#include "progresspanel.h"

#include <core/services/failures/checks.h>
#include <core/services/tasks/backgroundtask.h>
#include <core/ui/kit/uikit.h>

#include <QColor>

#include <atomic>

namespace Kelvane::Ui {

namespace {

std::atomic<quint64> s_nextSerial {1};

} // namespace

ProgressRow::ProgressRow(ProgressList& list, std::shared_ptr<Core::BackgroundTask> task)
    : m_task(std::move(task))
    , m_list(list)
    , m_serial(s_nextSerial++)
{
    // Checks the member, since the parameter has been moved from.
    if (!m_task)
        throw Core::Checks::badNullArgument();
}

ProgressRow::~ProgressRow() = default;

QWidget* ProgressRow::getControl() const
{
    // Null before createControl, and again once the panel has been deleted.
    return m_panel.data();
}

void ProgressRow::createControl(QWidget* parent)
{
    // The panel may still call its completion action after the row has gone (its controls
    // go a moment later), so the action finds the row by number.
    QPointer<ProgressList> list(&m_list);
    const quint64 serial = m_serial;
    auto* panel = new ProgressPanel(parent, m_task, [list, serial] {
        if (list)
            list->removeRowNumbered(serial);
    });
    panel->setCompletionMode(ProgressCompletion::WAIT_FOR_USER);
    panel->setRemainingTimeVisible(false);
    m_panel = panel;
}

ProgressList::ProgressList(QWidget* parent)
    : RowList(parent, true)
{ }

ProgressList::~ProgressList() = default;

void ProgressList::addTask(std::shared_ptr<Core::BackgroundTask> task)
{
    addRow(std::make_unique<ProgressRow>(*this, std::move(task)));
    UiKit::setBackgroundTree(this, Qt::white);
}

void ProgressList::clearTasks()
{
    clear();
}

void ProgressList::removeRowNumbered(quint64 serial)
{
    for (RowContent* content : getContents()) {
        const auto* row = dynamic_cast<ProgressRow*>(content);
        if (row && row->serial() == serial) {
            // The search ends with the removal, which changes the rows being searched.
            removeRow(*content);
            return;
        }
    }
}

} // namespace Kelvane::Ui
