// modelstats FILE...
//
// Reads and binds each block-diagram model file as the viewers do (as an item of the local
// file system) and prints one line per file: the file, then systems=N (bound systems with the
// root) blocks=N lines=N branches=N (at any depth) annotations=N problems=N. The time of
// reading and of binding goes to standard error. Exit status 0 when every file was read, 1
// when one could not be (with a message on standard error).

#include <differs/blockdiagram/model/blockelement.h>
#include <differs/blockdiagram/model/connectionelement.h>
#include <differs/blockdiagram/model/modeldocument.h>
#include <differs/blockdiagram/model/modelelement.h>
#include <differs/blockdiagram/model/systemelement.h>

#include <core/services/failures/failures.h>
#include <core/services/vfs/fileitem.h>
#include <core/services/vfs/filesystemdescriptor.h>
#include <core/services/vfs/resultholder.h>
#include <core/tree/local/localfilesystemtype.h>

#include <QCoreApplication>
#include <QFileInfo>
#include <QString>

#include <chrono>
#include <cstdio>
#include <memory>

namespace {

using Clock = std::chrono::steady_clock;
using namespace Kelvane::BlockDiagram;

double millisecondsSince(Clock::time_point start)
{
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// The local disk as the only file system; the program needs nothing else of the platform.
void registerLocalFileSystem()
{
    using Kelvane::Core::FileSystemDescriptor;
    const auto local = std::make_shared<Kelvane::Tree::LocalFileSystemType>();
    FileSystemDescriptor::replaceAll({std::make_shared<const FileSystemDescriptor>(
        local->name(), local->id(), QString(), local)});
}

struct Counts
{
    int systems = 0;
    int blocks = 0;
    int lines = 0;
    int branches = 0;
    int annotations = 0;
};

void countBranches(const ConnectionElement& connection, Counts& counts)
{
    for (const auto& branch : connection.branches()) {
        ++counts.branches;
        countBranches(*branch, counts);
    }
}

void countSystem(const SystemElement& system, Counts& counts)
{
    if (system.isUnbound())
        return;
    ++counts.systems;
    counts.annotations += int(system.annotations().size());
    for (const auto& line : system.lines()) {
        ++counts.lines;
        countBranches(*line, counts);
    }
    for (const auto& block : system.blocks()) {
        ++counts.blocks;
        countSystem(block->nestedSystem(), counts);
    }
}

bool report(const char* argument)
{
    const QString path = QFileInfo(QString::fromLocal8Bit(argument)).absoluteFilePath();
    try {
        const auto input = std::make_shared<Kelvane::Core::ResultHolder>(
            Kelvane::Core::FileItem(Kelvane::Tree::LocalFileSystemType::localItemPath(path)));
        const Clock::time_point readStart = Clock::now();
        ModelRead read = ModelDocument::read(*input);
        const double readTime = millisecondsSince(readStart);
        const Clock::time_point bindStart = Clock::now();
        const ModelDocument document(input, std::move(read));
        const double bindTime = millisecondsSince(bindStart);

        Counts counts;
        countSystem(document.model().rootSystem(), counts);
        std::printf("%s systems=%d blocks=%d lines=%d branches=%d annotations=%d problems=%d\n",
                    argument, counts.systems, counts.blocks, counts.lines, counts.branches,
                    counts.annotations, int(document.problems().size()));
        std::fflush(stdout);
        std::fprintf(stderr, "%s: read %.1f ms bind %.1f ms\n", argument, readTime, bindTime);
        return true;
    } catch (const std::exception& failure) {
        std::fprintf(stderr, "modelstats: %s: %s\n", argument,
                     Kelvane::Core::failureMessage(failure).toLocal8Bit().constData());
        return false;
    }
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 2) {
        std::fputs("usage: modelstats FILE...\n", stderr);
        return 1;
    }
    // Fonts of the model's defaults are made without a display.
    QCoreApplication application(argc, argv);
    registerLocalFileSystem();
    bool allRead = true;
    for (int i = 1; i < argc; ++i)
        allRead = report(argv[i]) && allRead;
    return allRead ? 0 : 1;
}
