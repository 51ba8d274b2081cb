/*
 * Connects comparisons to the workbench as editor tabs. install() registers the part and an opener
 * that wraps a comparison in an editor input and opens it on a window's page; init() then accepts
 * that input, and createPartControl() makes the panel from it. From there the part serves as the
 * panel's host, passing titles, dirty state and saves between panel and workbench. All comparison
 * tabs of a window share one panel tool bar, so the window's listener activates and deactivates
 * their panels as the active part changes.
 */
#include "comparisonpart.h"

#include "comparisonpanel.h"
#include "comparisonpartlistener.h"

#include <core/compare/comparisoninput.h>
#include <core/compare/differ.h>
#include <core/services/failures/checks.h>
#include <core/services/failures/failures.h>
#include <core/services/tasks/noprogress.h>
#include <core/ui/kit/panelshortcuts.h>
#include <core/ui/resources/namedresource.h>
#include <platform/workbench/partinitfailure.h>
#include <platform/workbench/partsite.h>
#include <platform/workbench/workbench.h>
#include <platform/workbench/workbenchpage.h>
#include <platform/workbench/workbenchwindow.h>

#include <QTimer>
#include <QToolBar>

namespace Kelvane::Compare {

namespace {

using namespace Qt::StringLiterals;

const QString s_titleImage = u"comparison.svg"_s;
const QString s_notAComparison = u"The comparison tab can only open a comparison."_s;
const QString s_notAPanel = u"' does not make a comparison panel"_s;
const QString s_noWindow = u"No workbench window is open to show the comparison in."_s;

} // namespace

const QString ComparisonPart::ID = u"kelvane.compare.comparisonPart"_s;
// One name for the second tool bar, whether the workbench window made it or the part does.
const QString ComparisonPart::PANEL_TOOL_BAR = Workbench::WorkbenchWindow::PANEL_TOOL_BAR;

ComparisonEditorInput::ComparisonEditorInput(std::shared_ptr<ComparisonInput> input)
    : m_input(std::move(input))
{ }

ComparisonEditorInput::~ComparisonEditorInput() = default;

QIcon ComparisonEditorInput::getImageDescriptor() const
{
    return Ui::NamedResource::coreImageDescriptor(s_titleImage);
}

// The same general title for every comparison; a tab gets a name of its own only through
// ComparisonPart::setTitle().
QString ComparisonEditorInput::getName() const
{
    return ComparisonInput::title();
}

QString ComparisonEditorInput::getToolTipText() const
{
    return ComparisonInput::title();
}

ComparisonPart::ComparisonPart()
{
    Workbench::WorkbenchPart::setPartName(ComparisonInput::title());
    Workbench::WorkbenchPart::setTitleToolTip(ComparisonInput::title());
    // Qualified because this class's own setTitleImage(), which takes a resource key, hides the
    // workbench's, which takes an icon.
    Workbench::WorkbenchPart::setTitleImage(Ui::NamedResource::coreImageDescriptor(s_titleImage));
}

ComparisonPart::~ComparisonPart() = default;

void ComparisonPart::install(Workbench::Workbench& workbench)
{
    workbench.registerEditor(ID, [] { return std::make_unique<ComparisonPart>(); });
    DifferType::setPartOpener([](const std::shared_ptr<ComparisonInput>& input) {
        // Looked up at each opening, not at installation, so the comparison goes to the window
        // that is active then. With none active, the first open window serves instead.
        auto* current = Workbench::Workbench::instance();
        auto* window = current ? current->getActiveWorkbenchWindow() : nullptr;
        if (!window && current && !current->getWorkbenchWindows().empty())
            window = current->getWorkbenchWindows().front();
        if (!window || !window->getActivePage())
            throw Core::CoreFailure(s_noWindow);
        window->getActivePage()->openEditor(std::make_unique<ComparisonEditorInput>(input), ID);
    });
}

// Tries the window's own bar, then a child with the known name, and only then makes one. The new
// bar gets that name, so the next call finds it at the second step and no duplicate appears.
QToolBar& ComparisonPart::panelToolBar(Workbench::WorkbenchWindow& window)
{
    if (QToolBar* bar = window.getPanelToolBar())
        return *bar;
    // A window whose bars were never filled.
    if (auto* bar = window.findChild<QToolBar*>(PANEL_TOOL_BAR))
        return *bar;
    auto* bar = new QToolBar(u"Comparison"_s, &window);
    bar->setObjectName(PANEL_TOOL_BAR);
    window.addToolBar(bar);
    return *bar;
}

QObject* ComparisonPart::getAdapter(const QMetaObject& type) const
{
    // Compares addresses, so only a request for ComparisonPanel itself matches; asking for a
    // subclass gives null. The part listener finds the panel this way.
    if (m_panel && &type == &ComparisonPanel::staticMetaObject)
        return m_panel.data();
    return nullptr;
}

void ComparisonPart::init(Workbench::PartSite& site, std::unique_ptr<Workbench::EditorInput> input)
{
    // Checked before the site or input is set, so a refused input leaves the part unchanged. The
    // unchecked cast in createPartControl() relies on this test.
    if (!dynamic_cast<ComparisonEditorInput*>(input.get()))
        throw Workbench::PartInitFailure(s_notAComparison);
    setSite(&site);
    setInput(std::move(input));
    // New tabs already open next to the active one; the page places them.
}

void ComparisonPart::createPartControl(QWidget* parent)
{
    // Must be set before the panel is created, because the panel's constructor asks for
    // contentParent().
    m_contentParent = parent;
    const auto& input = static_cast<ComparisonEditorInput*>(getEditorInput())->comparison();
    QWidget* made = input->panelClass().create(*this, input->inputs(), input->choice());
    auto* panel = qobject_cast<ComparisonPanel*>(made);
    if (!panel) {
        // A widget of the wrong class is not kept, so it is deleted here before the failure is
        // thrown; deleting null is harmless.
        delete made;
        throw Core::CoreFailure(u"'"_s + input->panelClass().name + s_notAPanel);
    }
    // Set before the listener is called, since the listener reaches the panel through
    // getAdapter(), which reads this pointer.
    m_panel = panel;
    if (Workbench::PartSite* site = getSite()) {
        Workbench::WorkbenchPage& page = site->getPage();
        // The window's listener activates the panels of the parts from now on; a part
        // that is already the active one missed its activation.
        ComparisonPartListener& listener = ComparisonPartListener::of(page.getWorkbenchWindow());
        if (page.getActivePart() == this)
            listener.partActivated(this);
    }
}

void ComparisonPart::dispose()
{
    // Done while the part still has its site: taking the actions away goes through toolBar(),
    // which finds the window from the site.
    if (m_panel && m_panel->isActive())
        m_panel->deactivate();
    EditorPart::dispose();
    // Only drops the pointer, without deleting the panel; panel() and getAdapter() give null from
    // here on.
    m_panel.clear();
}

void ComparisonPart::doSave()
{
    // Without a panel this does nothing. The dirty flag is not touched here; it changes only
    // through setDirty().
    if (m_panel)
        m_panel->save(Core::NoProgress::instance());
}

void ComparisonPart::doSaveAs()
{
    throw Core::Checks::unsupported();
}

void ComparisonPart::close()
{
    if (getSite()) {
        // Posted: the panel that asks may be in the middle of a signal of its own.
        QTimer::singleShot(0, this, [this] {
            // The site is asked for again because it may have gone by the time the event loop gets
            // here. Passing the part as the timer's context drops the call if the part is
            // destroyed first.
            if (Workbench::PartSite* current = getSite())
                current->getPage().closeEditor(this, true);
        });
    }
}

QWidget& ComparisonPart::keyBindings()
{
    // Valid only after createPartControl() has stored the parent widget.
    return *m_contentParent;
}

QToolBar& ComparisonPart::toolBar()
{
    // Needs a site, so a panel can be activated only after init().
    return panelToolBar(getSite()->getWorkbenchWindow());
}

void ComparisonPart::setDirty(bool dirty)
{
    // Unchanged values are dropped, so that the workbench is told only of real changes. The flag
    // is stored before the notification, so whoever reads isDirty() in response sees the new
    // value.
    if (m_dirty == dirty)
        return;
    m_dirty = dirty;
    firePropertyChange(PropDirty);
}

void ComparisonPart::setTitleImage(const QString& key)
{
    Workbench::WorkbenchPart::setTitleImage(Ui::NamedResource::coreImageDescriptor(key));
}

void ComparisonPart::setTitle(const QString& title)
{
    setPartName(title);
}

QList<std::shared_ptr<Core::FileEntry>> ComparisonPart::takeReadEntries()
{
    const auto* input = dynamic_cast<ComparisonEditorInput*>(getEditorInput());
    // Gives an empty list when the part has no comparison, for instance before init().
    return input && input->comparison() ? input->comparison()->takeReadEntries()
                                        : QList<std::shared_ptr<Core::FileEntry>>();
}

void ComparisonPart::bringToFront()
{
    if (Workbench::PartSite* site = getSite())
        site->getPage().activate(this);
}

void ComparisonPart::setToolTip(const QString& toolTip)
{
    setTitleToolTip(toolTip);
}

} // namespace Kelvane::Compare
