#pragma once

#include "mapsettings.h"

#include <core/settings/settings_export.h>

#include <QString>

#include <memory>

class QFont;

namespace Kelvane::Settings {

/// The core's general settings: the tray icon flag, the file list limit and the font of the
/// text comparison panes, kept in a settings file in the core bundle's folder. Free of
/// widgets: the core page's editors are registered for this class by the settings editors'
/// library. Made once, after the workbench has started, and kept for the process's life.
/// UI thread.
class KELVANE_CORE_SETTINGS_EXPORT CoreSettings final : public MapSettings
{
public:
    /// The keys of the four settings, in the order of their defaults.
    static const QString TRAY_ICON_KEY;
    static const QString FILE_LIST_LIMIT_KEY;
    static const QString FONT_NAME_KEY;
    static const QString FONT_HEIGHT_KEY;
    /// The HTTPS address of the update check and the base of the update notice's links;
    /// empty (the default) means no check.
    static const QString UPDATE_ADDRESS_KEY;
    static const QString UPDATE_LINK_BASE_KEY;
    /// The HTTPS address that problem reports are sent to; empty (the default) means that
    /// no report can be sent.
    static const QString REPORT_ADDRESS_KEY;
    /// The face of the text panes until the user picks another.
    static const QString DEFAULT_FONT_NAME;
    static constexpr int DEFAULT_FILE_LIST_LIMIT = 100;
    static constexpr int DEFAULT_FONT_HEIGHT = 10;
    /// The settings file's name in the core bundle's folder.
    static const QString FILE_NAME;

    /// Binds the file at `path` and loads it when something is there; otherwise writes the
    /// defaults to it at once (a failed write is reported, the settings keep the defaults).
    /// A folder at the path is kept aside as a damaged file ("<path>.damaged-<time>"),
    /// reported once through ProblemHook, and the defaults are written in its place.
    explicit CoreSettings(const QString& path);
    ~CoreSettings() override;

    /// The path of the settings file in the core bundle's folder.
    static QString defaultPath();

    /// Refused: there is one set of core settings. Throws IllegalArgument.
    std::unique_ptr<Core::SettingsInterface> copy() const override;

    /// The font of the text panes: the configured face and height, normal style.
    QFont textFont() const;
    /// How many entries the application's file lists keep at most.
    int fileListLimit() const;
    /// Whether the application window shows an icon in the system tray.
    bool showTrayIcon() const;
    QString updateAddress() const;
    QString updateLinkBase() const;
    QString reportAddress() const;

protected:
    void initialiseDefaults() override;
};

} // namespace Kelvane::Settings
