#pragma once

#include "language.h"

#include <differs/text/view/textview_export.h>

#include <QHash>
#include <QSet>
#include <QString>
#include <QStringList>

#include <map>
#include <memory>
#include <optional>
#include <set>

class QIODevice;

namespace Kelvane::TextView {

/// Reads, caches, writes and deletes language definitions: the built-in ones from the
/// program's resources (or a folder), the user's from a folder of definition files. Keeps the
/// five most recently fetched definitions parsed. UI thread only.
class KELVANE_DIFFERS_TEXT_VIEW_EXPORT LanguageStore
{
public:
    static constexpr int CACHE_SIZE = 5;
    /// The extension of a definition file (after the '.').
    static const QString DEFINITION_EXTENSION;
    /// The resource folder of the built-in definitions.
    static const QString BUILT_IN_FOLDER;
    static const QString DEFAULT_LANGUAGE_NAME;
    /// The longest name a language may have.
    static constexpr int MAX_NAME_LENGTH = 64;

    /// The built-in definitions from the resources, or from `builtInFolder` when given.
    LanguageStore(const QString& userFolder, const std::optional<QString>& builtInFolder = {});

    /// Whether a name can be a language name: letters, digits, blanks and "-_+.#", no ".."
    /// and at most MAX_NAME_LENGTH characters, so that it stays a plain file name.
    static bool isValidName(const QString& name);
    /// Checks isValidName; an IllegalArgument quoting the name otherwise.
    static void checkName(const QString& name);

    /// The definition of the name: an empty language for the default name, else the cached
    /// or a newly read one. An IllegalArgument quoting the name when there is none.
    std::shared_ptr<const Language> get(const QString& name);
    /// Reads the definition, built-in first; none when neither exists.
    std::shared_ptr<const Language> load(const QString& name) const;
    /// Writes the user's definition file atomically and forgets the cached one. A failure is
    /// shown to the user and answers false; the cache then stays as it was.
    bool save(const QString& name, const Language& language);
    /// Deletes the user's definition file (one attempt) and forgets the cached one. A failure
    /// is shown to the user and answers false.
    bool remove(const QString& name);
    static std::shared_ptr<const Language> parse(bool builtIn, QIODevice& device,
                                                 const QString& sourceName);

    QString userFolder() const { return m_userFolder; }
    QString builtInPath(const QString& name) const;
    QString userPath(const QString& name) const;
    const QStringList& recent() const { return m_recent; }

private:
    void forget(const QString& name);

    QString m_userFolder;
    std::optional<QString> m_builtInFolder;
    std::map<QString, std::shared_ptr<const Language>> m_cache;
    QStringList m_recent;
};

/// Every highlighting language by name and by file-name extension. Built once: the user's
/// definitions first, then the built-in ones; a user definition that cannot be read is left
/// out and reported, so that one bad file does not keep the rest from loading. UI thread only.
class KELVANE_DIFFERS_TEXT_VIEW_EXPORT LanguageRegistry
{
public:
    /// The names of the built-in languages, in their fixed order.
    static const QStringList& builtInLanguageNames();

    /// The built-in languages from the resources, the user's from `userFolder`.
    explicit LanguageRegistry(const QString& userFolder);
    /// The built-in languages from a folder of definition files.
    LanguageRegistry(const QString& builtInFolder, const QString& userFolder);

    /// Registers every definition file of the folder; a file that cannot be read is reported
    /// and left out.
    void loadFolder(bool builtIn, const QString& folder);
    /// Reads one definition and registers its name and extensions; the definition itself is
    /// not kept. The default name is refused (IllegalArgument); read failures propagate.
    void loadLanguageFile(bool builtIn, QIODevice& device, const QString& name);
    void registerLanguage(const Language& language, const QString& name);
    void unregisterLanguage(const QString& name);

    bool isKnownName(const QString& name) const;
    std::shared_ptr<const Language> getLanguage(const QString& name);
    /// The language of an extension: of several, the one whose name sorts first; none when no
    /// registered language claims it.
    std::optional<QString> languageForExtension(const QString& extension);
    /// The default name first, then every registered name.
    QStringList languageNames() const;

    /// The four edits write or delete the user's file first and change the registered names
    /// and extensions only when that worked: a failure is shown to the user (by the store),
    /// answers false and leaves the registry as it was. A name that cannot be a language name
    /// is an IllegalArgument.
    bool copyLanguage(const QString& fromName, const QString& toName);
    bool removeLanguage(const QString& name);
    bool addLanguage(const QString& name, const Language& language);
    bool replaceLanguage(const QString& name, const Language& language);

    LanguageStore& store() { return m_store; }

private:
    /// Takes the name out of the sets of the language's extensions; emptied sets stay.
    void forgetExtensions(const QString& name, const Language& language);
    /// The stored definition of the name; null when there is none to read.
    std::shared_ptr<const Language> storedDefinition(const QString& name);

    QSet<QString> m_names;
    QHash<QString, std::set<QString>> m_extensionIndex;
    LanguageStore m_store;
};

} // namespace Kelvane::TextView
