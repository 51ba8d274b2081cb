/*
 * Links a part to its id, page and window: the part, as QObject parent, deletes the site, and the
 * window is fetched through the page on each call.
 */
#include "partsite.h"

#include "workbenchpage.h"
#include "workbenchpart.h"

namespace Kelvane::Workbench {

PartSite::PartSite(const QString& id, WorkbenchPage& page, WorkbenchPart* part)
    : QObject(part)
    , m_id(id)
    , m_page(page)
{ }

PartSite::~PartSite() = default;

WorkbenchWindow& PartSite::getWorkbenchWindow() const
{
    return m_page.getWorkbenchWindow();
}

} // namespace Kelvane::Workbench
