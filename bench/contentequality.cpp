// contentequality FILE...
//
// Compares the contents of the files byte for byte exactly as the built-in comparison does
// (as items of the local file system, through the resolver, read in lockstep groups) and prints
// one line per pair in the comparison's order: "i j equal|different|unreadable", 1-based. A
// missing file, a FIFO or another special file is unreadable (and never opened); a pair with a
// folder is different. The time goes to standard error. Exit status 0 on success, 1 on a
// failure of the comparison itself.

#include <core/compare/contentequality.h>
#include <core/services/vfs/fileitem.h>
#include <core/services/vfs/filesystemdescriptor.h>
#include <core/tree/local/localfilesystemtype.h>

#include <QFileInfo>
#include <QString>

#include <chrono>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

namespace {

using Kelvane::Compare::ContentEquality;
using Kelvane::Compare::PairEquality;

// The local disk as the only file system; the program needs nothing else of the platform.
void registerLocalFileSystem()
{
    using Kelvane::Core::FileSystemDescriptor;
    const auto local = std::make_shared<Kelvane::Tree::LocalFileSystemType>();
    FileSystemDescriptor::replaceAll({std::make_shared<const FileSystemDescriptor>(
        local->name(), local->id(), QString(), local)});
}

const char* word(PairEquality result)
{
    switch (result) {
    case PairEquality::EQUAL:
        return "equal";
    case PairEquality::DIFFERENT:
        return "different";
    case PairEquality::UNREADABLE:
        return "unreadable";
    }
    return "?";
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 2) {
        std::fputs("usage: contentequality FILE...\n", stderr);
        return 1;
    }
    try {
        registerLocalFileSystem();
        const auto start = std::chrono::steady_clock::now();
        std::vector<ContentEquality::Input> inputs;
        for (int i = 1; i < argc; ++i) {
            const QString absolute = QFileInfo(QString::fromLocal8Bit(argv[i])).absoluteFilePath();
            inputs.push_back(ContentEquality::inputFor(Kelvane::Core::FileItem(
                Kelvane::Tree::LocalFileSystemType::localItemPath(absolute))));
        }
        const auto table = ContentEquality::compare(inputs);
        const double seconds
            = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        std::string out;
        const int n = static_cast<int>(inputs.size());
        for (int i = 0; i < n; ++i) {
            for (int j = i + 1; j < n; ++j) {
                out += std::to_string(i + 1) + ' ' + std::to_string(j + 1) + ' '
                    + word(table->at(i, j)) + '\n';
            }
        }
        std::fwrite(out.data(), 1, out.size(), stdout);
        std::fprintf(stderr, "compared %d inputs in %.4f s\n", n, seconds);
        return 0;
    } catch (const std::exception& failure) {
        std::fprintf(stderr, "%s\n", failure.what());
        return 1;
    }
}
