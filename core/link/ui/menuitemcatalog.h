#pragma once

#include <core/link/ui/linkui_export.h>

#include <core/link/protocol/menumodel.h>
#include <core/services/vfs/fileitem.h>

#include <QPointer>
#include <QString>
#include <QWidget>

#include <memory>
#include <vector>

namespace Kelvane::LinkUi {

/// The program's new-file menu: one entry per differ type offered by name in the menus.
/// Running an entry asks where to save a new file in the program's own save dialog (starting
/// in the home folder, confirming before it replaces a file), writes the template there atomically
/// and opens it with the type the file's name chooses, or else the entry's type. UI thread.
class KELVANE_LINK_UI_EXPORT MenuItemCatalog
{
public:
    static const QString INITIAL_NAME;
    static const QString TITLE_PREFIX;
    static const QString TITLE_SUFFIX;
    /// What a new file holds.
    static const QByteArray TEMPLATE;

    /// The dialog opens under `shell`.
    explicit MenuItemCatalog(QWidget* shell);
    ~MenuItemCatalog();

    /// Parentless entries in registry order: the type's name and icon, enabled.
    std::vector<std::unique_ptr<Link::MenuModel>> items() const;
    /// Opens the save dialog for the entry; the rest happens when it is confirmed.
    void run(const Link::MenuModel& entry);
    /// Writes the template to `path` atomically and opens it. Throws CoreFailure when the
    /// file can't be written (nothing is then replaced).
    static void createAndOpen(const QString& path, const QString& entryText);

private:
    /// Opens the new file with the type its name chooses, or else the entry's type.
    static void open(const Core::FileItem& item, const QString& entryText);

    QPointer<QWidget> m_shell;
};

} // namespace Kelvane::LinkUi
