#pragma once

#include <differs/folder/bundle/folderbundle_export.h>

#include <core/compare/differ.h>

namespace Kelvane::FolderBundle {

/// The folder comparison's differ type: one folder opens in the file browser
/// (SingleFolderPanel), two as linked trees (FolderComparisonPanel).
class KELVANE_FOLDER_BUNDLE_EXPORT FolderDifferType : public Compare::DifferType
{
public:
    static const QString SETTINGS_FILE_NAME;

    FolderDifferType();
    ~FolderDifferType() override;

    QString settingsFile() const override;
    /// New FolderDifferSettings holding their defaults.
    std::unique_ptr<Core::SettingsInterface> createSettings() const override;
    /// SingleFolderPanel for one input, FolderComparisonPanel for two; IllegalArgument
    /// otherwise.
    Compare::PanelClass panelClassFor(const Compare::FileItems& inputs) const override;
    /// One or two entries, each an existing folder.
    bool canCompare(const Compare::FileEntries& entries) const override;
};

/// Registers the folder settings' form with the settings editors: the ignore list, and for
/// two folders the name matching and the content mode as labelled groups of choices.
KELVANE_FOLDER_BUNDLE_EXPORT void installFolderSettingsEditors();

/// The labels of the form's rows.
KELVANE_FOLDER_BUNDLE_EXPORT extern const QString IGNORE_LABEL;
KELVANE_FOLDER_BUNDLE_EXPORT extern const QString NAME_MATCHING_LABEL;
KELVANE_FOLDER_BUNDLE_EXPORT extern const QString CONTENT_MODE_LABEL;

} // namespace Kelvane::FolderBundle
