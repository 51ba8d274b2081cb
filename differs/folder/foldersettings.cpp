/*
 * Keeps the folder differ's three settings as texts in a table and converts them to typed values
 * on each read. Enumeration values are stored under their constant names, so those names are the
 * storage format: renaming a constant makes texts stored earlier throw IllegalArgument. The
 * setters, the defaults and the form's choices all write the same names, which constantNamed()
 * reads back.
 */
#include "foldersettings.h"

#include <core/services/failures/checks.h>
#include <core/services/failures/failures.h>
#include <core/settings/settings/settingsaccessor.h>

#include <QRegularExpression>

namespace Kelvane::Folder {

using namespace Qt::StringLiterals;

// Stored values are found by these keys; a changed key no longer reaches what was saved under the
// old one.
const QString FolderDifferSettings::IGNORE_PATTERNS_KEY = u"ignorePatterns"_s;
const QString FolderDifferSettings::NAME_MATCHING_KEY = u"nameMatching"_s;
const QString FolderDifferSettings::CONTENT_MODE_KEY = u"contentMode"_s;
const QString FolderDifferSettings::DEFAULT_IGNORE_PATTERNS = u".git, .svn, .hg, CVS"_s;
const QString FolderDifferSettings::IGNORE_JOINER = u", "_s;

// Built on the first call and kept until the program ends, so the reference stays valid.
const QRegularExpression& FolderDifferSettings::ignoreSeparators()
{
    static const QRegularExpression separators(u"[,;]"_s);
    return separators;
}

namespace {

// Offers one constant to the settings form. The stored text must equal what nameOf() gives, or
// constantNamed() could not read the choice back.
template<typename E>
class EnumChoice final : public Settings::ChoiceSource
{
public:
    explicit EnumChoice(E value)
        : m_value(value)
    { }
    // Qualified because this member hides the free label() functions.
    QString label() const override { return Folder::label(m_value); }
    QString storedText() const override
    {
        return QString::fromLatin1(Core::enumName(m_value).data(),
                                   qsizetype(Core::enumName(m_value).size()));
    }
    QString toolTip() const override { return QString(); }

private:
    E m_value;
};

// The static vector, one per enumeration, owns the choices. The returned list holds plain pointers
// into it, which stay valid after the call.
template<typename E>
Settings::ChoiceList choicesOf()
{
    static const std::vector<std::unique_ptr<EnumChoice<E>>> choices = [] {
        std::vector<std::unique_ptr<EnumChoice<E>>> list;
        for (const E value : Core::enumValues<E>())
            list.push_back(std::make_unique<EnumChoice<E>>(value));
        return list;
    }();
    Settings::ChoiceList list;
    for (const auto& choice : choices)
        list.push_back(choice.get());
    return list;
}

// The reverse of nameOf(). Both arguments are filled in by one arg() call, so a "%2" inside the
// stored text is not replaced in the message.
template<typename E>
E constantNamed(const QString& text, const char* enumeration)
{
    if (const auto value = Core::enumFromName<E>(text.toStdString()))
        return *value;
    throw Core::IllegalArgument(
        u"\"%1\" is no constant of %2."_s.arg(text, QLatin1String(enumeration)));
}

template<typename E>
QString nameOf(E value)
{
    const std::string_view name = Core::enumName(value);
    return QString::fromLatin1(name.data(), qsizetype(name.size()));
}

} // namespace

// These texts are only shown, never stored, so rewording one leaves saved settings readable.
QString label(NameMatching value)
{
    switch (value) {
    case NameMatching::EXACT:
        return u"Equal names"_s;
    case NameMatching::SIMILAR:
        return u"Similar names"_s;
    }
    throw Core::Checks::unhandledValue(value);
}

QString label(ContentMode value)
{
    switch (value) {
    case ContentMode::NAMES_ONLY:
        return u"Names only"_s;
    case ContentMode::SAME_SIZE:
        return u"Same size"_s;
    case ContentMode::SAME_TIME_OR_CONTENT:
        return u"Same time, or else same content"_s;
    case ContentMode::SAME_CONTENT:
        return u"Same content"_s;
    }
    throw Core::Checks::unhandledValue(value);
}

Settings::ChoiceList nameMatchingChoices()
{
    return choicesOf<NameMatching>();
}

Settings::ChoiceList contentModeChoices()
{
    return choicesOf<ContentMode>();
}

FolderDifferSettings::FolderDifferSettings() = default;

// Takes over the table; copy() uses it to wrap a copied one.
FolderDifferSettings::FolderDifferSettings(std::unique_ptr<Settings::SettingsAccessor> table)
    : MapSettings(std::move(table))
{ }

FolderDifferSettings::~FolderDifferSettings() = default;

// Uses new because the constructor is private and out of reach for std::make_unique.
std::unique_ptr<Core::SettingsInterface> FolderDifferSettings::copy() const
{
    return std::unique_ptr<Core::SettingsInterface>(new FolderDifferSettings(copyTable(table())));
}

// The text ".git; , build out" splits into three pieces; the blank one is dropped, leaving ".git"
// and "build out". Order and duplicates are kept.
QStringList FolderDifferSettings::ignorePatterns() const
{
    QStringList patterns;
    for (const QString& piece : table().getString(IGNORE_PATTERNS_KEY).split(ignoreSeparators())) {
        const QString pattern = piece.trimmed();
        if (!pattern.isEmpty())
            patterns.append(pattern);
    }
    return patterns;
}

// The text is checked here, not when it is stored, so a bad value shows up as an exception on
// reading.
NameMatching FolderDifferSettings::nameMatching() const
{
    return constantNamed<NameMatching>(table().getString(NAME_MATCHING_KEY), "NameMatching");
}

ContentMode FolderDifferSettings::contentMode() const
{
    return constantNamed<ContentMode>(table().getString(CONTENT_MODE_KEY), "ContentMode");
}

// Stores the text as given; splitting and trimming wait until ignorePatterns().
void FolderDifferSettings::setIgnorePatterns(const QString& text)
{
    // An absent text means no patterns, as the empty one does.
    table().setValue(IGNORE_PATTERNS_KEY, text.isNull() ? u""_s : text);
}

void FolderDifferSettings::setNameMatching(NameMatching value)
{
    table().setValue(NAME_MATCHING_KEY, nameOf(value));
}

void FolderDifferSettings::setContentMode(ContentMode value)
{
    table().setValue(CONTENT_MODE_KEY, nameOf(value));
}

// Defaults are texts in the form the setters write, so the getters need no special case for them.
void FolderDifferSettings::initialiseDefaults()
{
    table().setDefault(IGNORE_PATTERNS_KEY, DEFAULT_IGNORE_PATTERNS);
    table().setDefault(NAME_MATCHING_KEY, nameOf(NameMatching::EXACT));
    table().setDefault(CONTENT_MODE_KEY, nameOf(ContentMode::SAME_TIME_OR_CONTENT));
}

} // namespace Kelvane::Folder
