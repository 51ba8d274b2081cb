#include "linkconsoledialog.h"

#include "linkconsoleaction.h"

#include <core/ui/kit/instancemessagepanel.h>
#include <core/ui/kit/paneloutputstream.h>

#include <QHBoxLayout>

namespace Kelvane::LinkUi {

using namespace Qt::StringLiterals;

const QString LinkConsoleDialog::TITLE = u"Kelvane link console"_s;

LinkConsoleDialog::LinkConsoleDialog(LinkConsoleAction& action, QWidget* parent)
    : ShellDialog(parent, Ui::ShellStyles(Ui::ShellStyle::Title))
    , m_action(action)
{ }

LinkConsoleDialog::~LinkConsoleDialog()
{
    // However the window goes, the console stops writing into its panel first.
    m_action.console().setTarget(nullptr);
}

std::optional<QSize> LinkConsoleDialog::getInitialSize() const
{
    return QSize(600, 400);
}

QString LinkConsoleDialog::getTitle() const
{
    return TITLE;
}

void LinkConsoleDialog::createContents(QWidget* area)
{
    auto* layout = new QHBoxLayout(area);
    layout->setContentsMargins(0, 0, 0, 0);
    m_panel = new Ui::InstanceMessagePanel(area, LinkConsoleAction::ENCODING);
    layout->addWidget(m_panel);
    m_action.console().setTarget(m_panel->outputStream().get());
}

void LinkConsoleDialog::close()
{
    closed();
}

void LinkConsoleDialog::closed()
{
    m_action.console().setTarget(nullptr);
    if (m_action.dialog() == this)
        m_action.setDialog(nullptr);
    hide();
    deleteLater();
}

} // namespace Kelvane::LinkUi
