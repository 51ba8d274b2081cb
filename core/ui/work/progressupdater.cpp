#include "progressupdater.h"

#include <QTimer>

namespace Kelvane::Ui {

ProgressUpdater::ProgressUpdater(std::function<void()> refresh, QObject* parent)
    : QObject(parent)
    , m_refresh(std::move(refresh))
    , m_timer(new QTimer(this))
{
    m_timer->setInterval(INTERVAL_MS);
    connect(m_timer, &QTimer::timeout, this, &ProgressUpdater::runOnce);
}

ProgressUpdater::~ProgressUpdater() = default;

void ProgressUpdater::startService()
{
    m_running = true;
    m_timer->start();
}

void ProgressUpdater::stopService()
{
    m_running = false;
    m_timer->stop();
}

void ProgressUpdater::runOnce()
{
    if (!m_running)
        return;
    // A copy: the refresh may delete the panel, and with it this updater.
    const std::function<void()> refresh = m_refresh;
    refresh();
}

} // namespace Kelvane::Ui
