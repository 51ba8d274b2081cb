#include "workbenchwindow.h"

#include "actionbaradvisor.h"
#include "preferencedialog.h"
#include "windowadvisor.h"
#include "windowconfigurer.h"
#include "workbench.h"
#include "workbenchpage.h"

#include <QAction>
#include <QCloseEvent>
#include <QEvent>
#include <QGuiApplication>
#include <QMenuBar>
#include <QResizeEvent>
#include <QScreen>
#include <QStatusBar>
#include <QTabWidget>
#include <QTimer>
#include <QToolBar>

#include <algorithm>

namespace Kelvane::Workbench {

const QString WorkbenchWindow::PANEL_TOOL_BAR = QStringLiteral("panelToolBar");

WorkbenchWindow::WorkbenchWindow(Workbench& workbench, std::unique_ptr<WindowConfigurer> configurer,
                                 std::unique_ptr<WindowAdvisor> advisor)
    : m_workbench(workbench)
    , m_configurer(std::move(configurer))
    , m_advisor(std::move(advisor))
    , m_editorArea(new QTabWidget(this))
    , m_preferencesAction(new QAction(tr("&Preferences..."), this))
{
    m_configurer->m_window = this;
    m_editorArea->setObjectName(QStringLiteral("editorArea"));
    setCentralWidget(m_editorArea);
    m_page = std::make_unique<WorkbenchPage>(*this, *m_editorArea);
    const QString title = m_configurer->getTitle();
    setWindowTitle(title.isNull() ? QGuiApplication::applicationDisplayName() : title);
    connect(m_preferencesAction, &QAction::triggered, this, &WorkbenchWindow::openPreferenceDialog);
}

WorkbenchWindow::~WorkbenchWindow()
{
    // The page goes first, so that its parts are disposed while their controls exist.
    m_page.reset();
}

void WorkbenchWindow::openPreferenceDialog()
{
    // Opened without waiting: the action's handler returns, and OK or Cancel ends the
    // dialog from the event loop.
    auto* dialog = new PreferenceDialog(this, m_workbench.getPreferenceManager());
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->open();
}

void WorkbenchWindow::closeForWorkbench(std::function<void(bool closed)> closed)
{
    // Asked here, before the close request: not inside its handler.
    m_page->closeAllParts(true, [this, closed = std::move(closed)](bool agreed) {
        const bool done = agreed && closeAgreed();
        if (closed)
            closed(done);
    });
}

bool WorkbenchWindow::closeAgreed()
{
    m_closeAgreed = true;
    const bool closedNow = close();
    m_closeAgreed = false;
    return closedNow;
}

void WorkbenchWindow::closeEvent(QCloseEvent* event)
{
    if (m_closeAgreed) {
        event->accept();
        Q_EMIT closed();
        return;
    }
    event->ignore();
    if (m_closeRequested)
        return; // already asking
    m_closeRequested = true;
    QMetaObject::invokeMethod(this, &WorkbenchWindow::handleCloseRequest, Qt::QueuedConnection);
}

void WorkbenchWindow::handleCloseRequest()
{
    if (!m_advisor->preWindowShellClose()) {
        m_closeRequested = false;
        return;
    }
    // Further close requests wait until the editors have answered.
    m_page->closeAllParts(true, [this](bool agreed) {
        m_closeRequested = false;
        if (agreed)
            closeAgreed();
    });
}

void WorkbenchWindow::changeEvent(QEvent* event)
{
    QMainWindow::changeEvent(event);
    if (event->type() == QEvent::WindowStateChange && windowState() == Qt::WindowNoState) {
        // The window system gives the restored window its place after this event.
        QTimer::singleShot(0, this, &WorkbenchWindow::keepOnScreen);
        return;
    }
    if (event->type() != QEvent::ActivationChange)
        return;
    if (isActiveWindow())
        Q_EMIT activated();
    else
        Q_EMIT deactivated();
}

void WorkbenchWindow::resizeEvent(QResizeEvent* event)
{
    QMainWindow::resizeEvent(event);
    // A window restored from maximised, or grown to a larger minimum by what it shows, keeps
    // its top left corner and can reach past the screen; it is moved back once the window
    // system has placed it. A window the user moves is left where it is put.
    if (isVisible() && windowState() == Qt::WindowNoState)
        QTimer::singleShot(0, this, &WorkbenchWindow::keepOnScreen);
}

void WorkbenchWindow::keepOnScreen()
{
    if (!isVisible() || windowState() != Qt::WindowNoState || !screen())
        return;
    const QRect frame = frameGeometry();
    // A window across two screens stays there; one reaching past them all comes onto its own.
    if (screen()->availableVirtualGeometry().contains(frame))
        return;
    const QRect available = screen()->availableGeometry();
    const QSize decoration = frame.size() - size();
    const QSize fitting = size().boundedTo(available.size() - decoration).expandedTo(minimumSize());
    if (fitting != size())
        resize(fitting);
    const QSize outer = fitting + decoration;
    const int x
        = std::max(available.left(),
                   std::min(frame.left(), available.left() + available.width() - outer.width()));
    const int y
        = std::max(available.top(),
                   std::min(frame.top(), available.top() + available.height() - outer.height()));
    if (QPoint(x, y) != frame.topLeft())
        move(x, y);
}

void WorkbenchWindow::fillActionBars()
{
    m_actionBarAdvisor = m_advisor->createActionBarAdvisor(*m_configurer);
    m_actionBarAdvisor->makeActions(*this);
    m_actionBarAdvisor->fillMenuBar(*menuBar());
    m_actionBarAdvisor->fillCoolBar(*this);
    m_panelToolBar = new QToolBar(QStringLiteral("Comparison"), this);
    m_panelToolBar->setObjectName(PANEL_TOOL_BAR);
    addToolBar(m_panelToolBar);
    menuBar()->setVisible(m_configurer->getShowMenuBar());
    for (QToolBar* toolBar : findChildren<QToolBar*>(QString(), Qt::FindDirectChildrenOnly))
        toolBar->setVisible(m_configurer->getShowCoolBar());
    if (m_configurer->getShowStatusLine())
        statusBar()->show();
}

} // namespace Kelvane::Workbench
