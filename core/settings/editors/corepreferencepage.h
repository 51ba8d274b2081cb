#pragma once

#include <core/settings/editors/settingseditors_export.h>

#include <platform/workbench/preferencepage.h>

#include <QString>
#include <QWidget> // for the page's QPointer<QWidget>

#include <functional>

namespace Kelvane::Core {
class SettingsInterface;
}

namespace Kelvane::SettingsUi {

/// The base of the core's preference pages: no title until the subclass gives one, and no
/// Defaults or Apply buttons (settings are edited in place; OK stores them, Cancel reads
/// them back). UI thread.
class KELVANE_SETTINGS_EDITORS_EXPORT CorePreferencePage : public Workbench::PreferencePage
{
public:
    ~CorePreferencePage() override;

    /// Drops the page's control; the page can create it again.
    void dispose() override;

protected:
    CorePreferencePage();
};

/// A page that says what the pages below it are about: one wrapping label.
class KELVANE_SETTINGS_EDITORS_EXPORT GroupPreferencePage final : public CorePreferencePage
{
public:
    GroupPreferencePage(const QString& title, const QString& text);
    ~GroupPreferencePage() override;

protected:
    QWidget* createContents(QWidget* parent) override;

private:
    QString m_text;
};

/// A page of one group of settings, filled by their editors (Settings::SettingsEditors).
/// OK hides the page's control first, so that editors holding an edit until they are left
/// hand it over, then stores the settings file and shows the page again; when the store
/// fails the failure has been shown and the dialog stays open, the file unchanged. Cancel
/// drops the page's control, then reads the file back, dropping the page's edits.
class KELVANE_SETTINGS_EDITORS_EXPORT SettingsPreferencePage : public CorePreferencePage
{
public:
    /// Gives the settings, asked when the page is first shown, OK'd or cancelled; they must
    /// outlive the page.
    using SettingsSource = std::function<Core::SettingsInterface&()>;
    /// How the editors sit in the page: straight in it, or inside a margin of 5 pixels.
    enum class Frame { Plain, Margins };

    /// Shown in place of editors for settings that have none.
    static const char NOTHING_TO_EDIT[];
    /// Shown in place of editors that failed to build.
    static const char NOT_SHOWN[];

    SettingsPreferencePage(const QString& title, SettingsSource settings,
                           Frame frame = Frame::Plain);
    ~SettingsPreferencePage() override;

    bool performOk() override;
    bool performCancel() override;

protected:
    QWidget* createContents(QWidget* parent) override;

private:
    SettingsSource m_settings;
    Frame m_frame;
};

} // namespace Kelvane::SettingsUi
