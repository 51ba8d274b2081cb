/*
 * Supplies two comparison types: a byte comparison used as the default, and a placeholder standing
 * in for a differ that is not installed. Both keep their settings as a recording of the stored
 * element, which is played back on writing instead of being interpreted. The widgets come from
 * outside: setPanelFactories() stores two factories, and each panelClassFor() pairs one of them
 * with its panel name. Those factories are shared by all instances and are touched only under one
 * mutex. Until they are set, the panel classes carry default-constructed factories.
 */
#include "builtindiffers.h"

#include "differregistry.h"

#include <core/services/failures/failures.h>
#include <core/services/plugin/corebundleactivator.h>
#include <core/services/text/parseproblem.h>
#include <core/services/text/structuredreader.h>
#include <core/services/text/structuredwriter.h>
#include <core/services/vfs/fileentry.h>

#include <QBuffer>

#include <algorithm>
#include <mutex>

namespace Kelvane::Compare {

const QString DefaultDifferType::PANEL_NAME = QStringLiteral("ContentEqualityPanel");
const QString MissingDifferType::PANEL_NAME = QStringLiteral("MissingDifferPanel");

namespace {

const QLatin1String s_defaultFile("/bytecompare.settings");
const QLatin1String s_defaultRoot("byteCompareSettings");
const QLatin1String s_missingFile("/missingdiffer.settings");
const QLatin1String s_missingRoot("missingDifferSettings");
const QLatin1String s_nothingStored("No settings are stored for this differ.");
const QLatin1String s_notWritten("The stored settings cannot be shown: ");
const QLatin1String s_missingLeadIn("The differ '");
const QLatin1String s_missingTail(
    "' is not installed. Its settings are kept unchanged until it is installed again:");

std::mutex s_hookMutex;
PanelClass::Factory s_contentEqualityFactory; // guarded by s_hookMutex
PanelClass::Factory s_missingDifferFactory; // guarded by s_hookMutex

} // namespace

StoredDifferSettings::StoredDifferSettings(const QString& differId, const QString& rootName)
    : m_differId(differId)
    , m_rootName(rootName)
{ }

StoredDifferSettings::~StoredDifferSettings() = default;

void StoredDifferSettings::read(Core::StructuredReader& reader)
{
    // Records into a local first, so that an exception from the reader leaves the earlier content
    // in place.
    Core::ElementRecording recording;
    recording.recordElement(reader);
    m_rawContent = std::move(recording);
}

void StoredDifferSettings::write(Core::StructuredWriter& writer)
{
    // No records means that nothing has been read yet. An empty root element is written then, so
    // the output still holds one element that read() can record.
    if (m_rawContent.records().isEmpty()) {
        writer.startElement(m_rootName);
        writer.endElement(m_rootName);
        return;
    }
    m_rawContent.writeElement(writer);
}

std::unique_ptr<Core::SettingsInterface> StoredDifferSettings::copy() const
{
    auto copy = std::make_unique<StoredDifferSettings>(m_differId, m_rootName);
    copy->copyContentFrom(*this);
    return copy;
}

void StoredDifferSettings::copyContentFrom(const StoredDifferSettings& other)
{
    m_rawContent = other.m_rawContent.copyRecording();
}

QString StoredDifferSettings::storedText() const
{
    const QList<Core::TagRecord>& records = m_rawContent.records();
    // Two cases count as nothing stored: no read so far, and a recording whose first element is
    // the placeholder's own root. The second arises when write() has put out the empty
    // missingDifferSettings element and it is read back: the records are no longer empty, but they
    // hold nothing from the differ.
    if (records.isEmpty() || records.front().name() == s_missingRoot)
        return s_nothingStored;
    QByteArray bytes;
    QBuffer buffer(&bytes);
    // The result is display text, so a failure while writing becomes part of that text instead of
    // reaching the caller. Closing the writer inside the try covers errors raised at the end of
    // the output as well.
    try {
        Core::StructuredWriter writer(buffer, m_differId);
        m_rawContent.writeElement(writer);
        writer.close();
    } catch (...) {
        return s_notWritten + Core::failureText(std::current_exception());
    }
    return QString::fromUtf8(bytes);
}

QString StoredDifferSettings::missingMessage() const
{
    return s_missingLeadIn + m_differId + s_missingTail;
}

DefaultDifferSettings::DefaultDifferSettings()
    : StoredDifferSettings(DifferRegistry::DEFAULT_ID, s_defaultRoot)
{ }

DefaultDifferSettings::~DefaultDifferSettings() = default;

std::unique_ptr<Core::SettingsInterface> DefaultDifferSettings::copy() const
{
    // The inherited copy() would build a plain StoredDifferSettings and lose the derived class, by
    // which the editor for these settings is told apart.
    auto copy = std::make_unique<DefaultDifferSettings>();
    copy->copyContentFrom(*this);
    return copy;
}

DefaultDifferType::DefaultDifferType() = default;

DefaultDifferType::~DefaultDifferType() = default;

QString DefaultDifferType::settingsFile() const
{
    return Core::CoreBundleActivator::coreFolder() + s_defaultFile;
}

std::unique_ptr<Core::SettingsInterface> DefaultDifferType::createSettings() const
{
    return std::make_unique<DefaultDifferSettings>();
}

std::unique_ptr<Core::SettingsInterface> DefaultDifferType::isApplicable(const FileEntries&)
{
    return nullptr;
}

PanelClass DefaultDifferType::panelClassFor(const FileItems& /*inputs*/) const
{
    // The return value is built before the lock is released, so the factory is read while no other
    // thread can replace it.
    const std::lock_guard lock(s_hookMutex);
    return {PANEL_NAME, s_contentEqualityFactory};
}

// Null entries do not count as folders, and an empty list is accepted. A file with a null entry
// gives true, a file with a folder gives false.
bool DefaultDifferType::canCompare(const FileEntries& entries) const
{
    // Bytes are compared of files only: a folder has none, and "the contents differ" of a
    // file and a folder would tell the user nothing.
    return std::none_of(entries.cbegin(), entries.cend(),
                        [](const auto& entry) { return entry && entry->isFolder(); });
}

void DefaultDifferType::setPanelFactories(PanelClass::Factory contentEquality,
                                          PanelClass::Factory missingDiffer)
{
    // Both factories are replaced together, so a later call must pass both again: an empty
    // argument clears the factory set before.
    const std::lock_guard lock(s_hookMutex);
    s_contentEqualityFactory = std::move(contentEquality);
    s_missingDifferFactory = std::move(missingDiffer);
}

MissingDifferType::MissingDifferType(const QString& missingId)
    : m_missingId(missingId)
{ }

MissingDifferType::~MissingDifferType() = default;

QString MissingDifferType::settingsFile() const
{
    // The path does not depend on the missing id, so placeholders for different ids name the same
    // file.
    return Core::CoreBundleActivator::coreFolder() + s_missingFile;
}

std::unique_ptr<Core::SettingsInterface> MissingDifferType::createSettings() const
{
    // The settings carry the missing id, which missingMessage() shows, while the root name is the
    // fixed one that storedText() recognises as empty.
    return std::make_unique<StoredDifferSettings>(m_missingId, s_missingRoot);
}

PanelClass MissingDifferType::panelClassFor(const FileItems& /*inputs*/) const
{
    const std::lock_guard lock(s_hookMutex);
    return {PANEL_NAME, s_missingDifferFactory};
}

bool MissingDifferType::canCompare(const FileEntries& /*entries*/) const
{
    return false;
}

} // namespace Kelvane::Compare
