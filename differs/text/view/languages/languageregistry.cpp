/*
 * Finds text languages by name or file extension and reads, caches, writes and deletes their
 * definition files. On construction LanguageRegistry parses the definitions but keeps only names
 * and extensions; getLanguage later has LanguageStore read a definition again on demand. Edits run
 * the other way: the store changes the user's file first, and the registry's names and extension
 * index follow only if that worked. The index may hold names that are no longer registered, which
 * languageForExtension drops when it meets them.
 */
#include "languageregistry.h"

#include <core/services/failures/failures.h>
#include <core/services/failures/problemhook.h>
#include <core/services/plugin/datafolder.h>
#include <core/services/text/parseproblem.h>
#include <core/services/text/structuredreader.h>
#include <core/services/text/structuredwriter.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace Kelvane::TextView {

const QString LanguageStore::DEFINITION_EXTENSION = QStringLiteral("lang");
const QString LanguageStore::BUILT_IN_FOLDER = QStringLiteral(":/kelvane/text/languages/");
// A reserved name: get answers it without a file, and loadLanguageFile refuses a definition that
// uses it.
const QString LanguageStore::DEFAULT_LANGUAGE_NAME = QStringLiteral("Plain Text");

namespace {

// Wraps the text in an exception so that it takes the same path to the user as the failures caught
// in save.
void report(const QString& message)
{
    Core::ProblemHook::report(std::make_exception_ptr(Core::CoreFailure(message)));
}

} // namespace

LanguageStore::LanguageStore(const QString& userFolder, const std::optional<QString>& builtInFolder)
    : m_userFolder(userFolder)
    , m_builtInFolder(builtInFolder)
{ }

// The name becomes part of a path, so separators such as '/' are not among the allowed characters,
// and ".." is refused although single dots are allowed. "C++" and "C#" pass; "a/b", "a..b" and "
// C" do not.
bool LanguageStore::isValidName(const QString& name)
{
    if (name.isEmpty() || name.size() > MAX_NAME_LENGTH || name.contains(QLatin1String(".."))
        || name.trimmed() != name)
        return false;
    for (const QChar c : name) {
        if (!c.isLetterOrNumber() && c != u' ' && !QStringView(u"-_+.#").contains(c))
            return false;
    }
    return true;
}

void LanguageStore::checkName(const QString& name)
{
    if (!isValidName(name))
        throw Core::IllegalArgument(
            QStringLiteral("'%1' cannot be a language name: use letters, digits, blanks and "
                           "-_+.# (at most %2 characters)")
                .arg(name)
                .arg(MAX_NAME_LENGTH));
}

// Without a folder the path points into the Qt resources: "C" gives
// ":/kelvane/text/languages/C.lang". The name is not checked here or in userPath; get, save and
// remove check it before they ask for a path.
QString LanguageStore::builtInPath(const QString& name) const
{
    return m_builtInFolder ? QDir(*m_builtInFolder).filePath(name + u'.' + DEFINITION_EXTENSION)
                           : BUILT_IN_FOLDER + name + u'.' + DEFINITION_EXTENSION;
}

QString LanguageStore::userPath(const QString& name) const
{
    return QDir(m_userFolder).filePath(name + u'.' + DEFINITION_EXTENSION);
}

std::shared_ptr<const Language> LanguageStore::get(const QString& name)
{
    // Made anew for each call and never cached, so two fetches of the default language give
    // different pointers.
    if (name == DEFAULT_LANGUAGE_NAME)
        return std::make_shared<const Language>(true, std::vector<HighlightRule>(), QStringList());
    // m_recent holds the cached names with the latest fetch in front, so a hit moves its name
    // there.
    if (const auto found = m_cache.find(name); found != m_cache.end()) {
        m_recent.removeOne(name);
        m_recent.prepend(name);
        return found->second;
    }
    // An invalid name ends in the same exception as an unknown one. If load throws, neither the
    // cache nor the order has been touched.
    std::shared_ptr<const Language> language = isValidName(name) ? load(name) : nullptr;
    if (!language)
        throw Core::IllegalArgument(QStringLiteral("No language is named '%1'").arg(name));
    m_recent.prepend(name);
    m_cache[name] = language;
    // Drops the definition that has gone unfetched the longest. After fetching A, B, C, D, E and
    // then A again, fetching F drops B. Callers that still hold the dropped definition keep it
    // alive through their shared_ptr.
    if (m_recent.size() > CACHE_SIZE)
        m_cache.erase(m_recent.takeLast());
    return language;
}

std::shared_ptr<const Language> LanguageStore::load(const QString& name) const
{
    // The order decides: a user file with the name of a built-in definition is not read here.
    for (const bool builtIn : {true, false}) {
        QFile file(builtIn ? builtInPath(name) : userPath(name));
        if (!file.exists())
            continue;
        // A file that exists but cannot be opened is a failure; the search does not go on to the
        // other place.
        if (!file.open(QIODevice::ReadOnly))
            throw Core::CoreFailure(
                QStringLiteral("Cannot read %1: %2").arg(file.fileName(), file.errorString()));
        return parse(builtIn, file, file.fileName());
    }
    return nullptr;
}

// The source name is the file's path when the store calls this and the language's name when the
// registry does.
std::shared_ptr<const Language> LanguageStore::parse(bool builtIn, QIODevice& device,
                                                     const QString& sourceName)
{
    Core::StructuredReader reader(device, sourceName);
    auto language = std::make_shared<const Language>(builtIn, reader);
    reader.close();
    return language;
}

bool LanguageStore::save(const QString& name, const Language& language)
{
    // Stands outside the try block, so a bad name is thrown to the caller, while a failure to
    // write is reported and answered with false.
    checkName(name);
    try {
        // The folder lies below the data folder: a link planted in its place, or a folder
        // of another user, is refused rather than written through.
        const QString refusal = Core::DataFolder::makeOwnFolder(m_userFolder);
        if (!refusal.isEmpty())
            throw Core::CoreFailure(QStringLiteral("Cannot make the folder '") + m_userFolder
                                    + QStringLiteral("' for the text languages: ") + refusal
                                    + u'.');
        Core::StructuredWriter writer(userPath(name));
        language.write(writer);
        // A definition that left an element open is turned into a failure before close() is
        // reached.
        if (writer.hasOpenElements())
            throw writer.openElementProblem();
        writer.close();
    } catch (const std::exception&) {
        Core::ProblemHook::report(std::current_exception());
        return false;
    }
    // The cached definition is dropped rather than replaced, so the next get reads the file just
    // written.
    forget(name);
    return true;
}

bool LanguageStore::remove(const QString& name)
{
    checkName(name);
    // Done before the deletion and whatever its outcome: if the file stays, the next get simply
    // reads it again.
    forget(name);
    QFile file(userPath(name));
    // A file that is not there counts as removed.
    if (!file.exists() || file.remove())
        return true;
    report(QStringLiteral("Cannot delete the language file %1: %2")
               .arg(file.fileName(), file.errorString()));
    return false;
}

// The cache and the order of use must hold the same names, so a name always leaves both. A name in
// neither is ignored.
void LanguageStore::forget(const QString& name)
{
    m_recent.removeOne(name);
    m_cache.erase(name);
}

// Each name needs a resource file of that name, or the constructor that reads the resources
// throws.
const QStringList& LanguageRegistry::builtInLanguageNames()
{
    static const QStringList names {
        QStringLiteral("Ada"),        QStringLiteral("Assembler"),  QStringLiteral("Awk"),
        QStringLiteral("Batch"),      QStringLiteral("C"),          QStringLiteral("C#"),
        QStringLiteral("C++"),        QStringLiteral("CMake"),      QStringLiteral("COBOL"),
        QStringLiteral("CSS"),        QStringLiteral("D"),          QStringLiteral("Dart"),
        QStringLiteral("Fortran"),    QStringLiteral("Go"),         QStringLiteral("Haskell"),
        QStringLiteral("HTML"),       QStringLiteral("INI"),        QStringLiteral("Java"),
        QStringLiteral("JavaScript"), QStringLiteral("JSON"),       QStringLiteral("Kotlin"),
        QStringLiteral("Lisp"),       QStringLiteral("Lua"),        QStringLiteral("Makefile"),
        QStringLiteral("Pascal"),     QStringLiteral("Perl"),       QStringLiteral("PHP"),
        QStringLiteral("PowerShell"), QStringLiteral("Properties"), QStringLiteral("Python"),
        QStringLiteral("R"),          QStringLiteral("Ruby"),       QStringLiteral("Rust"),
        QStringLiteral("Shell"),      QStringLiteral("SQL"),        QStringLiteral("Swift"),
        QStringLiteral("TypeScript"), QStringLiteral("XML"),
    };
    return names;
}

LanguageRegistry::LanguageRegistry(const QString& userFolder)
    : m_store(userFolder)
{
    // Problems in the user's files are caught and reported inside loadFolder, while one in a
    // built-in resource below leaves the constructor as an exception.
    loadFolder(false, userFolder);
    for (const QString& name : builtInLanguageNames()) {
        QFile resource(m_store.builtInPath(name));
        if (!resource.open(QIODevice::ReadOnly))
            throw Core::CoreFailure(
                QStringLiteral("The built-in language %1 is missing").arg(resource.fileName()));
        loadLanguageFile(true, resource, name);
    }
}

LanguageRegistry::LanguageRegistry(const QString& builtInFolder, const QString& userFolder)
    : m_store(userFolder, builtInFolder)
{
    // Here the built-in definitions go through loadFolder too, so a bad one is reported and left
    // out instead of stopping the construction.
    loadFolder(true, builtInFolder);
    loadFolder(false, userFolder);
}

void LanguageRegistry::loadFolder(bool builtIn, const QString& folder)
{
    const QDir dir(folder);
    const QFileInfoList entries
        = dir.entryInfoList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name);
    for (const QFileInfo& entry : entries) {
        // The suffix is what follows the last dot and the name is all before it: "a.b.lang" gives
        // "a.b". The comparison is case-sensitive, so "a.LANG" is passed over.
        if (entry.suffix() != LanguageStore::DEFINITION_EXTENSION)
            continue;
        const QString name = entry.completeBaseName();
        // Inside the loop, so that a failure costs only its own file; a file name that is no valid
        // language name is reported here as well.
        try {
            LanguageStore::checkName(name);
            QFile file(entry.filePath());
            if (!file.open(QIODevice::ReadOnly))
                throw Core::CoreFailure(
                    QStringLiteral("Cannot read %1: %2").arg(file.fileName(), file.errorString()));
            loadLanguageFile(builtIn, file, name);
        } catch (const std::exception& failure) {
            report(QStringLiteral("The language file %1 was left out: %2")
                       .arg(entry.filePath(), QString::fromUtf8(failure.what())));
        }
    }
}

void LanguageRegistry::loadLanguageFile(bool builtIn, QIODevice& device, const QString& name)
{
    if (name == LanguageStore::DEFAULT_LANGUAGE_NAME)
        throw Core::IllegalArgument(
            QStringLiteral("'%1' is reserved for text without highlighting").arg(name));
    const std::shared_ptr<const Language> language = LanguageStore::parse(builtIn, device, name);
    registerLanguage(*language, name);
}

// Only adds. Extensions that an earlier definition of the same name claimed stay in the index
// unless forgetExtensions is called first.
void LanguageRegistry::registerLanguage(const Language& language, const QString& name)
{
    m_names.insert(name);
    for (const QString& extension : language.extensions())
        m_extensionIndex[extension].insert(name);
}

// Leaves the definition file alone. The name goes first, so if reading the definition throws,
// languageForExtension already ignores what is left in the index.
void LanguageRegistry::unregisterLanguage(const QString& name)
{
    m_names.remove(name);
    if (const std::shared_ptr<const Language> language = storedDefinition(name))
        forgetExtensions(name, *language);
}

// Only IllegalArgument becomes null; other failures, such as those of reading the file, pass
// through to the caller.
std::shared_ptr<const Language> LanguageRegistry::storedDefinition(const QString& name)
{
    try {
        return getLanguage(name);
    } catch (const Core::IllegalArgument&) {
        return nullptr; // no definition left to read
    }
}

void LanguageRegistry::forgetExtensions(const QString& name, const Language& language)
{
    for (const QString& extension : language.extensions()) {
        // Uses find because operator[] would add an empty set for an extension that was never
        // indexed.
        if (auto found = m_extensionIndex.find(extension); found != m_extensionIndex.end())
            found->erase(name);
    }
}

bool LanguageRegistry::isKnownName(const QString& name) const
{
    return name == LanguageStore::DEFAULT_LANGUAGE_NAME || m_names.contains(name);
}

std::shared_ptr<const Language> LanguageRegistry::getLanguage(const QString& name)
{
    return m_store.get(name);
}

std::optional<QString> LanguageRegistry::languageForExtension(const QString& extension)
{
    const auto found = m_extensionIndex.find(extension);
    if (found == m_extensionIndex.end())
        return std::nullopt;
    std::set<QString>& candidates = *found;
    // The set is sorted, so its first registered name wins. With "C" and "C++" for one extension
    // the answer is "C"; once "C" is no longer registered, it is erased here and the answer is
    // "C++".
    while (!candidates.empty()) {
        const QString first = *candidates.begin();
        if (m_names.contains(first))
            return first;
        candidates.erase(candidates.begin());
    }
    return std::nullopt;
}

QStringList LanguageRegistry::languageNames() const
{
    QStringList names {LanguageStore::DEFAULT_LANGUAGE_NAME};
    // A QSet has no defined order, so a caller that wants the names sorted must sort them.
    for (const QString& name : m_names)
        names.append(name);
    return names;
}

bool LanguageRegistry::copyLanguage(const QString& fromName, const QString& toName)
{
    // The pointer is held until the copy is made, because saving may drop the definition from the
    // cache. Copying the default language writes one without rules.
    const std::shared_ptr<const Language> language = getLanguage(fromName);
    return addLanguage(toName, *language);
}

bool LanguageRegistry::removeLanguage(const QString& name)
{
    LanguageStore::checkName(name);
    // Fetched before the deletion, since the extensions to forget are known only from the
    // definition.
    const std::shared_ptr<const Language> language = storedDefinition(name);
    if (!m_store.remove(name))
        return false; // the file is still there, so the language stays listed
    m_names.remove(name);
    if (language)
        forgetExtensions(name, *language);
    return true;
}

// Does not look for an earlier definition of the name; replaceLanguage also takes the old one's
// extensions out of the index.
bool LanguageRegistry::addLanguage(const QString& name, const Language& language)
{
    LanguageStore::checkName(name);
    if (!m_store.save(name, language))
        return false;
    registerLanguage(language, name);
    return true;
}

bool LanguageRegistry::replaceLanguage(const QString& name, const Language& language)
{
    LanguageStore::checkName(name);
    // The old extensions must be known before the new file replaces the old one.
    const std::shared_ptr<const Language> old
        = m_names.contains(name) ? storedDefinition(name) : nullptr;
    if (!m_store.save(name, language))
        return false;
    // The old extensions must go before the new ones come. Going from a, b to b, c, the other
    // order would also take out the b just registered.
    if (old)
        forgetExtensions(name, *old);
    registerLanguage(language, name);
    return true;
}

} // namespace Kelvane::TextView
