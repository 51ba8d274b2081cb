#pragma once

#include <differs/text/bundle/textbundle_export.h>

#include <core/compare/differ.h>
#include <core/settings/settings/mapsettings.h>
#include <core/settings/settings/settingseditors.h>

#include <QString>

#include <memory>
#include <optional>

namespace Kelvane::TextView {
class Language;
}

namespace Kelvane::TextBundle {

/// The settings of the text comparison: the highlighting language of the panes, whether
/// whitespace is marked, and whether lines are compared without their leading and trailing
/// whitespace. The stored settings live in the text bundle's folder; every comparison gets
/// a copy with the language of its first input (TextDifferType::isApplicable). A copy
/// belongs to one thread at a time.
class KELVANE_TEXT_BUNDLE_EXPORT TextDifferSettings final : public Settings::MapSettings,
                                                            public Settings::SettingsEditors
{
public:
    static const QString LANGUAGE_NAME_KEY;
    static const QString SHOW_WHITESPACE_KEY;
    static const QString IGNORE_WHITESPACE_KEY;
    /// The language of plain text: the default of the language name.
    static const QString DEFAULT_LANGUAGE_NAME;
    /// The labels of the two check boxes.
    static const char SHOW_WHITESPACE_LABEL[];
    static const char IGNORE_WHITESPACE_LABEL[];

    TextDifferSettings();
    ~TextDifferSettings() override;

    /// A new object over a copy of both levels; the inputs are not copied.
    std::unique_ptr<Core::SettingsInterface> copy() const override;

    QString languageName() const;
    void setLanguageName(const QString& name);
    bool showWhitespace() const;
    bool ignoreWhitespace() const;
    /// The highlighting language of languageName from the bundle's registry; null for plain
    /// text, for a name no language has, and outside the bundle. UI thread.
    std::shared_ptr<const TextView::Language> language() const;

    /// The comparison's inputs while a form edits this copy; none for the stored settings.
    const std::optional<Compare::FileItems>& inputs() const { return m_inputs; }

    /// The editors, in a settings form that fills the parent: the language (a chooser and the
    /// button of the language editor), whether whitespace is marked, and, unless the context
    /// holds exactly one input (a Compare::FileItems), whether it is ignored. UI thread.
    void createEditors(QWidget* parent, const QVariant& context) override;

protected:
    void initialiseDefaults() override;

private:
    explicit TextDifferSettings(std::unique_ptr<Settings::SettingsAccessor> table);

    std::optional<Compare::FileItems> m_inputs;
};

} // namespace Kelvane::TextBundle
