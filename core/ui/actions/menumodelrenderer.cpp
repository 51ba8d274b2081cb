/*
 * Turns a source's tree of menu models into a QMenu shared by one or more controls. attachMenu()
 * makes the menu and hangs a ContextMenuLink on each control, which pops the menu up on a
 * context-menu request. Just before it shows, rebuildMenu() drops the old entries, fetches new
 * models and renders them recursively. A triggered leaf goes through choose() back to the source,
 * as a reference to the very model it was rendered from.
 */
#include "menumodelrenderer.h"

#include "controlparentaccessor.h"
#include "eventtarget_p.h"
#include "menusource.h"

#include <core/services/collections/treewalk.h>
#include <core/services/failures/checks.h>
#include <core/ui/resources/namedresource.h>

#include <QAction>
#include <QIcon>
#include <QMenu>
#include <QWidget>

namespace Kelvane::Ui {

namespace {

using Core::Checks;

const QString s_linkName = QStringLiteral("kelvane-context-menu");

/// Opens a control's context menu where the user asks for it; one per control, so that a
/// later menu replaces an earlier one.
class ContextMenuLink : public QObject
{
public:
    explicit ContextMenuLink(QWidget* control)
        : QObject(control)
    {
        setObjectName(s_linkName);
        control->setContextMenuPolicy(Qt::CustomContextMenu);
        connect(control, &QWidget::customContextMenuRequested, this,
                [this, control](const QPoint& position) {
                    if (!menu)
                        return;
                    // A scroll area reports the position in its viewport.
                    menu->popup(Internal::eventTarget(control)->mapToGlobal(position));
                });
    }

    // Becomes null when the menu is deleted, since the menu belongs to the controls' common
    // ancestor and not to this link; a request then opens nothing.
    QPointer<QMenu> menu;
};

void setContextMenu(QWidget* control, QMenu* menu)
{
    // Only direct children are searched, or a control could find the link of a control inside it
    // and change that one's menu. ContextMenuLink has no Q_OBJECT, hence dynamic_cast and not
    // qobject_cast.
    auto* link = dynamic_cast<ContextMenuLink*>(
        control->findChild<QObject*>(s_linkName, Qt::FindDirectChildrenOnly));
    if (!link)
        link = new ContextMenuLink(control);
    link->menu = menu;
}

/// The text as the menu shows it: an ampersand is a character, not a mnemonic marker.
QString menuText(const Link::MenuModel& model)
{
    QString text = QString::fromStdU16String(model.text());
    // "R&D" becomes "R&&D", which Qt draws as "R&D".
    text.replace(QLatin1Char('&'), QStringLiteral("&&"));
    return text;
}

void decorate(QAction& item, const Link::MenuModel& model)
{
    if (const auto& imagePath = model.imagePath())
        item.setIcon(QIcon(NamedResource::coreImage(QString::fromStdU16String(*imagePath))));
    item.setEnabled(model.isEnabled());
}

} // namespace

MenuSource::~MenuSource() = default;

MenuModelRenderer::MenuModelRenderer(QObject* parent)
    : QObject(parent)
{ }

MenuModelRenderer::~MenuModelRenderer() = default;

void MenuModelRenderer::showMenu(std::optional<QPoint> location)
{
    if (!m_menu)
        return;
    m_menu->popup(location.value_or(m_menu->pos()));
}

MenuModelRenderer& MenuModelRenderer::createMenu(MenuSource& source, QWidget* control)
{
    return attachMenu(source, {control});
}

MenuModelRenderer& MenuModelRenderer::attachMenu(MenuSource& source,
                                                 const QList<QWidget*>& controls)
{
    if (controls.isEmpty())
        throw Checks::badIndex(0);
    // Each round of the loop replaces the owner by the common ancestor of itself and the next
    // control. A single control skips the loop and stays the owner.
    QWidget* owner = controls.first();
    for (qsizetype i = 1; i < controls.size(); ++i)
        owner
            = Core::TreeWalk::commonAncestor(controls[i], owner, ControlParentAccessor::instance());
    if (!owner)
        throw Checks::badNullArgument();

    // Reached only when the checks have passed, so a refused call leaves the former source and
    // menu in place.
    m_source = &source;
    m_menu = new QMenu(owner);
    connect(m_menu, &QMenu::aboutToShow, this, [this] { rebuildMenu(); });
    for (QWidget* control : controls)
        setContextMenu(control, m_menu);
    return *this;
}

void MenuModelRenderer::rebuildMenu(MenuModelRenderer& renderer)
{
    renderer.rebuildMenu();
}

void MenuModelRenderer::rebuildMenu()
{
    if (!m_menu || !m_source)
        return;
    // A submenu owns its entry in the parent menu, so it goes with the submenu.
    for (QAction* item : m_menu->actions()) {
        // Deleting inside the loop is possible because actions() returns a list of its own, which
        // does not shrink with the menu.
        if (QMenu* submenu = item->menu())
            delete submenu;
        else
            delete item;
    }
    // The assignment destroys the previous models, to which the handlers of the old entries hold
    // references, so those entries have to be gone by now.
    m_models = m_source->menuModels();
    for (const auto& model : m_models) {
        if (!model)
            throw Checks::badNullArgument();
        renderItem(*model, *m_menu, *this);
    }
}

void MenuModelRenderer::renderItem(const Link::MenuModel& model, QMenu& parentMenu,
                                   MenuModelRenderer& renderer)
{
    if (!model.hasChildren()) {
        QAction* item = parentMenu.addAction(menuText(model));
        decorate(*item, model);
        // The handler keeps a reference to the model, which must therefore outlive the entry;
        // rebuildMenu() sees to that by holding the models in m_models until the next rebuild.
        connect(item, &QAction::triggered, &renderer,
                [&renderer, &model] { renderer.choose(model); });
        return;
    }
    auto* submenu = new QMenu(menuText(model), &parentMenu);
    QAction* item = parentMenu.addMenu(submenu);
    decorate(*item, model);
    for (const Link::MenuModel* child : model.children())
        renderItem(*child, *submenu, renderer);
}

void MenuModelRenderer::choose(const Link::MenuModel& model)
{
    if (m_source)
        m_source->menuChosen(model);
}

} // namespace Kelvane::Ui
