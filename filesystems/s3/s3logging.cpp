/*
 * Holds the single definition of the category the header declares.
 */
#include "s3logging.h"

namespace Kelvane::S3 {

Q_LOGGING_CATEGORY(lcS3, "kelvane.s3", QtWarningMsg)

} // namespace Kelvane::S3
