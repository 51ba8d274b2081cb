/*
 * Supplies the file menu's items from a callback asked at each call, so this class stores no
 * selection; without a callback the list is empty.
 */
#include "selectionmenusource.h"

#include "browserlistener.h"

namespace Kelvane::Tree {

BrowserListener::~BrowserListener() = default;

SelectionMenuSource::SelectionMenuSource(std::function<QList<Core::FileItem>()> selection)
    : Choice::FileMenuSource(Choice::MenuContext::BROWSER)
    , m_selection(std::move(selection))
{ }

QList<Core::FileItem> SelectionMenuSource::selection() const
{
    return m_selection ? m_selection() : QList<Core::FileItem>();
}

} // namespace Kelvane::Tree
