/*
 * Fixtures for tests of setting editors: settings with a default for each kind of value, and
 * choices made from two strings. A test passes a function to TestSettings; createEditors calls it
 * with the settings and the parent widget, and it builds editors on values taken from factory.
 */
#pragma once

#include <core/settings/settings/choicesource.h>
#include <core/settings/settings/mapsettings.h>
#include <core/settings/settings/settingdescriptorfactory.h>
#include <core/settings/settings/settingsaccessor.h>
#include <core/settings/settings/settingseditors.h>

#include <QString>

#include <functional>
#include <memory>

namespace Kelvane::SettingsUi::Testing {

/// One choice of the fixtures' choice settings.
class TestChoice final : public Settings::ChoiceSource
{
public:
    TestChoice(const char* label, const char* stored)
        : m_label(QString::fromUtf8(label))
        , m_stored(QString::fromUtf8(stored))
    { }
    QString label() const override { return m_label; }
    QString storedText() const override { return m_stored; }
    QString toolTip() const override { return m_label + QStringLiteral(" tip"); }

private:
    QString m_label;
    QString m_stored;
};

/// Settings of every kind the editors edit, whose editors are what `fill` builds.
class TestSettings final : public Settings::MapSettings, public Settings::SettingsEditors
{
public:
    using Fill = std::function<void(TestSettings& settings, QWidget* parent)>;

    explicit TestSettings(Fill fill = {})
        : m_fill(std::move(fill))
    { }

    std::unique_ptr<Core::SettingsInterface> copy() const override
    {
        // The copy gets the same fill function but not the current values: it starts from the
        // defaults.
        return std::make_unique<TestSettings>(m_fill);
    }
    void createEditors(QWidget* parent, const QVariant& /*context*/) override
    {
        // Settings made without a function build no editors, which suits tests that need only the
        // values.
        if (m_fill)
            m_fill(*this, parent);
    }
    Settings::SettingDescriptorFactory factory()
    {
        // Each call makes a new factory on the same table, so values from different calls share
        // their data.
        return Settings::SettingDescriptorFactory(table());
    }

protected:
    void initialiseDefaults() override
    {
        table().setDefault(QStringLiteral("number"), 2.5);
        table().setDefault(QStringLiteral("flag"), false);
        table().setDefault(QStringLiteral("text"), QStringLiteral("plain"));
        table().setDefault(QStringLiteral("color"), QStringLiteral("0 0 0"));
        // This is a stored text, not a label: a list of choices needs one stored as "b" for the
        // default to match.
        table().setDefault(QStringLiteral("choice"), QStringLiteral("b"));
        table().setDefault(QStringLiteral("fontName"), QStringLiteral("Serif"));
        table().setDefault(QStringLiteral("fontHeight"), 12);
    }

private:
    Fill m_fill;
};

} // namespace Kelvane::SettingsUi::Testing
