#pragma once

#include <core/compare/compare_export.h>

#include <QString>

#include <functional>
#include <memory>

class QIODevice;

namespace Kelvane::Compare {

/// The bytes of one comparison input, wherever they live: an item of a file system
/// (FileItemContent) or bytes held in memory (MemoryContent). Operations may block; call them
/// off the UI thread.
class KELVANE_CORE_COMPARE_EXPORT ContentSource
{
public:
    virtual ~ContentSource();

    /// The name shown to the user in titles and messages.
    virtual QString displayName() const = 0;
    /// The number of bytes; throws CoreFailure when the content cannot be reached.
    virtual qint64 length() const = 0;
    /// A new stream at the first byte, open for reading, owned by the caller; throws
    /// CoreFailure when the content cannot be opened.
    virtual std::unique_ptr<QIODevice> openInput() const = 0;
    /// Replaces the whole content with what `write` writes to the given device: either every
    /// byte arrives, or the old content stays as it was and CoreFailure is thrown (a failure
    /// thrown by `write` itself propagates after the old content has been kept).
    virtual void replaceContent(const std::function<void(QIODevice&)>& write) = 0;
};

} // namespace Kelvane::Compare
