#pragma once

#include <core/tree/ui/treeui_export.h>
#include <core/ui/kit/shelldialog.h>

#include <QWidget>

#include <memory>

class QToolBar;
class QToolButton;

namespace Kelvane::Core {
class FileSystemDescriptor;
}

namespace Kelvane::Tree {

/// A header with a label and one button per registered file system, each with a menu that
/// opens the file system's settings or its information. UI thread.
class KELVANE_CORE_TREE_UI_EXPORT SideHeaderBar : public QWidget
{
    Q_OBJECT
public:
    explicit SideHeaderBar(QWidget* parent);
    QToolBar* toolBar() const { return m_toolBar; }
    /// The button of each file system, in registry order.
    QList<QToolButton*> buttons() const { return m_buttons; }

private:
    QToolBar* m_toolBar = nullptr;
    QList<QToolButton*> m_buttons;
};

/// The dialogs of the header bar's menus: the settings of one file system, or its
/// information (nothing to show yet).
class KELVANE_CORE_TREE_UI_EXPORT FileSystemDialog : public Ui::ShellDialog
{
    Q_OBJECT
public:
    enum class Kind { SETTINGS, INFO };
    FileSystemDialog(QWidget* parent, Kind kind,
                     std::shared_ptr<const Core::FileSystemDescriptor> descriptor);
    std::optional<QSize> getInitialSize() const override;
    QString getTitle() const override;
    QIcon getImage() const override;
    void createContents(QWidget* area) override;

private:
    Kind m_kind;
    std::shared_ptr<const Core::FileSystemDescriptor> m_descriptor;
};

} // namespace Kelvane::Tree
