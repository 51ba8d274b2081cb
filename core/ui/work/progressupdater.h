#pragma once

#include <core/ui/ui_export.h>

#include <QObject>

#include <functional>

class QTimer;

namespace Kelvane::Ui {

/// Refreshes a progress display every 100 ms while it runs, from a timer on the UI thread.
/// A thread of its own that waited for the UI thread at each refresh could deadlock with
/// the display's disposal, which has to stop it; a timer dies with its owner instead.
/// UI thread only.
class KELVANE_CORE_UI_EXPORT ProgressUpdater : public QObject
{
    Q_OBJECT

public:
    /// The time between two refreshes.
    static constexpr int INTERVAL_MS = 100;

    /// A stopped updater that calls `refresh` once it runs.
    ProgressUpdater(std::function<void()> refresh, QObject* parent);
    ~ProgressUpdater() override;

    /// Starts the refreshes; the first follows after one interval.
    void startService();
    /// Stops the refreshes at once; a refresh in progress completes.
    void stopService();
    /// Whether the refreshes go on.
    bool isRunning() const { return m_running; }
    /// One refresh, unless the updater has stopped.
    void runOnce();

private:
    std::function<void()> m_refresh;
    QTimer* m_timer;
    bool m_running = false;
};

} // namespace Kelvane::Ui
