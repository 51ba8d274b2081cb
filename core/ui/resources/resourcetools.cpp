#include "resourcetools.h"

#include "namedresource.h"

#include <core/services/vfs/fileentry.h>

#include <QLocale>
#include <QMimeDatabase>
#include <QMimeType>

namespace Kelvane::Ui {

namespace {

const QString s_byteUnit = QStringLiteral("b");
const QString s_units[] = {QStringLiteral("KB"), QStringLiteral("MB"), QStringLiteral("GB")};

} // namespace

const QString ResourceTools::FILE_KEY = QStringLiteral(".file");
const QString ResourceTools::FOLDER_KEY = QStringLiteral(".folder");
const QString ResourceTools::ARCHIVE_KEY = QStringLiteral(".archive");

ResourceTools::ResourceTools()
{
    m_icons.emplace(FILE_KEY, NamedResource::coreImageDescriptor(QStringLiteral("file.svg")));
    m_icons.emplace(FOLDER_KEY, NamedResource::coreImageDescriptor(QStringLiteral("folder.svg")));
    m_icons.emplace(ARCHIVE_KEY, NamedResource::coreImageDescriptor(QStringLiteral("archive.svg")));
}

ResourceTools::~ResourceTools() = default;

QIcon ResourceTools::iconFor(bool isFolder, const QString& name)
{
    QString key = isFolder ? FOLDER_KEY : nameExtension(name);
    if (key.isEmpty())
        key = FILE_KEY;
    if (const auto found = m_icons.find(key); found != m_icons.end())
        return found->second;
    QIcon found = systemIcon(key);
    if (found.isNull())
        found = m_icons.at(FILE_KEY);
    m_icons.emplace(key, found);
    return found;
}

QIcon ResourceTools::icon(const QString& key) const
{
    const auto found = m_icons.find(key);
    return found == m_icons.end() ? QIcon() : found->second;
}

QString ResourceTools::nameExtension(const QString& name)
{
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    return dot < 0 ? QString() : name.mid(dot + 1);
}

QIcon ResourceTools::systemIcon(const QString& extension) const
{
    // The system's file types stand in for its program associations: the type that the
    // extension names, drawn from the icon theme by its own icon name or its generic one.
    const QMimeDatabase types;
    const QMimeType type
        = types.mimeTypeForFile(QStringLiteral("name.") + extension, QMimeDatabase::MatchExtension);
    if (!type.isValid() || type.isDefault())
        return QIcon();
    QIcon icon = QIcon::fromTheme(type.iconName());
    if (icon.isNull())
        icon = QIcon::fromTheme(type.genericIconName());
    return icon;
}

QIcon ResourceTools::iconFor(const Core::FileEntry& entry)
{
    const auto& path = entry.path();
    return iconFor(entry.isFolder(), path ? path->name() : QString());
}

QString ResourceTools::formatByteSize(qint64 bytes)
{
    const QLocale locale;
    if (bytes < 1000)
        return locale.toString(bytes) + QLatin1Char(' ') + s_byteUnit;
    // Whole numbers throughout, so that no binary fraction moves a digit.
    qint64 divisor = 1000000000;
    int unit = 2;
    if (bytes < 1000000) {
        divisor = 1000;
        unit = 0;
    } else if (bytes < 1000000000) {
        divisor = 1000000;
        unit = 1;
    }
    if (bytes < 100 * divisor) {
        // Rounded half up to one decimal in whole numbers, so no binary fraction moves a
        // digit; 99,999 bytes read 100.0 KB, as a quotient below 100 keeps this pattern.
        const qint64 tenths = (bytes * 10 + divisor / 2) / divisor;
        return locale.toString(static_cast<double>(tenths) / 10, 'f', 1) + QLatin1Char(' ')
            + s_units[unit];
    }
    const qint64 whole = bytes / divisor + (bytes % divisor >= divisor / 2 ? 1 : 0);
    return locale.toString(whole) + QLatin1Char(' ') + s_units[unit];
}

} // namespace Kelvane::Ui
