#pragma once

#include <core/services/services_export.h>

class QIODevice;
class QString;

namespace Kelvane::Core {

class FileItem;
class ProgressMonitor;
class StreamEntry;

/// Byte-stream helpers. A stream ends when a random-access device has no more bytes, or
/// when a sequential one can give no more (read gives -1, or waiting for more fails).
/// A read or write that fails is a CoreFailure with the device's error text. All static;
/// callable from any thread on streams that thread may use.
class KELVANE_CORE_SERVICES_EXPORT StreamUtil
{
public:
    StreamUtil() = delete;

    /// The size of the chunks in which streams are copied.
    static constexpr int CHUNK_SIZE = 1024;

    /// The whole remaining content decoded with the system's default encoding; an empty
    /// stream gives the empty text. The stream is not closed.
    static QString readAllText(QIODevice& input);
    /// Copies `input` to `output` in chunks of at most CHUNK_SIZE bytes (each chunk exactly
    /// the bytes read), then closes `input`, then `output`. Both are closed also when the
    /// copy fails, and the failure passes on.
    static void copyStream(QIODevice& input, QIODevice& output);
    /// Writes the entry's bytes into the item: opens the item's output with its OPEN_OUTPUT
    /// operation (no arguments), then the entry's input, copies as copyStream does and
    /// closes the input, then the output, which commits the new bytes (a commit that fails
    /// is thrown). A copy that fails closes the input but drops the output unclosed, so the
    /// item keeps its old bytes. A sparse local file is copied with its holes left as holes
    /// where the target is a local file too. Throws CoreFailure when the operation gives no output
    /// stream, and what the item, the entry and the streams throw.
    static void copyContent(StreamEntry& source, const FileItem& target);
    /// As above, asking `monitor` before every chunk whether to go on: a copy told to stop
    /// is dropped as a failed one is, so the item keeps its old bytes, and a CoreFailure
    /// with the text COPY_STOPPED is thrown.
    static void copyContent(StreamEntry& source, const FileItem& target, ProgressMonitor& monitor);
    /// The message of a copy that its monitor stopped.
    static const QString COPY_STOPPED;
};

} // namespace Kelvane::Core
