#pragma once

#include <core/settings/editors/settingseditors_export.h>

#include <platform/workbench/preferencenode.h>

#include <QString>

#include <memory>
#include <vector>

namespace Kelvane::SettingsUi {

class CorePreferencePage;

/// A node of the preference tree that carries a page made before it. Owns the page and its
/// sub-nodes. UI thread.
class KELVANE_SETTINGS_EDITORS_EXPORT CorePreferenceNode final : public Workbench::PreferenceNode
{
public:
    CorePreferenceNode(const QString& id, std::unique_ptr<CorePreferencePage> page);
    ~CorePreferenceNode() override;

    void add(std::unique_ptr<Workbench::PreferenceNode> node) override;
    /// Nothing to do: the page exists.
    void createPage() override;
    /// Disposes the page's control.
    void disposeResources() override;
    /// The first sub-node with the id, or null. Throws UncheckedFailure for an empty id.
    Workbench::PreferenceNode* findSubNode(const QString& id) const override;
    QString getId() const override;
    /// None.
    QIcon getLabelImage() const override;
    /// The page's title.
    QString getLabelText() const override;
    Workbench::PreferencePage* getPage() const override;
    std::vector<Workbench::PreferenceNode*> getSubNodes() const override;
    std::unique_ptr<Workbench::PreferenceNode> remove(const QString& id) override;
    bool remove(Workbench::PreferenceNode* node) override;

private:
    QString m_id;
    std::unique_ptr<CorePreferencePage> m_page;
    std::vector<std::unique_ptr<Workbench::PreferenceNode>> m_children;
};

} // namespace Kelvane::SettingsUi
