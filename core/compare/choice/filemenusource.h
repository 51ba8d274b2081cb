#pragma once

#include "filelistpanel.h"

#include <core/compare/choice/choice_export.h>
#include <core/ui/actions/menusource.h>

#include <functional>

namespace Kelvane::Choice {

/// The file menu of a selection: asks the file menu provider for its entries for the
/// selected items in the source's context each time the menu opens, and has it run the
/// chosen entry for the same items. Without a provider (until the link layer installs one)
/// the menu is empty.
class KELVANE_COMPARE_CHOICE_EXPORT FileMenuSource : public Ui::MenuSource
{
public:
    /// The file menu provider of the running-instance link.
    struct Provider
    {
        std::function<std::vector<std::unique_ptr<Link::MenuModel>>(
            MenuContext context, const QList<Core::FileItem>& items)>
            build;
        /// Runs the entry; its messages go to the standard error output.
        std::function<void(const Link::MenuModel& entry, MenuContext context,
                           const QList<Core::FileItem>& items)>
            run;
    };

    explicit FileMenuSource(MenuContext context);
    ~FileMenuSource() override;

    std::vector<std::unique_ptr<Link::MenuModel>> menuModels() override;
    void menuChosen(const Link::MenuModel& model) override;

    MenuContext context() const { return m_context; }
    /// The items of the last build.
    const QList<Core::FileItem>& items() const { return m_items; }

    static void setProvider(Provider provider);

protected:
    /// The selection the menu is for.
    virtual QList<Core::FileItem> selection() const = 0;

private:
    MenuContext m_context;
    QList<Core::FileItem> m_items;
};

/// The file menu of a file list's selection (selectedItems of the panel).
class KELVANE_COMPARE_CHOICE_EXPORT PanelMenuSource : public FileMenuSource
{
public:
    PanelMenuSource(FileListPanel& panel, MenuContext context);

protected:
    QList<Core::FileItem> selection() const override;

private:
    FileListPanel& m_panel;
};

} // namespace Kelvane::Choice
