/*
 * Keeps a list of open dialog windows so that they can be closed together. Adding a window also
 * puts it under the watcher, which calls forget when the window is hidden or destroyed, so the
 * list shrinks without the caller's help.
 */
#include "openshells.h"

#include <QEvent>
#include <QMetaObject>
#include <QObject>

#include <functional>

namespace Kelvane::Settings {

namespace Internal {

/// Forgets a registered dialog window when it closes (is hidden) or goes.
class ShellWatcher : public QObject
{
public:
    explicit ShellWatcher(std::function<void(QObject*)> forget)
        : m_forget(std::move(forget))
    { }

    void watch(QObject* shell)
    {
        shell->installEventFilter(this);
        QObject::connect(shell, &QObject::destroyed, this,
                         [this](QObject* gone) { m_forget(gone); });
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Hide) {
            watched->removeEventFilter(this);
            m_forget(watched);
        }
        return false;
    }

private:
    std::function<void(QObject*)> m_forget;
};

} // namespace Internal

OpenShells::OpenShells()
    : m_watcher(std::make_unique<Internal::ShellWatcher>([this](QObject* shell) { forget(shell); }))
{ }

// The watcher is the last member and so is destroyed first, while the list and mutex that forget
// uses still exist.
OpenShells::~OpenShells() = default;

void OpenShells::add(QObject* shell)
{
    {
        const std::lock_guard lock(m_mutex);
        m_shells.emplace_back(shell);
    }
    m_watcher->watch(shell);
}

void OpenShells::forget(QObject* shell)
{
    const std::lock_guard lock(m_mutex);
    // Qt clears guarded pointers before it emits destroyed, so a destroyed window is found here as
    // null and not by its address.
    std::erase_if(m_shells, [shell](const QPointer<QObject>& kept) {
        return kept.isNull() || kept.data() == shell;
    });
}

void OpenShells::closeAll()
{
    std::vector<QPointer<QObject>> shells;
    {
        // The lock ends before the windows close: closing calls forget, which takes this same
        // non-recursive mutex.
        const std::lock_guard lock(m_mutex);
        shells = m_shells;
    }
    // A copy: closing a dialog forgets it, which changes the list.
    for (const QPointer<QObject>& shell : shells) {
        // Closing one window may destroy another in the copy, whose pointer is then null.
        if (shell)
            QMetaObject::invokeMethod(shell.data(), "close", Qt::DirectConnection);
    }
}

} // namespace Kelvane::Settings
