#include "textdiffertype.h"

#include "singletextpanel.h"
#include "textcomparisonpanel.h"
#include "textdifferplugin.h"
#include "textdiffersettings.h"

#include <core/compare/fileitemcontent.h>
#include <core/services/failures/checks.h>
#include <core/services/failures/failures.h>
#include <core/services/vfs/fileentry.h>
#include <differs/text/charsetsniffer.h>

#include <QCoreApplication>
#include <QIODevice>
#include <QThread>

#include <algorithm>

namespace Kelvane::TextBundle {

const QString TextDifferType::SETTINGS_FILE_NAME = QStringLiteral("textdiffer.settings");

namespace {

const QLatin1String s_badCount("The text comparison shows one or two files, and %1 were given.");
const QLatin1String s_countRefusal("It shows one or two files, and %1 were given.");

QString nameOf(const Core::FileEntry& entry)
{
    return entry.path() ? entry.path()->name() : QStringLiteral("(unnamed)");
}

// Whether the file holds a NUL byte, which no text in a charset without a mark has: such a
// file is a binary, and taking it as Latin-1 text would show it as editable lines. UTF-16
// and UTF-32, whose marks the reader knows, hold NUL bytes as a matter of course. A file on
// the local disk is read whole (at most MAX_FILE_SIZE bytes), stopping at the first NUL; of
// a file elsewhere only the head, and only off the UI thread: the choice is also made there
// (the differ choice dialog, a pair opened in a folder comparison), and a remote file system
// answers slowly. A file that cannot be read is left to the comparison, whose loading
// reports why.
bool holdsNulByte(const Core::FileEntry& entry)
{
    if (!entry.path())
        return false;
    const bool local = entry.path()->typeAt(0) == QLatin1String("local");
    const QCoreApplication* application = QCoreApplication::instance();
    if (!local && application && QThread::currentThread() == application->thread())
        return false;
    const qint64 limit = local ? TextDifferType::MAX_FILE_SIZE : qint64(8 * 1024);
    try {
        const std::unique_ptr<QIODevice> input
            = Compare::FileItemContent(Core::FileItem(*entry.path())).openInput();
        QByteArray buffer(std::min<qint64>(64 * 1024, limit), Qt::Uninitialized);
        qint64 total = 0;
        bool first = true;
        while (total < limit) {
            const qint64 count
                = input->read(buffer.data(), std::min<qint64>(buffer.size(), limit - total));
            if (count <= 0)
                break;
            const QByteArrayView read(buffer.constData(), count);
            if (first) {
                first = false;
                const std::optional<QString> marked = Text::CharsetSniffer::detect(read);
                if (marked && !marked->startsWith(QLatin1String("UTF-8")))
                    return false;
                // A text in UTF-16 without a mark: the NUL bytes are half of its characters.
                if (!marked && read.contains('\0')
                    && Text::CharsetSniffer::detectUnmarkedUtf16(read, count == entry.size()))
                    return false;
            }
            if (read.contains('\0'))
                return true;
            total += count;
        }
    } catch (const std::exception&) {
        return false;
    }
    return false;
}

} // namespace

TextDifferType::TextDifferType() = default;

TextDifferType::~TextDifferType() = default;

QString TextDifferType::settingsFile() const
{
    return TextDifferPlugin::dataFolderPath() + u'/' + SETTINGS_FILE_NAME;
}

std::unique_ptr<Core::SettingsInterface> TextDifferType::createSettings() const
{
    return std::make_unique<TextDifferSettings>();
}

std::unique_ptr<Core::SettingsInterface>
TextDifferType::isApplicable(const Compare::FileEntries& entries)
{
    if (!canCompare(entries))
        return nullptr;
    for (const auto& entry : entries) {
        if (holdsNulByte(*entry))
            return nullptr;
    }
    std::unique_ptr<Core::SettingsInterface> copy = settings().copy();
    auto* textSettings = dynamic_cast<TextDifferSettings*>(copy.get());
    if (!textSettings)
        throw Core::Checks::badArgumentOfType(typeid(*copy));
    QString name;
    if (const auto& path = entries.first()->path())
        name = path->name();
    textSettings->setLanguageName(TextDifferPlugin::languageForExtension(extensionOf(name))
                                      .value_or(TextDifferSettings::DEFAULT_LANGUAGE_NAME));
    return copy;
}

Compare::PanelClass TextDifferType::panelClassFor(const Compare::FileItems& inputs) const
{
    switch (inputs.size()) {
    case 1:
        return {QStringLiteral("SingleTextPanel"),
                [](Compare::ComparisonHost& host, const Compare::FileItems& items,
                   const Compare::DifferChoice& choice) -> QWidget* {
                    return new SingleTextPanel(host, items, choice);
                }};
    case 2:
        return {QStringLiteral("TextComparisonPanel"),
                [](Compare::ComparisonHost& host, const Compare::FileItems& items,
                   const Compare::DifferChoice& choice) -> QWidget* {
                    return new TextComparisonPanel(host, items, choice);
                }};
    default:
        throw Core::IllegalArgument(QString(s_badCount).arg(inputs.size()));
    }
}

bool TextDifferType::canCompare(const Compare::FileEntries& entries) const
{
    if (entries.size() != 1 && entries.size() != 2)
        return false;
    for (const auto& entry : entries) {
        // A size the file system does not know (negative) is refused like a large one: the
        // reading stops at the limit anyway, but the choice should fall to another differ.
        if (!entry || !entry->exists() || !entry->isFile() || entry->isSpecial()
            || entry->size() < 0 || entry->size() > MAX_FILE_SIZE)
            return false;
    }
    return true;
}

std::optional<QString> TextDifferType::refusal(const Compare::FileEntries& entries)
{
    if (entries.size() != 1 && entries.size() != 2)
        return QString(s_countRefusal).arg(entries.size());
    for (const auto& entry : entries) {
        if (!entry)
            return QStringLiteral("An input could not be read.");
        const QString name = u'\'' + nameOf(*entry) + u'\'';
        if (!entry->exists())
            return name + QStringLiteral(" does not exist.");
        if (entry->isFolder())
            return name + QStringLiteral(" is a folder.");
        if (!entry->isFile() || entry->isSpecial())
            return name
                + QStringLiteral(" is not a regular file (a FIFO, socket or device is not read "
                                 "as a text).");
        if (entry->size() < 0)
            return name + QStringLiteral(" has a size that is not known.");
        if (entry->size() > MAX_FILE_SIZE)
            return name
                + QStringLiteral(" is too large for the text comparison: %1 bytes, more than "
                                 "the limit of %2 bytes.")
                      .arg(entry->size())
                      .arg(MAX_FILE_SIZE);
    }
    for (const auto& entry : entries) {
        if (holdsNulByte(*entry))
            return u'\'' + nameOf(*entry) + u'\''
                + QStringLiteral(" holds NUL bytes: it is not a text file.");
    }
    return std::nullopt;
}

bool TextDifferType::offeredInMenus() const
{
    return true;
}

QString TextDifferType::extensionOf(const QString& fileName)
{
    const qsizetype dot = fileName.lastIndexOf(u'.');
    return dot < 0 ? QString() : fileName.mid(dot + 1);
}

} // namespace Kelvane::TextBundle
