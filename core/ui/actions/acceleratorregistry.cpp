#include "acceleratorregistry.h"

#include "keystroke.h"

#include <core/services/failures/failures.h>

#include <QAbstractSpinBox>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextEdit>
#include <QWidget>

#include <algorithm>
#include <array>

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

/// The keys with which text inputs edit and move: they stay with the input.
constexpr std::array s_editingKeys = {
    QKeySequence::Undo,
    QKeySequence::Redo,
    QKeySequence::Cut,
    QKeySequence::Copy,
    QKeySequence::Paste,
    QKeySequence::SelectAll,
    QKeySequence::Deselect,
    QKeySequence::Delete,
    QKeySequence::DeleteStartOfWord,
    QKeySequence::DeleteEndOfWord,
    QKeySequence::DeleteEndOfLine,
    QKeySequence::DeleteCompleteLine,
    QKeySequence::InsertParagraphSeparator,
    QKeySequence::InsertLineSeparator,
    QKeySequence::MoveToNextChar,
    QKeySequence::MoveToPreviousChar,
    QKeySequence::MoveToNextWord,
    QKeySequence::MoveToPreviousWord,
    QKeySequence::MoveToNextLine,
    QKeySequence::MoveToPreviousLine,
    QKeySequence::MoveToNextPage,
    QKeySequence::MoveToPreviousPage,
    QKeySequence::MoveToStartOfLine,
    QKeySequence::MoveToEndOfLine,
    QKeySequence::MoveToStartOfBlock,
    QKeySequence::MoveToEndOfBlock,
    QKeySequence::MoveToStartOfDocument,
    QKeySequence::MoveToEndOfDocument,
    QKeySequence::SelectNextChar,
    QKeySequence::SelectPreviousChar,
    QKeySequence::SelectNextWord,
    QKeySequence::SelectPreviousWord,
    QKeySequence::SelectNextLine,
    QKeySequence::SelectPreviousLine,
    QKeySequence::SelectNextPage,
    QKeySequence::SelectPreviousPage,
    QKeySequence::SelectStartOfLine,
    QKeySequence::SelectEndOfLine,
    QKeySequence::SelectStartOfBlock,
    QKeySequence::SelectEndOfBlock,
    QKeySequence::SelectStartOfDocument,
    QKeySequence::SelectEndOfDocument,
};

/// A control the user types into.
bool isTextInput(const QWidget* control)
{
    if (const auto* line = qobject_cast<const QLineEdit*>(control))
        return !line->isReadOnly();
    if (const auto* plain = qobject_cast<const QPlainTextEdit*>(control))
        return !plain->isReadOnly();
    if (const auto* rich = qobject_cast<const QTextEdit*>(control))
        return !rich->isReadOnly();
    if (const auto* spin = qobject_cast<const QAbstractSpinBox*>(control))
        return !spin->isReadOnly();
    if (const auto* combo = qobject_cast<const QComboBox*>(control))
        return combo->isEditable();
    return false;
}

bool isEditingKey(const QKeyEvent& event)
{
    return std::any_of(s_editingKeys.begin(), s_editingKeys.end(),
                       [&event](QKeySequence::StandardKey key) { return event.matches(key); });
}

/// A key that a focused text input keeps: its editing keys, and whatever is held without
/// Ctrl, Alt or Meta (typing), function keys apart, which type nothing.
bool isKeptByTextInput(const QKeyEvent& event)
{
    if (isEditingKey(event))
        return true;
    if (event.modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier))
        return false;
    return event.key() < Qt::Key_F1 || event.key() > Qt::Key_F35;
}

/// A key kept by a text input that it also claims from Qt's shortcuts: an editing key
/// other than Return, or a printable character.
bool claimsShortcut(const QKeyEvent& event)
{
    if (event.key() == Qt::Key_Return || event.key() == Qt::Key_Enter)
        return false;
    if (isEditingKey(event))
        return true;
    const QString text = event.text();
    return !text.isEmpty() && text.at(0).isPrint();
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

bool AcceleratorRegistry::handleEvent(QKeyEvent* event)
{
    for (const int candidate : KeyStroke::candidatesOf(*event)) {
        if (!hasRunnable(candidate))
            continue;
        if (!handleKey(candidate))
            return false;
        event->accept();
        return true;
    }
    return false;
}

bool AcceleratorRegistry::handleKey(int accelerator)
{
    bool ran = false;
    const auto exclusive = m_exclusive.find(accelerator);
    if (exclusive != m_exclusive.end() && exclusive->second && exclusive->second->isEnabled()) {
        ran = true;
        run(exclusive->second.data());
    }
    const auto shared = m_shared.find(accelerator);
    if (shared == m_shared.end())
        return ran;
    // A copy: an action may change the registrations while it runs.
    const std::vector<QPointer<QAction>> actions = shared->second;
    for (const auto& action : actions) {
        if (action) {
            ran = true;
            run(action.data());
        }
    }
    return ran;
}

bool AcceleratorRegistry::hasRunnable(int accelerator) const
{
    const auto exclusive = m_exclusive.find(accelerator);
    if (exclusive != m_exclusive.end() && exclusive->second && exclusive->second->isEnabled())
        return true;
    const auto shared = m_shared.find(accelerator);
    return shared != m_shared.end()
        && std::any_of(shared->second.begin(), shared->second.end(),
                       [](const auto& action) { return !action.isNull(); });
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
    const QEvent::Type type = event->type();
    if ((type != QEvent::KeyPress && type != QEvent::ShortcutOverride) || !watched->isWidgetType())
        return false;
    auto* receiver = static_cast<QWidget*>(watched);
    // A key event that the focused control does not take travels up through its parents,
    // and each step passes this filter again: only its first delivery counts, so that one
    // key press runs the actions once.
    QWidget* focus = QApplication::focusWidget();
    const bool firstDelivery = focus ? receiver == focus : receiver == receiver->window();
    if (!firstDelivery || !isInScope(receiver))
        return false;
    auto* key = static_cast<QKeyEvent*>(event);
    const bool keptByInput = isTextInput(receiver) && isKeptByTextInput(*key);
    if (type == QEvent::ShortcutOverride) {
        // Claiming the key for the input keeps Qt's window shortcuts off it as well; the key
        // then arrives as a key press, which the input gets. Return stays free for the
        // default button, as Escape does for the window.
        if (keptByInput && claimsShortcut(*key))
            key->accept();
        return false;
    }
    if (keptByInput)
        return false;
    return handleEvent(key);
}

bool AcceleratorRegistry::isInScope(const QWidget* receiver) const
{
    return std::any_of(m_scopes.begin(), m_scopes.end(), [receiver](const auto& scope) {
        return scope && (scope == receiver || scope->isAncestorOf(receiver));
    });
}

} // namespace Kelvane::Ui
