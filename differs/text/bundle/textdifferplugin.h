#pragma once

#include <differs/text/bundle/textbundle_export.h>

#include <core/services/plugin/bundleactivatorbase.h>

#include <QString>

#include <functional>
#include <memory>
#include <mutex>
#include <optional>

namespace Kelvane::TextView {
class Language;
class LanguageRegistry;
} // namespace Kelvane::TextView

namespace Kelvane::TextBundle {

/// The activator of the text comparison bundle. The bundle's module (TextBundleModule)
/// derives from it with the bundle's metadata; while it exists it is the bundle's one
/// instance, and it owns the highlighting languages of the bundle (the built-in ones and the
/// user's definition files in the bundle's folder).
class KELVANE_TEXT_BUNDLE_EXPORT TextDifferPlugin : public Core::BundleActivatorOf<TextDifferPlugin>
{
    Q_OBJECT

public:
    /// The bundle's symbolic name, which is also the text differ's id.
    static const QString SYMBOLIC_NAME;

    ~TextDifferPlugin() override;

    /// Makes the bundle's folder, then the language registry over it when there is none.
    void start(Platform::BundleContext& context) override;

    /// Runs `work` with the language registry under the plug-in's lock (comparisons are
    /// chosen on link and worker threads while the window reads languages). Without a
    /// registry (the bundle never started) `work` is not run and the answer is false.
    bool withRegistry(const std::function<void(TextView::LanguageRegistry&)>& work);
    /// The language of a file-name extension (case kept); none when no language claims it.
    static std::optional<QString> languageForExtension(const QString& extension);
    /// The language of the name; null for plain text, an unknown name, or no registry.
    static std::shared_ptr<const TextView::Language> language(const QString& name);

protected:
    TextDifferPlugin();

private:
    std::mutex m_registryLock;
    std::unique_ptr<TextView::LanguageRegistry> m_registry; // guarded by m_registryLock
};

} // namespace Kelvane::TextBundle
