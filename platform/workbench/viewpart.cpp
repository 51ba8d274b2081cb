/*
 * Gives views a base init that keeps only the site's address.
 */
#include "viewpart.h"

namespace Kelvane::Workbench {

ViewPart::ViewPart() = default;

ViewPart::~ViewPart() = default;

void ViewPart::init(PartSite& site)
{
    setSite(&site);
}

} // namespace Kelvane::Workbench
