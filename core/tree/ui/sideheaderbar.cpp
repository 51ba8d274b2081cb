/*
 * Builds a row of file system buttons and the dialogs that their menus open. The constructor walks
 * the registered descriptors once, so a file system registered later gets no button in an existing
 * bar. Each button pops up a menu whose two entries create a dialog for the same descriptor and
 * differ only in the kind they pass. That kind then decides the title and whether the dialog's
 * body asks the file system for setting editors.
 */
#include "sideheaderbar.h"

#include "treeuiconstants.h"

#include <core/services/failures/failures.h>
#include <core/services/plugin/settingsinterface.h>
#include <core/services/vfs/filesystemdescriptor.h>
#include <core/services/vfs/filesystemtype.h>
#include <core/settings/settings/settingseditors.h>
#include <core/ui/kit/shellstyle.h>
#include <core/ui/resources/descriptorimages.h>
#include <core/ui/resources/namedresource.h>

#include <QGridLayout>
#include <QLabel>
#include <QMenu>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace Kelvane::Tree {

SideHeaderBar::SideHeaderBar(QWidget* parent)
    : QWidget(parent)
{
    auto* layout = new QGridLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(new QLabel(QStringLiteral("File systems:"), this), 0, 0);
    m_toolBar = new QToolBar(this);
    layout->addWidget(m_toolBar, 0, 1);
    layout->setColumnStretch(1, 1);
    for (const auto& descriptor : Core::FileSystemDescriptor::all()) {
        auto* button = new QToolButton(m_toolBar);
        button->setIcon(Ui::DescriptorImages::icon(*descriptor));
        button->setText(descriptor->name());
        button->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
        button->setToolTip(descriptor->id() + QStringLiteral(": ") + descriptor->name());
        auto* menu = new QMenu(button);
        QAction* settings = menu->addAction(
            Ui::NamedResource::coreImageDescriptor(QStringLiteral("filesystem-settings.svg")),
            QStringLiteral("Settings…"));
        QAction* info = menu->addAction(
            Ui::NamedResource::coreImageDescriptor(QStringLiteral("filesystem-info.svg")),
            QStringLiteral("Information…"));
        // Captures the descriptor by value: the menu entries fire long after the loop variable is
        // gone, and the dialog needs it then.
        auto open = [this, descriptor](FileSystemDialog::Kind kind) {
            auto* dialog = new FileSystemDialog(window(), kind, descriptor);
            // The lambda keeps no pointer to the dialog, so closing must delete it, or each
            // opening would leave one more behind.
            dialog->setAttribute(Qt::WA_DeleteOnClose);
            dialog->buildShellDialog();
        };
        connect(settings, &QAction::triggered, this,
                [open] { open(FileSystemDialog::Kind::SETTINGS); });
        connect(info, &QAction::triggered, this, [open] { open(FileSystemDialog::Kind::INFO); });
        // popup() takes screen coordinates; the point (0, height) of the button puts the menu
        // right under its left edge.
        connect(button, &QToolButton::clicked, this,
                [button, menu] { menu->popup(button->mapToGlobal(QPoint(0, button->height()))); });
        m_toolBar->addWidget(button);
        m_buttons.append(button);
    }
}

FileSystemDialog::FileSystemDialog(QWidget* parent, Kind kind,
                                   std::shared_ptr<const Core::FileSystemDescriptor> descriptor)
    : Ui::ShellDialog(parent, Ui::SHELL_TRIM)
    , m_kind(kind)
    , m_descriptor(std::move(descriptor))
{ }

std::optional<QSize> FileSystemDialog::getInitialSize() const
{
    return QSize(600, 400);
}

QString FileSystemDialog::getTitle() const
{
    return (m_kind == Kind::SETTINGS ? QStringLiteral("Settings of ") : QStringLiteral("About "))
        + m_descriptor->name();
}

QIcon FileSystemDialog::getImage() const
{
    return Ui::NamedResource::coreImageDescriptor(TreeUiConstants::FOLDER_IMAGE);
}

void FileSystemDialog::createContents(QWidget* area)
{
    auto* layout = new QVBoxLayout(area);
    if (m_kind == Kind::INFO)
        return;
    auto* page = new QWidget(area);
    layout->addWidget(page, 1);
    // Both fetching the file system and building its editors may throw. The failure becomes a
    // label, so the dialog still opens and tells the reason.
    try {
        const auto fileSystem = m_descriptor->fileSystem();
        // The null test has to come first, as the second operand dereferences the file system.
        // Either outcome ends in the same label, which sits below the page because the page takes
        // all the stretch.
        if (!fileSystem
            || !Settings::SettingsEditors::createEditorsOf(fileSystem->settings(), page,
                                                           QVariant()))
            layout->addWidget(
                new QLabel(QStringLiteral("This file system has nothing to set."), area));
    } catch (const std::exception& failure) {
        auto* message = new QLabel(QStringLiteral("The settings could not be read: ")
                                       + Core::failureMessage(failure),
                                   area);
        message->setWordWrap(true);
        layout->addWidget(message);
    }
}

} // namespace Kelvane::Tree
