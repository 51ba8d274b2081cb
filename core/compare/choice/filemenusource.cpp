/*
 * Builds a file menu through one process-wide provider: menuModels stores the current selection
 * and passes it to the provider's build function, and menuChosen gives that stored selection to
 * run, so menuModels has to come first.
 */
#include "filemenusource.h"

#include <mutex>

namespace Kelvane::Choice {

namespace {

std::mutex s_mutex;
FileMenuSource::Provider s_provider; // guarded by s_mutex

FileMenuSource::Provider provider()
{
    // Copied so that the provider's functions run with the lock released.
    const std::lock_guard lock(s_mutex);
    return s_provider;
}

} // namespace

FileMenuSource::FileMenuSource(MenuContext context)
    : m_context(context)
{ }

FileMenuSource::~FileMenuSource() = default;

std::vector<std::unique_ptr<Link::MenuModel>> FileMenuSource::menuModels()
{
    // Stored even without a provider, so items() follows each opening.
    m_items = selection();
    const Provider current = provider();
    if (!current.build)
        return {};
    return current.build(m_context, m_items);
}

void FileMenuSource::menuChosen(const Link::MenuModel& model)
{
    const Provider current = provider();
    if (current.run)
        current.run(model, m_context, m_items);
}

void FileMenuSource::setProvider(Provider newProvider)
{
    const std::lock_guard lock(s_mutex);
    s_provider = std::move(newProvider);
}

PanelMenuSource::PanelMenuSource(FileListPanel& panel, MenuContext context)
    : FileMenuSource(context)
    , m_panel(panel)
{ }

QList<Core::FileItem> PanelMenuSource::selection() const
{
    return m_panel.selectedItems();
}

} // namespace Kelvane::Choice
