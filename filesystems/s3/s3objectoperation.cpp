/*
 * Turns a path into bucket and key and has the file system type's client delete that object.
 */
#include "s3objectoperation.h"

#include "bucketkey.h"
#include "s3client.h"
#include "s3filesystemtype.h"

#include <core/services/vfs/fileentry.h>

namespace Kelvane::S3 {

// The owner is kept by reference as well as passed to the base, so it must outlive this operation.
S3ObjectOperation::S3ObjectOperation(S3FileSystemType& owner)
    : FileOperation(Core::OperationSignature::DELETE, owner)
    , m_type(owner)
{ }

S3ObjectOperation::~S3ObjectOperation() = default;

bool S3ObjectOperation::accepts(const Core::FileEntry& entry) const
{
    return !entry.isFolder() && entry.isWritable();
}

void S3ObjectOperation::execute(const QString& innerText, const QVariantHash& /*arguments*/,
                                QVariantHash& /*results*/)
{
    const BucketKey path(innerText);
    m_type.clientFor()->deleteObject(path.bucket(), path.key());
}

} // namespace Kelvane::S3
