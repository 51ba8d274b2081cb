#pragma once

#include <core/ui/kit/rowlist.h>

#include <core/ui/ui_export.h>

#include <QPointer>

#include <memory>

namespace Kelvane::Core {
class BackgroundTask;
}

namespace Kelvane::Ui {

class ProgressList;

/// A row of a ProgressList: the progress panel of one background task, 50 pixels tall.
class KELVANE_CORE_UI_EXPORT ProgressRow : public RowContent
{
public:
    static constexpr int HEIGHT = 50;

    ProgressRow(ProgressList& list, std::shared_ptr<Core::BackgroundTask> task);
    ~ProgressRow() override;

    QWidget* getControl() const override;
    int getHeight() const override { return HEIGHT; }
    /// Makes the task's progress panel, which waits for the user once the task has ended and
    /// shows no remaining time; closing it removes the row. It does not start the task.
    void createControl(QWidget* parent) override;

    const std::shared_ptr<Core::BackgroundTask>& task() const { return m_task; }
    /// The row's number, unique in the process: how its panel finds it again.
    quint64 serial() const { return m_serial; }

private:
    std::shared_ptr<Core::BackgroundTask> m_task;
    QPointer<QWidget> m_panel;
    ProgressList& m_list;
    quint64 m_serial;
};

/// A bordered RowList that shows one progress panel per background task; a row goes when
/// the user closes its finished task, and the list hides itself with the last row. UI
/// thread only.
class KELVANE_CORE_UI_EXPORT ProgressList : public RowList
{
    Q_OBJECT

public:
    explicit ProgressList(QWidget* parent);
    ~ProgressList() override;

    /// Appends the task's row; the row's labels and buttons get the list's white.
    virtual void addTask(std::shared_ptr<Core::BackgroundTask> task);
    virtual void clearTasks();

    /// Removes the row of that number, if it is still there.
    void removeRowNumbered(quint64 serial);
};

} // namespace Kelvane::Ui
