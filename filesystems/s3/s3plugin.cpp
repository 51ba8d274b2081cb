/*
 * Creates the secret source when the activator is constructed and registers the file system class
 * by name.
 */
#include "s3plugin.h"

#include "s3filesystemtype.h"
#include "storesecretsource.h"

namespace Kelvane::S3 {

const QString S3Plugin::SYMBOLIC_NAME = QStringLiteral("kelvane.s3");

S3Plugin::S3Plugin()
    : m_secrets(std::make_shared<StoreSecretSource>())
{
    registerClass<S3FileSystemType>(QStringLiteral("S3FileSystemType"));
}

} // namespace Kelvane::S3
