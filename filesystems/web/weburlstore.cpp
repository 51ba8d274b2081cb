#include "weburlstore.h"

#include "webfilesystemtype.h"

#include <core/services/failures/checks.h>
#include <core/services/text/structuredfileloader.h>
#include <core/services/text/structuredreader.h>
#include <core/services/text/structuredwriter.h>
#include <core/services/vfs/filesystemerrors.h>
#include <core/services/vfs/itempath.h>

#include <QRegularExpression>
#include <QUrl>

namespace Kelvane::Web {

const QString WebUrlStore::STORE_ELEMENT = QStringLiteral("knownUrls");

namespace {

// The value that StructuredFileLoader copies through text: it writes a store and reads a
// new one back.
struct StoreCopy
{
    const WebUrlStore* source = nullptr;
    std::shared_ptr<WebUrlStore> made;
    std::function<void(Core::StructuredWriter&)> writeSource;

    void write(Core::StructuredWriter& writer) const { writeSource(writer); }
};

// User-info is never kept: it holds passwords and tokens.
QString withoutUserInfo(const QString& address)
{
    const QUrl url(address, QUrl::StrictMode);
    if (url.isValid() && !url.userInfo().isEmpty())
        return url.adjusted(QUrl::RemoveUserInfo).toString(QUrl::FullyEncoded);
    return address;
}

} // namespace

WebUrlStore::WebUrlStore()
    : m_root(std::make_unique<KnownUrlTree>())
{ }

WebUrlStore::~WebUrlStore() = default;

QStringList WebUrlStore::segments(const QString& address)
{
    static const QRegularExpression separator(QStringLiteral("/+"));
    QStringList pieces = address.split(separator);
    while (!pieces.isEmpty() && pieces.last().isEmpty())
        pieces.removeLast();
    return pieces;
}

void WebUrlStore::addUrl(const QString& address)
{
    m_root->add(segments(withoutUserInfo(address)));
}

std::shared_ptr<Core::FolderContents> WebUrlStore::list(const QString& address) const
{
    const KnownUrlTree* node = m_root->find(segments(address));
    if (!node)
        throw Core::FileSystemErrors::doesNotExist(
            Core::ItemPath::topLevel(WebFileSystemType::ID, address));
    return node->list();
}

void WebUrlStore::read(Core::StructuredReader& reader)
{
    reader.readStart(STORE_ELEMENT);
    m_root->read(reader);
    reader.readEnd(STORE_ELEMENT);
}

void WebUrlStore::write(Core::StructuredWriter& writer)
{
    writeStore(writer);
}

void WebUrlStore::writeStore(Core::StructuredWriter& writer) const
{
    writer.startElement(STORE_ELEMENT);
    m_root->write(writer);
    writer.endElement(STORE_ELEMENT);
}

std::unique_ptr<Core::SettingsInterface> WebUrlStore::copy() const
{
    StoreCopy value;
    value.source = this;
    value.writeSource = [this](Core::StructuredWriter& writer) {
        writeStore(writer);
    };
    std::optional<StoreCopy> copied = Core::StructuredFileLoader::loadFile(
        value, [](Core::StructuredReader& reader, const StoreCopy&) {
            StoreCopy result;
            result.made = std::make_shared<WebUrlStore>();
            result.made->read(reader);
            return result;
        });
    if (!copied || !copied->made)
        return nullptr;
    auto store = std::make_unique<WebUrlStore>();
    std::swap(store->m_root, copied->made->m_root);
    return store;
}

} // namespace Kelvane::Web
