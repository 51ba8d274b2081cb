/*
 * Works out for each pair of inputs whether their bytes are equal. The task turns items into
 * inputs and passes a progress callback that also carries the stop request. Files are grouped by
 * length, each group is split into classes chunk by chunk, and the pair table is filled from the
 * class numbers and the unreadable flags. The finished table is stored under a mutex for readers
 * on other threads.
 */
#include "contentequality.h"

#include "contentsource.h"
#include "fileitemcontent.h"

#include <core/services/failures/checks.h>
#include <core/services/failures/failures.h>
#include <core/services/tasks/taskcontrol.h>
#include <core/services/vfs/fileentry.h>

#include <QByteArray>
#include <QIODevice>

#include <map>

namespace Kelvane::Compare {

namespace {

const QLatin1String s_comparing("Comparing contents");
const QLatin1String s_done("Contents compared");

using Kind = ContentEquality::Input::Kind;

// An input being read, with its latest chunk, by which it is matched to others. Resetting the
// stream ends the reading but keeps the member in its class.
struct Member
{
    int input;
    std::unique_ptr<QIODevice> stream;
    QByteArray chunk;
};

/// Reads exactly `size` bytes into the member's chunk; false on a failure or a short read.
bool readChunk(Member& member, qint64 size)
{
    member.chunk.resize(size);
    qint64 done = 0;
    while (done < size) {
        const qint64 got = member.stream->read(member.chunk.data() + done, size - done);
        // Zero is a failure too: the content ended before the length it reported.
        if (got <= 0)
            return false;
        done += got;
    }
    return true;
}

} // namespace

PairTable::PairTable(int inputCount)
    : m_count(inputCount)
    , m_results(static_cast<size_t>(pairCount(inputCount)), PairEquality::DIFFERENT)
{ }

int PairTable::pairCount(int inputCount)
{
    return inputCount >= 2 ? inputCount * (inputCount - 1) / 2 : 0;
}

// Maps a pair to its place in a flat upper triangle. With 4 inputs, (2, 1) is swapped to (1, 2)
// and gives 4 - 1 + 0 = 3, right after the three pairs of row 0.
int PairTable::index(int i, int j) const
{
    if (i > j)
        std::swap(i, j);
    // After the swap i is the smaller, so one lower and one upper bound cover both.
    if (i < 0 || j >= m_count || i == j)
        throw Core::Checks::badIndex(i < 0 ? i : j);
    // Row i holds the pairs (i, i+1) … (i, n−1), after the rows above it.
    return i * m_count - i * (i + 1) / 2 + (j - i - 1);
}

PairEquality PairTable::at(int i, int j) const
{
    return m_results[static_cast<size_t>(index(i, j))];
}

void PairTable::set(int i, int j, PairEquality result)
{
    m_results[static_cast<size_t>(index(i, j))] = result;
}

bool PairTable::allEqual() const
{
    for (const PairEquality result : m_results) {
        if (result != PairEquality::EQUAL)
            return false;
    }
    return true;
}

std::optional<PairTable> ContentEquality::compare(const std::vector<Input>& inputs,
                                                  const Progress& progress, int chunkSize)
{
    if (chunkSize < 1)
        throw Core::Checks::badIndex(chunkSize);
    const int n = static_cast<int>(inputs.size());
    std::vector<bool> unreadable(inputs.size());
    // The class of each file input: equal contents end in the same class.
    std::vector<int> classOf(inputs.size(), -1);
    // Numbers run on across the length groups, so files of different lengths can't share a class.
    int nextClass = 0;

    std::map<qint64, std::vector<int>> byLength;
    for (int i = 0; i < n; ++i) {
        const Input& input = inputs[static_cast<size_t>(i)];
        if (input.kind == Kind::UNREADABLE || (input.kind == Kind::FILE && !input.source)) {
            unreadable[static_cast<size_t>(i)] = true;
        } else if (input.kind == Kind::FILE) {
            // A failure here costs only this input its result; the others are still compared.
            try {
                byLength[input.source->length()].push_back(i);
            } catch (const Core::CoreFailure&) {
                unreadable[static_cast<size_t>(i)] = true;
            }
        }
    }

    // A file with a length of its own is not read and does not count: lengths 10, 10 and 7 give
    // 20. This is an upper bound, as reading may stop early.
    qint64 total = 0;
    for (const auto& [length, group] : byLength) {
        if (group.size() > 1)
            total += length * static_cast<qint64>(group.size());
    }
    qint64 done = 0;
    if (progress && !progress(done, total))
        return std::nullopt;

    for (const auto& [length, group] : byLength) {
        // Nothing needs reading: a lone file has no equal, and files of length 0 are all equal.
        // Numbers need only differ between classes, so the one a lone file leaves unused does no
        // harm.
        if (group.size() == 1 || length == 0) {
            const int shared = nextClass++;
            for (const int i : group)
                classOf[static_cast<size_t>(i)] = group.size() == 1 ? nextClass++ : shared;
            continue;
        }
        // The whole group starts as one class, which may end up empty if no stream opens.
        std::vector<std::vector<Member>> classes(1);
        for (const int i : group) {
            try {
                classes[0].push_back({i, inputs[static_cast<size_t>(i)].source->openInput(), {}});
            } catch (const Core::CoreFailure&) {
                unreadable[static_cast<size_t>(i)] = true;
            }
        }
        qint64 offset = 0;
        while (offset < length) {
            // The last chunk is shorter: 600 KiB in steps of 256 KiB are read as 256, 256 and 88.
            const qint64 size = std::min<qint64>(chunkSize, length - offset);
            std::vector<std::vector<Member>> next;
            for (auto& members : classes) {
                if (members.size() < 2) {
                    next.push_back(std::move(members));
                    continue;
                }
                // Splitting only within a class keeps files apart once a chunk differed, even if
                // later chunks match again.
                std::vector<std::vector<Member>> split;
                for (Member& member : members) {
                    bool read = false;
                    try {
                        read = readChunk(member, size);
                    } catch (const Core::CoreFailure&) { }
                    // Counted after a failed read too, so progress moves by the planned amount.
                    done += size;
                    if (!read) {
                        // Put into no part, the member is not read again, and its stream closes
                        // when the old classes are replaced.
                        unreadable[static_cast<size_t>(member.input)] = true;
                        continue;
                    }
                    // The first member stands for its part, as all in it hold the same chunk.
                    // Chunks A, B, A give two parts: the first and third member, and the second.
                    auto same = std::find_if(split.begin(), split.end(), [&](const auto& part) {
                        return part.front().chunk == member.chunk;
                    });
                    if (same == split.end())
                        split.emplace_back().push_back(std::move(member));
                    else
                        same->push_back(std::move(member));
                }
                for (auto& part : split)
                    next.push_back(std::move(part));
            }
            classes = std::move(next);
            // A lone member has nothing left to be compared with: stop reading it.
            for (auto& members : classes) {
                if (members.size() == 1)
                    members.front().stream.reset();
            }
            offset += size;
            if (progress && !progress(done, total))
                return std::nullopt;
            // Once no class has two members, the rest of the files can't change the result.
            if (std::all_of(classes.begin(), classes.end(),
                            [](const auto& members) { return members.size() < 2; }))
                break;
        }
        // Members still together matched in every chunk up to the full length, so they are equal.
        for (const auto& members : classes) {
            const int shared = nextClass++;
            for (const Member& member : members)
                classOf[static_cast<size_t>(member.input)] = shared;
        }
    }

    PairTable table(n);
    for (int i = 0; i < n; ++i) {
        for (int j = i + 1; j < n; ++j) {
            // Unreadable outranks any class. Folders kept class -1, so the test for >= 0 makes two
            // folders DIFFERENT instead of EQUAL.
            const size_t a = static_cast<size_t>(i);
            const size_t b = static_cast<size_t>(j);
            if (unreadable[a] || unreadable[b])
                table.set(i, j, PairEquality::UNREADABLE);
            else if (classOf[a] >= 0 && classOf[a] == classOf[b])
                table.set(i, j, PairEquality::EQUAL);
            else
                table.set(i, j, PairEquality::DIFFERENT);
        }
    }
    // Reading that stopped early leaves the count below the total; this call completes it, and its
    // answer is ignored.
    if (progress)
        progress(total, total);
    return table;
}

ContentEquality::Input ContentEquality::inputFor(const Core::FileItem& item)
{
    try {
        const std::shared_ptr<Core::FileEntry> entry = item.entry();
        // Special items are sorted out before a content is made for them, since opening a FIFO,
        // for one, could block.
        if (!entry || !entry->exists() || entry->isSpecial())
            return {Kind::UNREADABLE, nullptr};
        if (entry->isFolder())
            return {Kind::FOLDER, nullptr};
        return {Kind::FILE, std::make_shared<const FileItemContent>(item)};
    } catch (const Core::CoreFailure&) {
        return {Kind::UNREADABLE, nullptr};
    }
}

ContentEqualityTask::ContentEqualityTask(FileItems inputs)
    : m_inputs(std::move(inputs))
{ }

ContentEqualityTask::~ContentEqualityTask() = default;

std::optional<PairTable> ContentEqualityTask::result() const
{
    const std::lock_guard lock(m_mutex);
    return m_result;
}

void ContentEqualityTask::work()
{
    std::vector<ContentEquality::Input> inputs;
    inputs.reserve(static_cast<size_t>(m_inputs.size()));
    for (const Core::FileItem& item : m_inputs) {
        // A stop is noticed between items as well, before any content is read; it leaves no
        // result.
        if (!control().proceed())
            return;
        inputs.push_back(ContentEquality::inputFor(item));
    }
    const auto progress = [this](qint64 done, qint64 total) {
        if (!control().proceed())
            return false;
        // The total is 0 when no two files share a length above 0, which would divide by zero.
        control().report(total > 0 ? static_cast<double>(done) * 100.0 / static_cast<double>(total)
                                   : 0.0,
                         s_comparing);
        return true;
    };
    std::optional<PairTable> table = ContentEquality::compare(inputs, progress);
    if (!table)
        return;
    {
        // Stored before finish, so whoever learns of the end finds the table in place.
        const std::lock_guard lock(m_mutex);
        m_result = std::move(table);
    }
    control().report(100.0, s_done);
    control().finish(true);
}

} // namespace Kelvane::Compare
