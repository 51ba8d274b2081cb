/*
 * Shows one folder in a file browser that fills the comparison tab. A listener on the browser
 * carries its current folder into the tab's title and tool tip, and its file system into the tab's
 * image. The panel calls that listener itself once at the end of construction, so the tab is
 * labelled for the first input. Items picked in the browser are handed to PairOpener to be opened.
 */
#include "singlefolderpanel.h"

#include "foldercomparisonpanel.h"

#include <core/compare/choice/comparisonhost.h>
#include <core/services/failures/failures.h>
#include <core/services/vfs/chooserenums.h>
#include <core/services/vfs/filesystemdescriptor.h>
#include <core/services/vfs/itemnotifier.h>
#include <core/services/vfs/shownpaths.h>
#include <core/tree/ui/filebrowserpanel.h>
#include <core/ui/resources/namedresource.h>
#include <core/ui/work/fileworker.h>

#include <QFile>
#include <QVBoxLayout>

namespace Kelvane::FolderBundle {

using namespace Qt::StringLiterals;

const QString SingleFolderPanel::FIXED_IMAGE = u"folder-compare.svg"_s;

BrowserItemListener::BrowserItemListener(SingleFolderPanel& panel)
    : m_panel(panel)
{ }

void BrowserItemListener::folderChanged(const Core::FileItem& folder)
{
    const QString name = Core::ShownPaths::name(folder.path());
    // A path can have an empty name; the inner path then serves as the title as well as the tool
    // tip.
    m_panel.host().setTitle(name.isEmpty() ? Core::ShownPaths::innerPath(folder.path()) : name);
    m_panel.host().setToolTip(Core::ShownPaths::innerPath(folder.path()));
}

void BrowserItemListener::fileSystemChanged(const QString& id)
{
    // This check stands outside the try block, so an unknown id reaches the caller instead of
    // ending in the fixed image.
    if (!Core::FileSystemDescriptor::isRegistered(id))
        throw Core::IllegalArgument(u"No file system is registered as \"%1\"."_s.arg(id));
    QString image = SingleFolderPanel::FIXED_IMAGE;
    try {
        // A contributed icon is a key of the core images (its bundle's symbolic name and its
        // path there); one that is not shipped would bring up a problem dialog.
        const QString icon = Core::FileSystemDescriptor::find(id)->icon();
        // A key ending in a slash names no file, and QFile::exists also accepts folders, so that
        // case is ruled out separately.
        if (!icon.isEmpty() && !icon.endsWith(u'/')
            && QFile::exists(Ui::NamedResource::coreImages().nameSpace() + icon))
            image = icon;
    } catch (const Core::CoreFailure&) {
        // The fixed image stands in.
    }
    m_panel.host().setTitleImage(image);
}

SingleFolderPanel::SingleFolderPanel(Compare::ComparisonHost& host,
                                     const Compare::FileItems& inputs,
                                     const Compare::DifferChoice& choice)
    : ComparisonPanel(host, inputs, choice)
    , m_notifier(std::make_unique<Core::ItemNotifier>(this, Ui::FileWorker::create(this)))
    , m_listener(std::make_unique<BrowserItemListener>(*this))
{
    // Must precede the calls to first() below, which need a non-empty list.
    if (inputs.isEmpty())
        throw Core::IllegalArgument(u"A folder panel needs a folder."_s);
    // The browser fills the whole tab.
    QLayout* hostLayout = host.contentParent().layout();
    // A layout the host already has is reused with its margins untouched; only a new one gets zero
    // margins.
    if (!hostLayout) {
        hostLayout = new QVBoxLayout(&host.contentParent());
        hostLayout->setContentsMargins(0, 0, 0, 0);
    }
    hostLayout->addWidget(this);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(5, 5, 5, 5);
    m_browser
        = new Tree::FileBrowserPanel(this, Core::ChooserSelection::MULTIPLE,
                                     Core::ChooserItemKind::ANY_KIND, *m_notifier, inputs.first());
    layout->addWidget(m_browser);
    m_browser->addBrowserListener(m_listener.get());
    connect(m_browser, &Tree::FileBrowserPanel::defaultSelected, this,
            &SingleFolderPanel::openSelected);
    // The first type in the path serves as the file system id; an unregistered one makes the
    // constructor throw.
    m_listener->fileSystemChanged(inputs.first().path().typeAt(0));
    m_listener->folderChanged(inputs.first());
}

SingleFolderPanel::~SingleFolderPanel()
{
    // The browser is a child widget, deleted only in the base destructor, after m_listener is
    // gone. Removing the listener here keeps the browser from holding a dangling pointer in
    // between.
    if (m_browser)
        m_browser->removeBrowserListener(m_listener.get());
}

void SingleFolderPanel::openSelected()
{
    const QList<Core::FileItem> items = m_browser->selectedItems();
    // The whole selection is opened in one call, so two selected items arrive as one list of two;
    // an empty selection does nothing.
    if (!items.isEmpty())
        PairOpener::openComparison(items);
}

} // namespace Kelvane::FolderBundle
