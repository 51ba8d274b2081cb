#pragma once

#include <filesystems/s3/s3_export.h>

#include <core/services/vfs/fileoperation.h>

namespace Kelvane::S3 {

class S3FileSystemType;

/// Deletes an object. Offered only for writable files, and no entry of the S3 file system
/// is writable, so the core never offers it on S3 items.
class KELVANE_REMOTE_S3_EXPORT S3ObjectOperation : public Core::FileOperation
{
public:
    explicit S3ObjectOperation(S3FileSystemType& owner);
    ~S3ObjectOperation() override;

    /// A file with the writable flag set.
    bool accepts(const Core::FileEntry& entry) const override;
    /// Deletes the object of the path (S3 DeleteObject). Nothing is returned.
    void execute(const QString& innerText, const QVariantHash& arguments,
                 QVariantHash& results) override;

private:
    S3FileSystemType& m_type;
};

} // namespace Kelvane::S3
