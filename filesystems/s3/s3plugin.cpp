#include "s3plugin.h"

#include "s3filesystemtype.h"
#include "storesecretsource.h"

#include <core/services/plugin/datafolder.h>

#include <atomic>

namespace Kelvane::S3 {

const QString S3Plugin::SYMBOLIC_NAME = QStringLiteral("kelvane.s3");

namespace {
std::atomic<S3Plugin*> s_instance = nullptr;
}

S3Plugin::S3Plugin()
    : m_secrets(std::make_shared<StoreSecretSource>())
{
    s_instance = this;
    registerClass<S3FileSystemType>(QStringLiteral("S3FileSystemType"));
}

S3Plugin::~S3Plugin()
{
    S3Plugin* self = this;
    s_instance.compare_exchange_strong(self, nullptr);
}

S3Plugin* S3Plugin::instance()
{
    return s_instance;
}

QString S3Plugin::dataFolderPath()
{
    if (const S3Plugin* plugin = s_instance; plugin && !plugin->dataFolder().isEmpty())
        return plugin->dataFolder();
    const QString folder = Core::DataFolder::bundlesFolder() + u'/' + SYMBOLIC_NAME;
    Core::DataFolder::makeFolder(Core::DataFolder::path());
    Core::DataFolder::makeFolder(Core::DataFolder::bundlesFolder());
    Core::DataFolder::makeFolder(folder);
    return folder;
}

} // namespace Kelvane::S3
