#pragma once

#include "differ.h"

#include <core/compare/compare_export.h>
#include <core/services/failures/enums.h>
#include <core/services/tasks/backgroundtask.h>

#include <QList>
#include <QString>

#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

namespace Kelvane::Compare {

class ContentSource;

/// What a pair of inputs of a byte-equality comparison is: equal byte for byte, different
/// (also every pair with a folder), or not comparable because an input is missing, special
/// (a FIFO, a device, a socket, a dangling link) or could not be read.
KELVANE_ENUM(PairEquality, EQUAL, DIFFERENT, UNREADABLE)

/// The results of every pair of n inputs (i < j).
class KELVANE_CORE_COMPARE_EXPORT PairTable
{
public:
    explicit PairTable(int inputCount = 0);

    int inputCount() const { return m_count; }
    /// n × (n − 1) / 2 for n ≥ 2, else 0.
    static int pairCount(int inputCount);
    /// The result of inputs i and j (either order); throws IllegalArgument for i == j or an
    /// index outside the inputs.
    PairEquality at(int i, int j) const;
    void set(int i, int j, PairEquality result);
    /// True when every pair is EQUAL (also with fewer than two inputs).
    bool allEqual() const;

private:
    int index(int i, int j) const;

    int m_count;
    std::vector<PairEquality> m_results;
};

/// Byte equality of any number of inputs, each byte read at most once: inputs are grouped
/// by length, and every group is read in lockstep, chunk by chunk, splitting where chunks
/// differ; an input whose chunk matches no other's stops being read. Inputs of different
/// lengths are different without being opened.
class KELVANE_CORE_COMPARE_EXPORT ContentEquality
{
public:
    /// One input: a file's content, a folder, or an input that can't be compared.
    struct Input
    {
        enum class Kind { FILE, FOLDER, UNREADABLE };
        Kind kind = Kind::UNREADABLE;
        std::shared_ptr<const ContentSource> source; // for FILE
    };
    /// Told the bytes read so far and the bytes to read in all; answers false to stop.
    using Progress = std::function<bool(qint64 done, qint64 total)>;

    /// The bytes read per input and step.
    static constexpr int CHUNK_SIZE = 256 * 1024;

    /// The table of every pair; none when `progress` asked to stop. A content that fails
    /// (CoreFailure) while its length is asked, it is opened or read makes its pairs
    /// UNREADABLE; a content shorter than its length is UNREADABLE too.
    static std::optional<PairTable> compare(const std::vector<Input>& inputs,
                                            const Progress& progress = {},
                                            int chunkSize = CHUNK_SIZE);
    /// The input of an item: its entry resolved once; UNREADABLE for a missing or special
    /// item or one whose entry fails, FOLDER, or FILE over the item's content.
    static Input inputFor(const Core::FileItem& item);
};

/// Fills the byte-equality result of a comparison's inputs on its loading thread. The
/// result is read after the task has ended.
class KELVANE_CORE_COMPARE_EXPORT ContentEqualityTask : public Core::BackgroundTask
{
public:
    explicit ContentEqualityTask(FileItems inputs);
    ~ContentEqualityTask() override;

    const FileItems& inputs() const { return m_inputs; }
    /// The result; none until the task has finished, and after a stop.
    std::optional<PairTable> result() const;

protected:
    void work() override;

private:
    FileItems m_inputs;
    mutable std::mutex m_mutex;
    std::optional<PairTable> m_result; // guarded by m_mutex
};

} // namespace Kelvane::Compare
