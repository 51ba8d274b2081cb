/*
 * Gives a differ that works on plain files a local copy of each input. The loader first drops the
 * copies of the last load, then copies the loaded contents, then runs the subclass's loader. The
 * copies sit in the shared load state under its mutex, since a worker fills them while other
 * threads may ask for them.
 */
#include "splitcomparisonpanel.h"

#include "comparisonsteps.h"

#include <core/services/failures/failures.h>
#include <core/services/streams/streamutil.h>
#include <core/services/tasks/loadingtask.h>
#include <core/services/tasks/sequencetask.h>
#include <core/services/vfs/fileitem.h>
#include <core/services/vfs/itempath.h>
#include <core/services/vfs/resolvedfileitem.h>
#include <core/services/vfs/shownpaths.h>
#include <core/services/vfs/streamentry.h>
#include <core/services/vfs/tempfile.h>

#include <QIODevice>

namespace Kelvane::Compare {

namespace {

using namespace Qt::StringLiterals;

const QString s_notLoaded = u": the input has not been loaded"_s;

} // namespace

SplitComparisonPanel::SplitComparisonPanel(ComparisonHost& host, const FileItems& inputs,
                                           const DifferChoice& choice)
    : ContentComparisonPanel(false, host, inputs, choice)
{ }

SplitComparisonPanel::~SplitComparisonPanel() = default;

std::optional<Core::FileItem> SplitComparisonPanel::localCopy(int index) const
{
    std::lock_guard lock(loadState()->mutex);
    return loadState()->copies.value(index);
}

// Empty in three cases: no copy yet, a copy without content, or content without a local file.
QString SplitComparisonPanel::localPath(int index) const
{
    const auto copy = localCopy(index);
    if (!copy)
        return QString();
    const auto content = copy->content();
    const auto file = content ? content->localFile() : nullptr;
    return file ? file->path() : QString();
}

void SplitComparisonPanel::makeLocalCopy(int index)
{
    if (!loadedContents())
        throw Core::CoreFailure(Core::ShownPaths::path(inputs().at(index).path()) + s_notLoaded);
    copyInto(*loadState(), *loadedContents(), index);
}

// Static, so that the loader's task can run it with the shared state alone and needs no pointer to
// the panel.
void SplitComparisonPanel::copyInto(PanelLoadState& state, const LoadedContents& contents,
                                    int index)
{
    const std::shared_ptr<Core::StreamEntry> content = contents.content(index);
    // A file of its own per input, so that inputs of the same name never share one.
    const Core::ResolvedFileItem copy(u"local|"_s + contents.item(index).path().name());
    Core::StreamUtil::copyContent(*content, copy);
    // Locked only after the copying, so readers do not wait for it; a copy that throws never
    // reaches the list.
    std::lock_guard lock(state.mutex);
    state.copies[index] = copy;
}

std::shared_ptr<Core::TaskBase> SplitComparisonPanel::createLoader()
{
    const auto state = loadState();
    {
        std::lock_guard lock(state->mutex);
        for (auto& copy : state->copies)
            copy.reset();
    }
    const bool embedded = choice().isEmbedded();
    // The contents are taken when the loader is made, not when it runs, so a panel that is not
    // embedded needs its inputs loaded by then.
    auto copies = std::make_shared<Core::LoadingTask>([state, embedded, loaded = loadedContents()] {
        if (embedded)
            return;
        for (int i = 0; i < loaded->size(); ++i)
            copyInto(*state, *loaded, i);
    });
    auto sequence = std::make_shared<Core::SequenceTask>();
    // createContentLoader() is called here, before the new copies exist, so the task it returns
    // must look up their paths only when it runs.
    sequence->setSteps({copies, createContentLoader()});
    return sequence;
}

void SplitComparisonPanel::writeContent(QIODevice& stream, int index)
{
    const auto copy = localCopy(index);
    if (!copy)
        throw Core::CoreFailure(Core::ShownPaths::path(inputs().at(index).path()) + s_notLoaded);
    const auto content = copy->content();
    const auto input = content->openInput();
    // The caller closes (and so commits) the stream.
    char buffer[Core::StreamUtil::CHUNK_SIZE];
    for (;;) {
        const qint64 count = input->read(buffer, sizeof buffer);
        // A negative count is a read error and zero is the end; only the first may throw.
        if (count < 0)
            throw Core::CoreFailure(input->errorString());
        if (count == 0)
            break;
        if (stream.write(buffer, count) != count)
            throw Core::CoreFailure(stream.errorString());
    }
}

} // namespace Kelvane::Compare
