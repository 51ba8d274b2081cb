/*
 * Hosts one comparison panel in a top-level window. The constructor builds the tool bar and
 * content area, has the choice's differ create the panel and activates it; title, image and dirty
 * state then come back through the host methods. The dirty flag feeds both the title's asterisk
 * and closeEvent, which can hold a close back until the user has agreed to discard the changes.
 */
#include "comparisonwindow.h"

#include "comparisonpanel.h"
#include "inputcomparisonpanel.h"

#include <core/compare/differchoice.h>
#include <core/compare/differdescriptor.h>
#include <core/services/failures/failures.h>
#include <core/ui/resources/namedresource.h>

#include <QCloseEvent>
#include <QToolBar>
#include <QVBoxLayout>

namespace Kelvane::Compare {

namespace {

using namespace Qt::StringLiterals;

const QString s_notAPanel = u"The differ made no comparison panel for these inputs."_s;

} // namespace

ComparisonWindow::ComparisonWindow(const FileItems& inputs, const DifferChoice& choice,
                                   QWidget* parent)
    : QWidget(parent, Qt::Window)
{
    setAttribute(Qt::WA_DeleteOnClose);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    m_toolBar = new QToolBar(this);
    layout->addWidget(m_toolBar);
    m_content = new QWidget(this);
    layout->addWidget(m_content, 1);
    // The tool bar and content area must exist by now: the differ gets this window as the host and
    // can ask for toolBar() and contentParent() while it makes the panel.
    QWidget* made = choice.descriptor().differ().createPanel(*this, inputs, choice);
    m_panel = qobject_cast<ComparisonPanel*>(made);
    if (!m_panel) {
        delete made;
        throw Core::CoreFailure(s_notAPanel);
    }
    m_panel->activate();
    resize(900, 600);
}

ComparisonWindow::~ComparisonWindow() = default;

ComparisonPanel* ComparisonWindow::panel() const
{
    return m_panel.data();
}

void ComparisonWindow::close()
{
    QWidget::close();
}

void ComparisonWindow::closeEvent(QCloseEvent* event)
{
    auto* panel = qobject_cast<InputComparisonPanel*>(m_panel.data());
    // The first close with unsaved changes is refused and only asks. The callback sets
    // m_discardConfirmed and closes again; that second pass skips this branch and reaches
    // deactivate() and accept().
    if (panel && m_dirty && !m_discardConfirmed) {
        event->ignore();
        panel->confirmDiscard([this] {
            m_discardConfirmed = true;
            QWidget::close();
        });
        return;
    }
    if (m_panel && m_panel->isActive())
        m_panel->deactivate();
    event->accept();
}

void ComparisonWindow::setDirty(bool dirty)
{
    m_dirty = dirty;
    showTitle();
}

void ComparisonWindow::setTitleImage(const QString& key)
{
    setWindowIcon(Ui::NamedResource::coreImageDescriptor(key));
}

void ComparisonWindow::setTitle(const QString& title)
{
    m_title = title;
    showTitle();
}

void ComparisonWindow::bringToFront()
{
    show();
    raise();
    activateWindow();
}

void ComparisonWindow::setToolTip(const QString& toolTip)
{
    QWidget::setToolTip(toolTip);
}

void ComparisonWindow::showTitle()
{
    setWindowTitle((m_dirty ? u"*"_s : QString()) + m_title);
}

} // namespace Kelvane::Compare
