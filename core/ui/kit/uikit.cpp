#include "uikit.h"

#include "fillboxlayout.h"

#include <core/services/failures/checks.h>
#include <core/services/failures/failures.h>
#include <core/ui/problems/problemtext.h>
#include <core/ui/problems/showproblem.h>
#include <core/ui/resources/namedresource.h>

#include <QApplication>
#include <QCoreApplication>
#include <QEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPointer>
#include <QProgressBar>
#include <QTextEdit>
#include <QThread>

#include <memory>

namespace Kelvane::Ui {

namespace {

using Core::Checks;
using Core::CoreFailure;

const QString s_closeTitle = QStringLiteral("Close Window");
const QString s_closeMessage = QStringLiteral("Do you really want to close this window?");

/// Runs the task on the context's thread and waits for it. A blocking hand-off to the own
/// thread would deadlock, so there the task simply runs.
void runBlocking(QObject* context, const UiKit::Task& task)
{
    if (!context)
        throw CoreFailure(QStringLiteral("The user interface is not running."));
    if (QThread::currentThread() == context->thread()) {
        task();
        return;
    }
    bool ran = false;
    std::exception_ptr failure;
    // The failure is carried back to the caller: it must not escape into the UI thread's
    // event loop.
    QMetaObject::invokeMethod(
        context,
        [&] {
            ran = true;
            try {
                task();
            } catch (...) {
                failure = std::current_exception();
            }
        },
        Qt::BlockingQueuedConnection);
    if (failure)
        std::rethrow_exception(failure);
    if (!ran)
        throw CoreFailure(QStringLiteral("The user interface closed before the work could run."));
}


void requireText(const QString& text)
{
    if (text.isNull())
        throw Checks::badNullArgument();
}

/// A box that goes when closed; open() is modal to its window, or to the application
/// without one, and returns at once.
QMessageBox* openMessageBox(QMessageBox::Icon icon, const QString& title, const QString& message,
                            QMessageBox::StandardButtons buttons, QWidget* parent)
{
    auto* box = new QMessageBox(icon, title, message, buttons, parent);
    box->setAttribute(Qt::WA_DeleteOnClose);
    if (!parent)
        box->setWindowModality(Qt::ApplicationModal);
    box->open();
    return box;
}

void showErrorOverActiveWindow(const QString& title, const QString& message)
{
    openMessageBox(QMessageBox::Critical, title, message, QMessageBox::Ok,
                   QApplication::activeWindow());
}

/// Asks on the window's close request; closes only on Yes, after the action. The close
/// request is refused at once and the question asked afterwards, in a box of the window's
/// own, so that no event loop runs inside the close handler; the window is closed and
/// deleted from the event loop, never under a handler of its own that is still running.
class CloseConfirmation : public QObject
{
public:
    CloseConfirmation(QWidget* shell, UiKit::Task action)
        : QObject(shell)
        , m_shell(shell)
        , m_action(std::move(action))
    {
        shell->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched != m_shell || event->type() != QEvent::Close || m_confirmed)
            return false;
        event->ignore();
        // A second request while the question is open asks nothing more.
        if (!m_question) {
            m_question = new QMessageBox(QMessageBox::Question, s_closeTitle, s_closeMessage,
                                         QMessageBox::Yes | QMessageBox::No, m_shell);
            m_question->setAttribute(Qt::WA_DeleteOnClose);
            connect(m_question.data(), &QMessageBox::finished, this, [this](int answer) {
                if (answer == QMessageBox::Yes)
                    QMetaObject::invokeMethod(this, &CloseConfirmation::confirmed,
                                              Qt::QueuedConnection);
            });
            QMessageBox* question = m_question.data();
            QMetaObject::invokeMethod(
                question, [question] { question->open(); }, Qt::QueuedConnection);
        }
        return true;
    }

private:
    void confirmed()
    {
        m_action();
        // Let this and any further close request of the window through: it is going.
        m_confirmed = true;
        m_shell->close();
        m_shell->deleteLater();
    }

    QWidget* m_shell;
    UiKit::Task m_action;
    QPointer<QMessageBox> m_question;
    bool m_confirmed = false;
};

/// Drops the selection when the focus leaves; selects all on exactly Ctrl+A.
class SelectAllKeys : public QObject
{
public:
    explicit SelectAllKeys(QWidget* text)
        : QObject(text)
    {
        text->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::FocusOut) {
            deselect(watched);
            return false;
        }
        if (event->type() == QEvent::KeyPress) {
            const auto* key = static_cast<QKeyEvent*>(event);
            if (key->key() == Qt::Key_A && key->modifiers() == Qt::ControlModifier) {
                selectAll(watched);
                return true;
            }
        }
        return false;
    }

private:
    static void deselect(QObject* text)
    {
        if (auto* line = qobject_cast<QLineEdit*>(text)) {
            line->deselect();
            line->setCursorPosition(0);
        } else if (auto* plain = qobject_cast<QPlainTextEdit*>(text)) {
            plain->moveCursor(QTextCursor::Start);
        } else if (auto* rich = qobject_cast<QTextEdit*>(text)) {
            rich->moveCursor(QTextCursor::Start);
        }
    }

    static void selectAll(QObject* text)
    {
        if (auto* line = qobject_cast<QLineEdit*>(text))
            line->selectAll();
        else if (auto* plain = qobject_cast<QPlainTextEdit*>(text))
            plain->selectAll();
        else if (auto* rich = qobject_cast<QTextEdit*>(text))
            rich->selectAll();
    }
};

void setBackground(QWidget* control, const QColor& color)
{
    QPalette palette = control->palette();
    palette.setColor(QPalette::Window, color);
    palette.setColor(QPalette::Base, color);
    control->setPalette(palette);
    control->setAutoFillBackground(true);
}

void colourTree(QWidget* root, const QColor& color)
{
    setBackground(root, color);
    for (QObject* child : root->children()) {
        auto* control = qobject_cast<QWidget*>(child);
        if (control && !control->isWindow() && !qobject_cast<QProgressBar*>(control))
            colourTree(control, color);
    }
}

} // namespace

GridLayout UiKit::gridLayout(int columns)
{
    GridLayout layout;
    layout.numColumns = columns;
    layout.marginWidth = 0;
    layout.marginHeight = 0;
    return layout;
}

GridLayout UiKit::gridLayoutColumns(int columns)
{
    GridLayout layout;
    layout.numColumns = columns;
    return layout;
}

GridLayout UiKit::gridLayoutTight(int columns)
{
    GridLayout layout = gridLayout(columns);
    layout.horizontalSpacing = 0;
    layout.verticalSpacing = 0;
    return layout;
}

FillLayout UiKit::fillLayout()
{
    return FillLayout();
}

FillLayout UiKit::fillLayoutMargins(int margin)
{
    FillLayout layout;
    layout.marginWidth = margin;
    layout.marginHeight = margin;
    return layout;
}

FillLayout UiKit::fillLayoutMargins5()
{
    return fillLayoutMargins(5);
}

GridData UiKit::gridDataFillBoth()
{
    GridData data;
    data.horizontalAlignment = GridAlignment::Fill;
    data.verticalAlignment = GridAlignment::Fill;
    data.grabExcessHorizontalSpace = true;
    data.grabExcessVerticalSpace = true;
    return data;
}

GridData UiKit::gridDataFill(LayoutKind kind, int span)
{
    GridData data;
    switch (kind) {
    case LayoutKind::HORIZONTAL:
        data.horizontalAlignment = GridAlignment::Fill;
        data.horizontalSpan = span;
        data.grabExcessHorizontalSpace = true;
        return data;
    case LayoutKind::VERTICAL:
        data.verticalAlignment = GridAlignment::Fill;
        data.verticalSpan = span;
        data.grabExcessVerticalSpace = true;
        return data;
    }
    throw Checks::unhandledValue(kind);
}

GridData UiKit::gridDataFillOne(LayoutKind kind)
{
    return gridDataFill(kind, 1);
}

GridData UiKit::gridDataAlign(LayoutKind kind, int size)
{
    GridData data;
    switch (kind) {
    case LayoutKind::HORIZONTAL:
        data.horizontalAlignment = GridAlignment::Fill;
        data.widthHint = size;
        return data;
    case LayoutKind::VERTICAL:
        data.verticalAlignment = GridAlignment::Fill;
        data.heightHint = size;
        return data;
    }
    throw Checks::unhandledValue(kind);
}

bool UiKit::hasAllBits(int bits, int value)
{
    return (bits & value) == bits;
}

void UiKit::showError(const QString& title, const QString& message, QWidget* parent)
{
    if (!parent)
        throw Checks::badNullArgument();
    openMessageBox(QMessageBox::Critical, title, message, QMessageBox::Ok, parent);
}

void UiKit::askYesNo(const QString& title, const QString& message, QWidget* parent,
                     Answered answered)
{
    QMessageBox* box = openMessageBox(QMessageBox::Question, title, message,
                                      QMessageBox::Yes | QMessageBox::No, parent);
    // The answer is acted on from the event loop, after the box has gone: never under the
    // box's own handler.
    QObject* context = parent ? static_cast<QObject*>(parent) : qApp;
    QObject::connect(box, &QMessageBox::finished, context,
                     [answered = std::move(answered), context](int answer) {
                         QMetaObject::invokeMethod(
                             context, [answered, answer] { answered(answer == QMessageBox::Yes); },
                             Qt::QueuedConnection);
                     });
}

void UiKit::execOnDisplayCallback(const Task& task)
{
    runBlocking(QCoreApplication::instance(), task);
}

void UiKit::showErrorBox(const QString& title, const QString& message)
{
    requireText(title);
    requireText(message);
    QCoreApplication* application = QCoreApplication::instance();
    if (!application)
        throw CoreFailure(QStringLiteral("The user interface is not running."));
    if (QThread::currentThread() == application->thread()) {
        showErrorOverActiveWindow(title, message);
        return;
    }
    QMetaObject::invokeMethod(
        application, [title, message] { showErrorOverActiveWindow(title, message); },
        Qt::QueuedConnection);
}

UiKit::Task UiKit::asyncOnDisplay(QObject* display, Task task)
{
    return [display = QPointer<QObject>(display), task = std::move(task)] {
        if (!display)
            return;
        QMetaObject::invokeMethod(
            display.data(),
            [task] {
                try {
                    task();
                } catch (...) {
                    showProblem(std::current_exception());
                }
            },
            Qt::QueuedConnection);
    };
}

UiKit::Task UiKit::syncOnDisplay(QObject* display, Task task)
{
    return [display = QPointer<QObject>(display), task = std::move(task)] {
        if (display)
            runBlocking(display.data(), task);
    };
}

QWidget* UiKit::openShell(ShellStyles style, const ShellContents& contents,
                         const FailureHandler& handler)
{
    auto* shell = new QWidget(nullptr);
    shell->setAttribute(Qt::WA_DeleteOnClose);
    applyShellStyle(*shell, style);
    auto* layout = new FillBoxLayout(UiKit::fillLayoutMargins5(), shell);
    try {
        contents(*shell);
        layout->adoptChildren();
        shell->resize(shell->sizeHint().expandedTo(shell->minimumSizeHint()));
        fixSizeUnlessResizable(*shell, style);
        shell->show();
    } catch (...) {
        handler(QThread::currentThread(), std::current_exception());
        // A window that never shows could never be closed, and whoever waits for its close
        // would wait for ever: the half-built window is shown for the user to close.
        layout->adoptChildren();
        shell->show();
    }
    return shell;
}

UiKit::FailureHandler UiKit::printingFailureHandler()
{
    return [](QThread*, std::exception_ptr failure) {
        printFailureTrace(failure);
    };
}

void UiKit::confirmOnClose(QWidget* shell)
{
    confirmOnClose(shell, [] {});
}

void UiKit::confirmOnClose(QWidget* shell, Task action)
{
    if (!shell)
        throw Checks::badNullArgument();
    new CloseConfirmation(shell, std::move(action));
}

void UiKit::setEnabledTree(QWidget* root, bool enabled)
{
    if (!root)
        return;
    // Pre-order: the control first, then each child's subtree in order. Every control is
    // set explicitly, so that enabling a parent again does not revive a child that was
    // disabled on its own.
    root->setEnabled(enabled);
    for (QObject* child : root->children()) {
        auto* control = qobject_cast<QWidget*>(child);
        if (control && !control->isWindow())
            setEnabledTree(control, enabled);
    }
}

void UiKit::setBackgroundTree(QWidget* root, const QColor& color)
{
    if (!root)
        return;
    // Qt hands a parent's palette down to its children, so the progress bars' own colours
    // are taken first and given back to them explicitly afterwards.
    std::vector<std::pair<QProgressBar*, QPalette>> bars;
    for (QProgressBar* bar : root->findChildren<QProgressBar*>())
        bars.emplace_back(bar, bar->palette());
    colourTree(root, color);
    for (auto& [bar, own] : bars) {
        own.setColor(QPalette::Window, own.color(QPalette::Window));
        own.setColor(QPalette::Base, own.color(QPalette::Base));
        bar->setPalette(own);
    }
}

void UiKit::setWindowIcons(QWidget* shell)
{
    if (!shell)
        throw Checks::badNullArgument();
    shell->setWindowIcon(NamedResource::windowIcon());
}

void UiKit::addSelectAllKeys(QWidget* text)
{
    if (!text)
        throw Checks::badNullArgument();
    new SelectAllKeys(text);
}

QLabel* UiKit::createStatusControl(const QString& text, QWidget* parent)
{
    requireText(text);
    auto* status = new QLabel(text, parent);
    status->setTextFormat(Qt::PlainText);
    // Quieter than the field's own label, while a disabled status still greys out as usual.
    QPalette palette = status->palette();
    for (const QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive})
        palette.setColor(group, QPalette::WindowText,
                         palette.color(group, QPalette::PlaceholderText));
    status->setPalette(palette);
    return status;
}

} // namespace Kelvane::Ui
