/*
 * Splits "b/dir/x" into bucket "b" and key "dir/x"; "b" and "b/" both leave the key empty.
 */
#include "bucketkey.h"

namespace Kelvane::S3 {

BucketKey::BucketKey(const QString& path)
{
    const qsizetype slash = path.indexOf(u'/');
    if (slash < 0) {
        m_bucket = path;
        return;
    }
    m_bucket = path.left(slash);
    m_key = path.mid(slash + 1);
}

} // namespace Kelvane::S3
