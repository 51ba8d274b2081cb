#pragma once

#include <differs/folder/folder_export.h>

#include <core/services/failures/enums.h>
#include <core/settings/settings/choicesource.h>
#include <core/settings/settings/mapsettings.h>

#include <QRegularExpression>
#include <QStringList>

#include <memory>

namespace Kelvane::Folder {

/// How the entries of two folders are paired by name: equal names in listing order, or the
/// most similar names first.
KELVANE_ENUM(NameMatching, EXACT, SIMILAR)

/// What makes two paired files equal: nothing more than their names, their sizes, their
/// times or else their bytes, or their bytes alone.
KELVANE_ENUM(ContentMode, NAMES_ONLY, SAME_SIZE, SAME_TIME_OR_CONTENT, SAME_CONTENT)

/// The label the settings form shows for a constant.
KELVANE_DIFFERS_FOLDER_EXPORT QString label(NameMatching value);
KELVANE_DIFFERS_FOLDER_EXPORT QString label(ContentMode value);
/// The choices of the two settings, in declaration order.
KELVANE_DIFFERS_FOLDER_EXPORT Settings::ChoiceList nameMatchingChoices();
KELVANE_DIFFERS_FOLDER_EXPORT Settings::ChoiceList contentModeChoices();

/// The folder differ's settings: the ignore patterns, the name matching and the content
/// mode, stored as texts.
class KELVANE_DIFFERS_FOLDER_EXPORT FolderDifferSettings : public Settings::MapSettings
{
public:
    static const QString IGNORE_PATTERNS_KEY;
    static const QString NAME_MATCHING_KEY;
    static const QString CONTENT_MODE_KEY;
    /// The patterns ignored until the user says otherwise.
    static const QString DEFAULT_IGNORE_PATTERNS;
    /// What separates the ignore patterns (commas and semicolons; a blank belongs to a name),
    /// and what the settings form joins them with.
    static const QRegularExpression& ignoreSeparators();
    static const QString IGNORE_JOINER;

    FolderDifferSettings();
    ~FolderDifferSettings() override;

    std::unique_ptr<Core::SettingsInterface> copy() const override;

    /// The stored text split at commas and semicolons, each piece trimmed; empty pieces are
    /// dropped (an empty pattern would exclude nothing sensible).
    QStringList ignorePatterns() const;
    /// The constant named by the stored text. Throws IllegalArgument naming the
    /// enumeration and the text when it names none.
    NameMatching nameMatching() const;
    ContentMode contentMode() const;
    void setIgnorePatterns(const QString& text);
    void setNameMatching(NameMatching value);
    void setContentMode(ContentMode value);

protected:
    void initialiseDefaults() override;

private:
    explicit FolderDifferSettings(std::unique_ptr<Settings::SettingsAccessor> table);
};

} // namespace Kelvane::Folder
