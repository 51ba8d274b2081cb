#pragma once

#include "entryinfo.h"

#include <core/services/services_export.h>

#include <QString>

#include <memory>

class QIODevice;

namespace Kelvane::Core {

class TempFile;

/// The readable bytes of a file: held in memory (ByteContent) or in a local file
/// (LinkEntry, and the local file system's own content). Shared between threads once made.
class KELVANE_CORE_SERVICES_EXPORT StreamEntry : public EntryInfo
{
public:
    ~StreamEntry() override;

    /// A new stream over the bytes, from the first; the caller owns and closes it. Throws
    /// CoreFailure when the bytes can't be read.
    virtual std::unique_ptr<QIODevice> openInput() = 0;
    /// The number of bytes.
    virtual qint64 length() = 0;
    /// A local file holding the bytes, made on the first call and kept. Throws CoreFailure
    /// when it can't be made.
    virtual std::shared_ptr<TempFile> localFile() = 0;
    /// The local file that holds the bytes as they are, to be read where it lies without a
    /// copy (a reader that needs a file of its own, such as an archive's, opens it); empty
    /// when the bytes are in no such file (localFile makes one then).
    virtual QString filePath();

protected:
    explicit StreamEntry(qint64 time);
};

} // namespace Kelvane::Core
