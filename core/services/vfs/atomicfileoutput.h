#pragma once

#include <core/services/services_export.h>

#include <QIODevice>
#include <QString>

#include <memory>
#include <optional>

class QSaveFile;

namespace Kelvane::Core {

/// The output stream that writers of a file get: the bytes go to a new file beside the
/// target, which replaces the target only when the stream is closed after a complete
/// write. A failure in the middle, or a stream dropped without being closed, leaves the old
/// file whole.
///
/// close() commits; a failed commit is reported through ProblemHook (close() can't throw)
/// and leaves the stream failed(). commit() does the same but throws the failure instead,
/// for callers that handle it. A close() that runs while an exception unwinds the stack
/// (a copy that failed half-way, closing its streams on the way out) discards the new bytes.
/// One thread at a time.
class KELVANE_CORE_SERVICES_EXPORT AtomicFileOutput : public QIODevice
{
    Q_OBJECT

public:
    /// Opens the stream for the file. `keepAlive` is held until the stream is destroyed
    /// (the temporary file the bytes belong to). Throws CoreFailure, naming the file,
    /// when the new file can't be made.
    explicit AtomicFileOutput(const QString& fileName, std::shared_ptr<void> keepAlive = {});
    /// Discards what was written when the stream was not closed.
    ~AtomicFileOutput() override;

    QString fileName() const { return m_fileName; }
    bool isSequential() const override;
    /// Commits; see the class comment.
    void close() override;
    /// Commits, throwing CoreFailure naming the file when that fails; the old file then
    /// stays. Does nothing on a stream already closed successfully.
    void commit();
    /// Whether the commit failed or the bytes were discarded.
    bool failed() const { return m_failure.has_value(); }
    /// Leaves the next `bytes` unwritten: a hole that reads as zeros and, where the file
    /// system keeps holes, takes no disk (the copy of a sparse file). False, with the
    /// error string set, when the file can't be extended so.
    bool skip(qint64 bytes);

    /// Ends a completely written output stream of a file item: commits an AtomicFileOutput
    /// (throwing CoreFailure when that fails), closes any other device.
    static void commitOrClose(QIODevice& output);

protected:
    qint64 readData(char* data, qint64 maxSize) override;
    qint64 writeData(const char* data, qint64 size) override;

private:
    /// Finishes the save; the failure's message when it failed.
    std::optional<QString> finish();

    QString m_fileName;
    std::unique_ptr<QSaveFile> m_file;
    std::shared_ptr<void> m_keepAlive;
    std::optional<QString> m_failure;
    int m_uncaughtAtOpen;
};

} // namespace Kelvane::Core
