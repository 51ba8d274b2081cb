#include "acceleratorregistry.h"

#include "keystroke.h"

#include <core/services/util/failures.h>

#include <QAction>
#include <QApplication>
#include <QKeyEvent>
#include <QWidget>

#include <algorithm>

namespace Kelvane::Ui {

namespace {

QString textOf(const QAction* action)
{
    return action ? action->text() : QStringLiteral("null");
}

/// Runs the action as a key does: through its triggered signal, whatever its state.
void run(QAction* action)
{
    Q_EMIT action->triggered(action->isChecked());
}

} // namespace

AcceleratorRegistry::AcceleratorRegistry(QObject* parent)
    : QObject(parent)
{ }

AcceleratorRegistry::~AcceleratorRegistry() = default;

void AcceleratorRegistry::registerAction(QAction* action)
{
    const int key = KeyStroke::acceleratorOf(*action);
    if (key == 0)
        return;
    const auto found = m_exclusive.find(key);
    if (found != m_exclusive.end() && found->second) {
        throw Core::IllegalArgument(
            QStringLiteral("The action \"%1\" cannot take the key %2: the action \"%3\" has it.")
                .arg(textOf(action), QString::number(key), textOf(found->second.data())));
    }
    m_exclusive[key] = action;
}

void AcceleratorRegistry::addShared(QAction* action)
{
    auto& actions = m_shared[KeyStroke::acceleratorOf(*action)];
    if (actions.empty())
        actions.reserve(10);
    actions.emplace_back(action);
}

void AcceleratorRegistry::handleEvent(QKeyEvent* event)
{
    handleKey(KeyStroke::fromKeyEvent(*event));
}

void AcceleratorRegistry::handleKey(int accelerator)
{
    const auto exclusive = m_exclusive.find(accelerator);
    if (exclusive != m_exclusive.end() && exclusive->second && exclusive->second->isEnabled())
        run(exclusive->second.data());
    const auto shared = m_shared.find(accelerator);
    if (shared == m_shared.end())
        return;
    // A copy: an action may change the registrations while it runs.
    const std::vector<QPointer<QAction>> actions = shared->second;
    for (const auto& action : actions) {
        if (action)
            run(action.data());
    }
}

void AcceleratorRegistry::unregister(QAction* action)
{
    const int key = KeyStroke::acceleratorOf(*action);
    if (key == 0)
        return;
    const auto found = m_exclusive.find(key);
    if (found == m_exclusive.end() || !found->second) {
        throw Core::IllegalArgument(
            QStringLiteral("The action \"%1\" is not registered under the key %2.")
                .arg(textOf(action), QString::number(key)));
    }
    if (found->second != action) {
        throw Core::IllegalArgument(
            QStringLiteral("The action \"%1\" is not registered under the key %2: the action "
                           "\"%3\" is.")
                .arg(textOf(action), QString::number(key), textOf(found->second.data())));
    }
    m_exclusive.erase(found);
}

void AcceleratorRegistry::removeShared(QAction* action)
{
    const auto found = m_shared.find(KeyStroke::acceleratorOf(*action));
    if (found == m_shared.end())
        throw Core::CoreFailure(QStringLiteral("No shared action is registered under this key."));
    auto& actions = found->second;
    const auto position = std::find(actions.begin(), actions.end(), action);
    if (position != actions.end())
        actions.erase(position);
}

void AcceleratorRegistry::install(QWidget* scope)
{
    if (!scope)
        return;
    std::erase_if(m_scopes, [](const auto& known) { return known.isNull(); });
    if (std::find(m_scopes.begin(), m_scopes.end(), scope) == m_scopes.end())
        m_scopes.emplace_back(scope);
    if (!m_filtering) {
        qApp->installEventFilter(this);
        m_filtering = true;
    }
}

void AcceleratorRegistry::uninstall(QWidget* scope)
{
    std::erase_if(m_scopes,
                  [scope](const auto& known) { return known.isNull() || known == scope; });
}

AcceleratorRegistry& AcceleratorRegistry::sharedRegistry()
{
    static QPointer<AcceleratorRegistry> s_shared;
    if (!s_shared)
        s_shared = new AcceleratorRegistry(QCoreApplication::instance());
    return *s_shared;
}

bool AcceleratorRegistry::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() != QEvent::KeyPress || !watched->isWidgetType())
        return false;
    auto* receiver = static_cast<QWidget*>(watched);
    // A key press that the focused control does not take travels up through its parents,
    // and each step passes this filter again: only its first delivery counts, so that one
    // key press runs the actions once.
    QWidget* focus = QApplication::focusWidget();
    const bool firstDelivery = focus ? receiver == focus : receiver == receiver->window();
    if (firstDelivery && isInScope(receiver))
        handleEvent(static_cast<QKeyEvent*>(event));
    return false;
}

bool AcceleratorRegistry::isInScope(const QWidget* receiver) const
{
    return std::any_of(m_scopes.begin(), m_scopes.end(), [receiver](const auto& scope) {
        return scope && (scope == receiver || scope->isAncestorOf(receiver));
    });
}

} // namespace Kelvane::Ui
