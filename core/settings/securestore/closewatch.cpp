#include "closewatch.h"

#include <QEvent>
#include <QMetaObject>
#include <QObject>
#include <QPointer>
#include <QVariant>

namespace Kelvane::Settings {

namespace {

/// Watches one window for its close; deletes itself after it has told.
class CloseWatch : public QObject
{
public:
    CloseWatch(QObject* window, QObject* context, std::function<void()> then)
        : QObject(context)
        , m_window(window)
        , m_then(std::move(then))
    {
        window->installEventFilter(this);
        connect(window, &QObject::destroyed, this, [this] { fire(); });
    }

    void fire()
    {
        if (m_fired)
            return;
        m_fired = true;
        if (m_window)
            m_window->removeEventFilter(this);
        // Posted: the close ends before the continuation runs. The watch is the receiver,
        // so a context that goes first takes the continuation with it.
        QMetaObject::invokeMethod(
            this,
            [this] {
                const auto then = std::move(m_then);
                deleteLater();
                if (then)
                    then();
            },
            Qt::QueuedConnection);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // A minimised window is hidden by the window system, not closed.
        if (watched == m_window && event->type() == QEvent::Hide && !event->spontaneous())
            fire();
        return false;
    }

private:
    QPointer<QObject> m_window;
    std::function<void()> m_then;
    bool m_fired = false;
};

} // namespace

void whenWindowClosed(QObject* window, QObject* context, std::function<void()> then)
{
    auto* watch = new CloseWatch(window, context, std::move(then));
    if (!window->property("visible").toBool())
        watch->fire();
}

} // namespace Kelvane::Settings
