/*
 * Builds a view with two collapsible list sections, a path field and the Tallylist below them, all
 * showing the lists of one shared store. A section, its divider and its remembered height share an
 * index from 0 to 1. Expanding a section shows its divider and applies the height; dragging the
 * divider changes both the section and the remembered height.
 */
#include "filelistview.h"

#include "filelists.h"

#include <core/compare/choice/filelistpanel.h>
#include <core/services/failures/checks.h>
#include <core/tree/ui/pathinputfield.h>
#include <core/ui/kit/collapsiblesection.h>
#include <core/ui/kit/fillboxlayout.h>
#include <platform/workbench/workbench.h>

#include <QFrame>
#include <QLabel>
#include <QMouseEvent>
#include <QVBoxLayout>

namespace Kelvane::App {

const QString FileListView::ID = QStringLiteral("kelvane.app.fileListView");
const QString FileListView::TITLE = QStringLiteral("File lists");
const QString FileListView::IMAGE_KEY = QStringLiteral("filelist.svg");

namespace {

const QLatin1String s_toolTip("The recent files, the kept files and the Tallylist");
const QLatin1String s_recentTitle("Recent files");
const QLatin1String s_keptTitle("Kept files (drop files here)");
const QLatin1String s_pathLabel("Path: type, paste or drop a file, or browse for one");
const QLatin1String s_tallylistLabel("Tallylist: files added with \"Add to Tallylist\"");

} // namespace

/// The bar below a section: dragging it sets the section's height.
class SectionDivider : public QFrame
{
public:
    SectionDivider(QWidget* parent, std::function<void(int y)> dragged)
        : QFrame(parent)
        , m_dragged(std::move(dragged))
    {
        setFrameShape(QFrame::HLine);
        setFrameShadow(QFrame::Sunken);
        setFixedHeight(6);
        setCursor(Qt::SizeVerCursor);
    }

protected:
    void mouseMoveEvent(QMouseEvent* event) override
    {
        // A move event reports held buttons through buttons(), as button() is empty for moves. The
        // position is mapped to the parent because resizeSection subtracts the section's y, which
        // is in the parent's coordinates too.
        if (event->buttons() & Qt::LeftButton)
            m_dragged(mapToParent(event->position().toPoint()).y());
    }

private:
    std::function<void(int y)> m_dragged;
};

FileListView::FileListView(FileListStore& store)
    : CoreViewPart(TITLE, IMAGE_KEY)
    , m_store(store)
{ }

FileListView::~FileListView() = default;

void FileListView::install(Workbench::Workbench& workbench, FileListStore& store)
{
    // The factory holds a reference, so the store must outlive the workbench. Each view it makes
    // works on that same store.
    workbench.registerEditor(ID, [&store] { return std::make_unique<FileListView>(store); });
}

void FileListView::showFileListView()
{
    showInActiveWindow(TITLE, QString(s_toolTip), ID);
}

void FileListView::createPartControl(QWidget* parent)
{
    auto* layout = new QVBoxLayout(parent);
    layout->setContentsMargins(5, 5, 5, 5);
    layout->setSpacing(0);
    const struct
    {
        QLatin1String title;
        Choice::FileListPanel* list;
        Choice::FileListStyle style;
    } sections[] = {{s_recentTitle, &m_store.recentList(), Choice::FileListStyle::RECENT},
                    {s_keptTitle, &m_store.keptList(), Choice::FileListStyle::EDITABLE}};
    for (int i = 0; i < 2; ++i) {
        auto* section = new Ui::CollapsibleSection(
            parent, [this](Ui::CollapsibleSection& bar, bool expanded) {
                // The constructor tells its first state before the section is known here.
                if (indexOf(bar) >= 0)
                    sectionToggled(bar, expanded);
            });
        section->setHeaderText(QString(sections[i].title));
        // The titles read like the label of the Tallylist: from the left.
        section->headerLabel()->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
        section->bodyLayout()->add(
            sections[i].list->createControl(section->getBody(), sections[i].style));
        // From here on indexOf finds the section, and its toggles reach sectionToggled.
        m_sections[i] = section;
        layout->addWidget(section);
        auto* divider
            = new SectionDivider(parent, [this, section](int y) { resizeSection(*section, y); });
        // The divider starts hidden because the section's first state is skipped above; the first
        // expansion shows it.
        divider->hide();
        m_dividers[i] = divider;
        layout->addWidget(divider);
    }
    layout->addWidget(new QLabel(QString(s_pathLabel), parent));
    m_pathField = new Tree::PathInputField(parent);
    layout->addWidget(m_pathField);
    layout->addSpacing(5);
    layout->addWidget(new QLabel(QString(s_tallylistLabel), parent));
    // Only the Tallylist has a stretch factor, so it takes the height the sections leave and gives
    // it up when one grows.
    layout->addWidget(m_store.tallylist().createControl(parent, Choice::FileListStyle::TALLYLIST),
                      1);
}

Tree::PathInputField* FileListView::pathField() const
{
    return m_pathField;
}

// Compares addresses, not titles. The answer is -1 for a section not yet stored, which the toggle
// callback in createPartControl relies on.
int FileListView::indexOf(const Ui::CollapsibleSection& section) const
{
    for (int i = 0; i < 2; ++i) {
        if (m_sections[i] == &section)
            return i;
    }
    return -1;
}

void FileListView::sectionToggled(Ui::CollapsibleSection& section, bool expanded)
{
    const int index = indexOf(section);
    if (index < 0)
        throw Core::Checks::badObject(section.objectName());
    m_dividers[index]->setVisible(expanded);
    if (expanded) {
        section.setFixedHeight(m_heights[index]);
    } else {
        // A fixed height sets both the minimum and the maximum, so both are released here;
        // otherwise the collapsed section would keep its expanded height.
        section.setMinimumHeight(0);
        section.setMaximumHeight(QWIDGETSIZE_MAX);
    }
    if (QWidget* parent = section.parentWidget())
        parent->updateGeometry();
}

void FileListView::resizeSection(Ui::CollapsibleSection& section, int y)
{
    const int index = indexOf(section);
    if (index < 0)
        throw Core::Checks::badObject(section.objectName());
    // The height runs from the section's top to the pointer, but not below the minimum hint. With
    // the top at 40 and a hint of 60, a drag to 200 gives 160, while a drag to 70 gives 30 and is
    // raised to 60. The raised value is also what the next expansion uses.
    const int height = std::max(section.minimumSizeHint().height(), y - section.y());
    m_heights[index] = height;
    section.setFixedHeight(height);
}

void FileListView::setFocus()
{
    // The lists can change while the view is not in use, so their tables are refreshed before it
    // takes the focus.
    m_store.refreshAll();
    CoreViewPart::setFocus();
}

} // namespace Kelvane::App
