/*
 * Forwards each command of the link to a static entry point or shared object of the application
 * and keeps no state of its own. Items arrive as vectors and are copied into the container the
 * receiver takes.
 */
#include "windowlinkapplication.h"

#include "applicationentry.h"
#include "filelists.h"
#include "filelistview.h"

#include <core/compare/choice/filelistpanel.h>
#include <core/ui/kit/uikit.h>

#include <QApplication>

namespace Kelvane::App {

WindowLinkApplication::WindowLinkApplication() = default;

WindowLinkApplication::~WindowLinkApplication() = default;

void WindowLinkApplication::activate()
{
    ApplicationEntry::refreshApplication();
}

void WindowLinkApplication::openComparison(const std::vector<Core::FileItem>& items)
{
    ApplicationEntry::openComparisonForItems(Compare::FileItems(items.begin(), items.end()));
}

void WindowLinkApplication::addToList(const std::vector<Core::FileItem>& items)
{
    // Without a store the items are dropped silently and nothing is saved.
    FileListStore* store = FileListStore::instance();
    if (!store)
        return;
    store->tallylist().addItems(QList<Core::FileItem>(items.begin(), items.end()), true);
    // What the link added is not lost when the program ends without its normal stop.
    store->save();
}

void WindowLinkApplication::showListView()
{
    FileListView::showFileListView();
}

void WindowLinkApplication::showError(const QString& message)
{
    // activeWindow is null when none of the program's windows is active; the message then has no
    // parent.
    Ui::UiKit::showError(QStringLiteral("Kelvane"), message, QApplication::activeWindow());
}

} // namespace Kelvane::App
