/*
 * Turns the JSON that a plugin module carries into a checked manifest without running the module's
 * code. fromPluginMetaData goes from the outside in: the plugin interface, the metadata object and
 * its keys, the name and version, then each contribution through readContribution. The helpers
 * take a text saying where they are reading, which opens their messages. The first fault throws
 * BundleFailure, so a manifest is never returned half read.
 */
#include "bundlemanifest.h"

#include "failures.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QStringList>

#include <algorithm>
#include <initializer_list>

namespace Kelvane::Platform {

namespace {

// IID and MetaData are the keys Qt's plugin loader wraps around a bundle's file; the others are
// the keys of the file itself.
const QString s_iidKey = QStringLiteral("IID");
const QString s_metaDataKey = QStringLiteral("MetaData");
const QString s_symbolicNameKey = QStringLiteral("symbolicName");
const QString s_versionKey = QStringLiteral("version");
const QString s_contributionsKey = QStringLiteral("contributions");
const QString s_extensionPointKey = QStringLiteral("extensionPoint");
const QString s_elementKey = QStringLiteral("element");
const QString s_idKey = QStringLiteral("id");
const QString s_classKey = QStringLiteral("class");
const QString s_attributesKey = QStringLiteral("attributes");

// Compares code units, not Unicode classes: QChar::isLetter would also accept letters such as 'é',
// which must not get into a symbolic name.
bool isWordCharacter(QChar character)
{
    const char16_t code = character.unicode();
    return (code >= u'a' && code <= u'z') || (code >= u'A' && code <= u'Z')
        || (code >= u'0' && code <= u'9') || code == u'_' || code == u'-';
}

// A misspelt key would otherwise be dropped without a word.
void checkKeys(const QJsonObject& object, std::initializer_list<QString> allowed,
               const QString& where)
{
    // The comparison is exact, so "Version" is refused where "version" is allowed.
    for (const QString& key : object.keys()) {
        if (std::find(allowed.begin(), allowed.end(), key) == allowed.end())
            throw BundleFailure(QStringLiteral("%1 has an unknown key '%2'.").arg(where, key));
    }
}

// A present text value is never null, so that an empty attribute differs from a missing one.
QString requiredText(const QJsonObject& object, const QString& key, const QString& where)
{
    // A missing key gives an undefined value, which is not a string either, so a missing, non-text
    // or empty value gets the same message.
    const QJsonValue value = object.value(key);
    if (!value.isString() || value.toString().isEmpty())
        throw BundleFailure(QStringLiteral("%1 has no text '%2'.").arg(where, key));
    return value.toString();
}

QString optionalText(const QJsonObject& object, const QString& key, const QString& where)
{
    const QJsonValue value = object.value(key);
    // Only a missing key counts as left out; a JSON null is present and is refused below as not a
    // text.
    if (value.isUndefined())
        return QString();
    if (!value.isString())
        throw BundleFailure(QStringLiteral("%1 has a '%2' that is not a text.").arg(where, key));
    // For example, "id": "" gives an empty text that is not null, while no "id" at all gives a
    // null one.
    return value.toString().isNull() ? QStringLiteral("") : value.toString();
}

Contribution readContribution(const QString& symbolicName, const QJsonValue& value, int index)
{
    // The index counts from 0, so the second entry of the array is reported as "Contribution 1".
    const QString where = QStringLiteral("Contribution %1").arg(index);
    if (!value.isObject())
        throw BundleFailure(QStringLiteral("%1 is not an object.").arg(where));
    const QJsonObject object = value.toObject();
    checkKeys(object, {s_extensionPointKey, s_elementKey, s_idKey, s_classKey, s_attributesKey},
              where);
    const QString extensionPoint = requiredText(object, s_extensionPointKey, where);
    const QString element = requiredText(object, s_elementKey, where);
    const QString id = optionalText(object, s_idKey, where);
    const QString className = optionalText(object, s_classKey, where);

    QMap<QString, QString> attributes;
    const QJsonValue attributesValue = object.value(s_attributesKey);
    // Left out, the attributes stay an empty map.
    if (!attributesValue.isUndefined()) {
        if (!attributesValue.isObject()) {
            throw BundleFailure(
                QStringLiteral("%1 has '%2' that are not an object.").arg(where, s_attributesKey));
        }
        const QJsonObject attributeObject = attributesValue.toObject();
        for (auto it = attributeObject.begin(); it != attributeObject.end(); ++it) {
            if (!it.value().isString()) {
                throw BundleFailure(QStringLiteral("%1 has an attribute '%2' that is not a text.")
                                        .arg(where, it.key()));
            }
            const QString text = it.value().toString();
            // Contribution::attribute returns a null text for a name it lacks, so a declared empty
            // value must not be stored as null.
            attributes.insert(it.key(), text.isNull() ? QStringLiteral("") : text);
        }
    }
    return Contribution(symbolicName, extensionPoint, element, id, className, attributes);
}

} // namespace

BundleManifest::BundleManifest(const QString& symbolicName, const Version& version,
                               const QList<Contribution>& contributions)
    : m_symbolicName(symbolicName)
    , m_version(version)
    , m_contributions(contributions)
{ }

BundleManifest BundleManifest::fromPluginMetaData(const QJsonObject& pluginMetaData)
{
    // QPluginLoader returns an empty object for a file that is not a Qt plugin, which gets its own
    // message before the interface id is compared.
    if (pluginMetaData.isEmpty())
        throw BundleFailure(QStringLiteral("It is not a plugin module."));
    // A missing or non-text id becomes an empty text and fails the comparison below.
    const QString iid = pluginMetaData.value(s_iidKey).toString();
    if (iid != QLatin1String(KELVANE_BUNDLE_IID)) {
        throw BundleFailure(
            QStringLiteral("Its plugin interface '%1' is not the bundle interface '%2'.")
                .arg(iid, QLatin1String(KELVANE_BUNDLE_IID)));
    }
    const QJsonValue metaData = pluginMetaData.value(s_metaDataKey);
    if (!metaData.isObject())
        throw BundleFailure(QStringLiteral("It has no bundle metadata."));
    const QJsonObject object = metaData.toObject();
    const QString where = QStringLiteral("The metadata");
    checkKeys(object, {s_symbolicNameKey, s_versionKey, s_contributionsKey}, where);

    const QString symbolicName = requiredText(object, s_symbolicNameKey, where);
    // Checked before the contributions are read, because the name is copied into every one of them
    // as its contributor.
    if (!isValidSymbolicName(symbolicName))
        throw BundleFailure(QStringLiteral("Invalid symbolic name '%1'.").arg(symbolicName));

    const QString versionText = requiredText(object, s_versionKey, where);
    Version version;
    // Callers expect BundleFailure for broken metadata, so a version that can't be parsed is
    // rethrown as one, with a full stop added to match the other messages.
    try {
        version = Version::parse(versionText);
    } catch (const InvalidArgument& failure) {
        throw BundleFailure(QString::fromStdString(failure.what()) + u'.');
    }

    QList<Contribution> contributions;
    const QJsonValue contributionsValue = object.value(s_contributionsKey);
    if (!contributionsValue.isUndefined()) {
        if (!contributionsValue.isArray()) {
            throw BundleFailure(
                QStringLiteral("The metadata's '%1' are not an array.").arg(s_contributionsKey));
        }
        const QJsonArray array = contributionsValue.toArray();
        // Appending in array order keeps the declaration order. One broken entry throws and
        // refuses the whole bundle, not just that contribution.
        for (qsizetype i = 0; i < array.size(); ++i)
            contributions.append(readContribution(symbolicName, array.at(i), int(i)));
    }
    return BundleManifest(symbolicName, version, contributions);
}

bool BundleManifest::isValidSymbolicName(const QString& name)
{
    if (name.isEmpty())
        return false;
    // split keeps empty pieces: "kelvane.text" gives two good words, but "a..b" gives "a", "" and
    // "b" and is refused, as is a leading or trailing dot. The explicit test is needed because
    // all_of is true for an empty word. "../x" fails at its first, empty piece, and a slash is no
    // word character.
    const QStringList words = name.split(u'.');
    return std::all_of(words.cbegin(), words.cend(), [](const QString& word) {
        return !word.isEmpty() && std::all_of(word.cbegin(), word.cend(), isWordCharacter);
    });
}

} // namespace Kelvane::Platform
