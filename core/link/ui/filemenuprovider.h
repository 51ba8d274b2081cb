#pragma once

#include <core/link/ui/linkui_export.h>

#include <core/compare/choice/filelistpanel.h>
#include <core/link/menuprovider.h>
#include <core/link/protocol/menumodel.h>
#include <core/services/vfs/fileitem.h>

#include <QList>
#include <QString>

#include <functional>
#include <memory>
#include <mutex>
#include <vector>

class QWidget;

namespace Kelvane::Compare {
class DifferDescriptor;
}

namespace Kelvane::Link {
class LinkApplication;
}

namespace Kelvane::LinkUi {

/// Decides which file commands a set of items gets, and runs the chosen one: through the
/// link server for the file manager's menu (always the Explorer context), and in the
/// program's own menus over file lists, trees and the browser (the other three contexts).
/// Building runs on any thread; running on the UI thread.
class KELVANE_LINK_UI_EXPORT FileMenuProvider : public Link::MenuProvider
{
public:
    using MenuContext = Choice::MenuContext;
    /// Opens the file chooser to pick what to compare the item with; installed by the
    /// browser's layer, absent until then (the entry is then not offered).
    using CompareChooser = std::function<void(const Core::FileItem& item, QWidget* shell)>;

    static const QString COMPARE_WITH_TEXT;
    static const QString ADD_TO_LIST_TEXT;
    /// The open-with prefixes for several items and for one.
    static const QString OPEN_TOGETHER_PREFIX;
    static const QString OPEN_ONE_PREFIX;
    static const QString OPEN_EACH_PREFIX;
    /// The open-each text when the items chose different types.
    static const QString OPEN_EACH_MIXED_TEXT;
    static const QString OPTIONS_TEXT;
    static const QString OPTIONS_EACH_TEXT;
    static const QString COPY_PATH_TEXT;
    static const QString COPY_PATHS_TEXT;
    /// The image of the entries in the file manager's menu, a file of the data folder.
    static const QString LINK_IMAGE;
    /// The core image of the entries in the program's own menus.
    static const QString CORE_IMAGE;

    /// `application` is the window the commands act on (null: they fail).
    explicit FileMenuProvider(Link::LinkApplication* application);
    ~FileMenuProvider() override;

    /// The Explorer context's entries below the root.
    std::vector<const Link::MenuModel*> menus(Link::MenuModel& root,
                                              const std::vector<Core::FileItem>& files) override;
    /// runFileCommand in the Explorer context; prints nothing.
    void run(const Link::MenuModel& entry, const std::vector<Core::FileItem>& files,
             Link::LineOutput& out) override;

    /// Adds the context's entries for the items below `parent` and returns them.
    std::vector<const Link::MenuModel*> buildFileMenus(MenuContext context, Link::MenuModel& parent,
                                                       const QList<Core::FileItem>& files);
    /// The entries as parentless models, for the program's menus.
    std::vector<std::unique_ptr<Link::MenuModel>> fileMenus(MenuContext context,
                                                            const QList<Core::FileItem>& files);
    /// Runs the command an entry text names, after bringing the window to the front. Throws
    /// IllegalArgument quoting a text that names no command, and for "compare with" with
    /// other than one item. UI thread.
    void runFileCommand(const QString& text, const QList<Core::FileItem>& files);
    /// The entry texts of the last build.
    QStringList lastEntries() const;

    /// Installs this provider as the program's file menu (FileMenuSource's provider).
    void installAsFileMenu();
    static void setCompareChooser(CompareChooser chooser);

    /// The name a differ type is shown with: its contribution's name, else its id.
    static QString differName(const Compare::DifferDescriptor& descriptor);

private:
    struct Offer
    {
        QString text;
    };
    std::vector<Offer> offers(MenuContext context, const QList<Core::FileItem>& files) const;

    Link::LinkApplication* m_application;
    mutable std::mutex m_mutex;
    QStringList m_lastEntries; // guarded by m_mutex
};

} // namespace Kelvane::LinkUi
