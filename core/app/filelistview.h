#pragma once

#include <core/app/app_export.h>

#include <core/ui/actions/coreviewpart.h>
#include <core/ui/kit/collapsiblesection.h>

#include <QPointer>

#include <array>

namespace Kelvane::Workbench {
class Workbench;
}

namespace Kelvane::Tree {
class PathInputField;
}

namespace Kelvane::App {

class FileListStore;
class SectionDivider;

/// The view of the remembered file lists: the recent inputs and the kept list in two
/// sections that start collapsed and whose height a divider below each drags, then the
/// Tallylist filling the rest. Every opening makes new tables over the same lists. UI thread.
class KELVANE_CORE_APP_EXPORT FileListView : public Ui::CoreViewPart
{
    Q_OBJECT

public:
    /// The id under which the view is registered with the workbench, and its title.
    static const QString ID;
    static const QString TITLE;
    static const QString IMAGE_KEY;
    /// The height of an expanded section until its divider is dragged.
    static constexpr int DEFAULT_SECTION_HEIGHT = 100;

    explicit FileListView(FileListStore& store);
    ~FileListView() override;

    /// Registers the view with the workbench.
    static void install(Workbench::Workbench& workbench, FileListStore& store);
    /// Shows the view in the active workbench window (posted; returns at once).
    static void showFileListView();

    void createPartControl(QWidget* parent) override;
    /// Refreshes the tables of the three lists.
    void setFocus() override;

    /// A section was expanded or collapsed: its divider shows while it is expanded, and the
    /// section then takes its remembered height. A section not of this view is refused.
    void sectionToggled(Ui::CollapsibleSection& section, bool expanded);
    /// The divider below the section was dragged to `y` (in the section's parent).
    void resizeSection(Ui::CollapsibleSection& section, int y);

    Ui::CollapsibleSection* section(int index) const { return m_sections.at(index); }
    int sectionHeight(int index) const { return m_heights.at(index); }
    /// The path field between the kept list and the Tallylist; null before the control.
    Tree::PathInputField* pathField() const;

private:
    int indexOf(const Ui::CollapsibleSection& section) const;

    FileListStore& m_store;
    std::array<QPointer<Ui::CollapsibleSection>, 2> m_sections;
    std::array<QPointer<SectionDivider>, 2> m_dividers;
    QPointer<Tree::PathInputField> m_pathField;
    std::array<int, 2> m_heights {DEFAULT_SECTION_HEIGHT, DEFAULT_SECTION_HEIGHT};
};

} // namespace Kelvane::App
