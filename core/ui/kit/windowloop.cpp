#include "windowloop.h"

#include <QEvent>
#include <QEventLoop>
#include <QWidget>

namespace Kelvane::Ui {

namespace {

/// Ends an event loop when its window closes (a hide that the program asked for, not a
/// minimise by the window system) or is deleted.
class CloseWatcher : public QObject
{
public:
    CloseWatcher(QWidget* window, QEventLoop& loop)
        : m_loop(loop)
    {
        window->installEventFilter(this);
        connect(window, &QObject::destroyed, &loop, &QEventLoop::quit);
    }

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Hide && !event->spontaneous())
            m_loop.quit();
        return false;
    }

private:
    QEventLoop& m_loop;
};

} // namespace

void WindowLoop::runUntilClosed(QWidget* window)
{
    if (!window || !window->isVisible())
        return;
    QEventLoop loop;
    CloseWatcher watcher(window, loop);
    loop.exec();
}

} // namespace Kelvane::Ui
