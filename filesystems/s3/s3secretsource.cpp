/*
 * Forms store keys by putting the store's S3 prefix before the access key id.
 */
#include "s3secretsource.h"

#include <core/settings/securestore/securestore.h>

namespace Kelvane::S3 {

S3SecretSource::~S3SecretSource() = default;

QString S3SecretSource::storeKey(const QString& accessKeyId)
{
    return Settings::SecureStore::S3_SECRET_PREFIX + accessKeyId;
}

} // namespace Kelvane::S3
