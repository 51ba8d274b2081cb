/*
 * Holds a ready-made preference page and the nodes below it, and owns both. findSubNode() and
 * getSubNodes() hand out raw pointers, valid only as long as the child lives. Removing by id
 * passes the child to the caller, whereas removing by pointer destroys it. Searches cover direct
 * children only, and add() accepts duplicate ids, of which the first added is found.
 */
#include "corepreferencenode.h"

#include "corepreferencepage.h"

#include <core/services/failures/checks.h>

#include <algorithm>

namespace Kelvane::SettingsUi {

namespace {

constexpr std::size_t s_initialCapacity = 10;
const QLatin1String s_emptyId("A preference node's id must not be empty.");

} // namespace

CorePreferenceNode::CorePreferenceNode(const QString& id, std::unique_ptr<CorePreferencePage> page)
    : m_id(id)
    , m_page(std::move(page))
{
    // Checks the member because the parameter is null after the move; getLabelText() and
    // disposeResources() later use m_page without a check.
    Core::Preconditions::checkNotNull(m_page);
    m_children.reserve(s_initialCapacity);
}

CorePreferenceNode::~CorePreferenceNode() = default;

void CorePreferenceNode::add(std::unique_ptr<Workbench::PreferenceNode> node)
{
    Core::Preconditions::checkNotNull(node);
    m_children.push_back(std::move(node));
}

void CorePreferenceNode::createPage() { }

void CorePreferenceNode::disposeResources()
{
    // The page object itself stays owned here, so getPage() still returns it afterwards.
    m_page->dispose();
}

Workbench::PreferenceNode* CorePreferenceNode::findSubNode(const QString& id) const
{
    Core::Preconditions::checkArgument(!id.isEmpty(), QString(s_emptyId));
    const auto found = std::find_if(m_children.begin(), m_children.end(),
                                    [&id](const auto& child) { return child->getId() == id; });
    return found == m_children.end() ? nullptr : found->get();
}

QString CorePreferenceNode::getId() const
{
    return m_id;
}

QIcon CorePreferenceNode::getLabelImage() const
{
    return {};
}

QString CorePreferenceNode::getLabelText() const
{
    return m_page->getTitle();
}

Workbench::PreferencePage* CorePreferenceNode::getPage() const
{
    return m_page.get();
}

std::vector<Workbench::PreferenceNode*> CorePreferenceNode::getSubNodes() const
{
    std::vector<Workbench::PreferenceNode*> nodes;
    nodes.reserve(m_children.size());
    for (const auto& child : m_children)
        nodes.push_back(child.get());
    return nodes;
}

std::unique_ptr<Workbench::PreferenceNode> CorePreferenceNode::remove(const QString& id)
{
    Workbench::PreferenceNode* found = findSubNode(id);
    if (!found)
        return nullptr;
    // findSubNode() gives only a raw pointer, so the owning element is looked up by address; it is
    // there, as the pointer came from this same vector.
    const auto at = std::find_if(m_children.begin(), m_children.end(),
                                 [found](const auto& child) { return child.get() == found; });
    // Moved out before erase(), which would otherwise destroy the node.
    std::unique_ptr<Workbench::PreferenceNode> removed = std::move(*at);
    m_children.erase(at);
    return removed;
}

bool CorePreferenceNode::remove(Workbench::PreferenceNode* node)
{
    const auto at = std::find_if(m_children.begin(), m_children.end(),
                                 [node](const auto& child) { return child.get() == node; });
    if (at == m_children.end())
        return false;
    // Destroys the child and its sub-nodes, so the caller's pointer must not be used after a true
    // result.
    m_children.erase(at);
    return true;
}

} // namespace Kelvane::SettingsUi
