#include "s3secretsource.h"

namespace Kelvane::S3 {

const QString S3SecretSource::STORE_KEY_PREFIX = QStringLiteral("s3.secretAccessKey.");

S3SecretSource::~S3SecretSource() = default;

} // namespace Kelvane::S3
