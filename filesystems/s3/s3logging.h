#pragma once

#include <filesystems/s3/s3_export.h>

#include <QLoggingCategory>

namespace Kelvane::S3 {

/// "kelvane.s3": the S3 file system and its account page. Warnings show by default; debug
/// and info lines only when asked for (QT_LOGGING_RULES="kelvane.s3.info=true"). Never give
/// it a secret access key, a signature or a password. Exported for the account page.
KELVANE_REMOTE_S3_EXPORT Q_DECLARE_LOGGING_CATEGORY(lcS3)

} // namespace Kelvane::S3
