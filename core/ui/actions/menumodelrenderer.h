#pragma once

#include <core/link/protocol/menumodel.h>
#include <core/ui/ui_export.h>

#include <QList>
#include <QMenu>
#include <QObject>
#include <QPoint>
#include <QPointer>

#include <memory>
#include <optional>
#include <vector>

class QWidget;

namespace Kelvane::Ui {

class MenuSource;

/// Gives one or more controls a pop-up menu whose entries are rebuilt from a MenuSource's
/// menu models each time the menu is about to open, and tells the source which leaf entry
/// the user picked. An entry with children opens a submenu; a disabled entry shows greyed
/// (its submenu is still built); an entry with an image path shows that core image.
///
/// The menu belongs to the controls' nearest common ancestor and goes with it; the
/// renderer keeps the models of the last rebuild. The source must outlive the renderer.
/// UI thread only.
class KELVANE_CORE_UI_EXPORT MenuModelRenderer : public QObject
{
    Q_OBJECT

public:
    explicit MenuModelRenderer(QObject* parent = nullptr);
    ~MenuModelRenderer() override;

    /// Opens the menu, at `location` (display coordinates) when given, else where it was
    /// last placed. Nothing before attachMenu.
    virtual void showMenu(std::optional<QPoint> location = std::nullopt);

    /// attachMenu with one control.
    MenuModelRenderer& createMenu(MenuSource& source, QWidget* control);
    /// Makes the menu on the controls' nearest common ancestor (the control itself when
    /// there is one) and makes it the context menu of every control. No controls is a bad
    /// index, controls without a common ancestor (of different windows) a null argument;
    /// either fails before anything is made.
    MenuModelRenderer& attachMenu(MenuSource& source, const QList<QWidget*>& controls);
    /// Replaces the menu's entries by those of the source's current models.
    void rebuildMenu();
    static void rebuildMenu(MenuModelRenderer& renderer);
    /// The source; null before attachMenu.
    MenuSource* menuSource() const { return m_source; }
    /// Appends the entry of the model (and its subtree) to the menu.
    static void renderItem(const Link::MenuModel& model, QMenu& parentMenu,
                           MenuModelRenderer& renderer);

    /// The pop-up menu; null before attachMenu or once its owner has gone.
    QMenu* menu() const { return m_menu.data(); }

private:
    void choose(const Link::MenuModel& model);

    QPointer<QMenu> m_menu;
    MenuSource* m_source = nullptr;
    std::vector<std::unique_ptr<Link::MenuModel>> m_models;
};

} // namespace Kelvane::Ui
