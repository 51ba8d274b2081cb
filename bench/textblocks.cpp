// textblocks [--ignore-whitespace] LEFT RIGHT
//
// Reads two files exactly as the text comparison does (as items of the local file system,
// through the resolver) and prints its line blocks, one per line: kind, side (LEFT, RIGHT or -),
// left start, left end, right start, right end (0-based, ends exclusive). The time of each phase
// goes to standard error. Exit status 0 on success, 2 when the comparison stops at its bound, 1 on
// any other failure.

#include <differs/text/exactlinematcher.h>
#include <differs/text/lineblockbuilder.h>
#include <differs/text/textcomparemodel.h>
#include <differs/text/textinput.h>
#include <differs/text/trimmedlinematcher.h>

#include <core/compare/comparisontoolarge.h>
#include <core/services/vfs/fileitem.h>
#include <core/services/vfs/filesystemdescriptor.h>
#include <core/tree/local/localfilesystemtype.h>

#include <QFileInfo>
#include <QString>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>

namespace {

using Clock = std::chrono::steady_clock;
using Kelvane::Text::TextInput;

double secondsSince(Clock::time_point start)
{
    return std::chrono::duration<double>(Clock::now() - start).count();
}

int usage()
{
    std::fputs("usage: textblocks [--ignore-whitespace] LEFT RIGHT\n", stderr);
    return 1;
}

// The local disk as the only file system; the program needs nothing else of the platform.
void registerLocalFileSystem()
{
    using Kelvane::Core::FileSystemDescriptor;
    const auto local = std::make_shared<Kelvane::Tree::LocalFileSystemType>();
    FileSystemDescriptor::replaceAll({std::make_shared<const FileSystemDescriptor>(
        local->name(), local->id(), QString(), local)});
}

std::shared_ptr<TextInput> readInput(const char* path)
{
    const QString absolute = QFileInfo(QString::fromLocal8Bit(path)).absoluteFilePath();
    return std::make_shared<TextInput>(
        Kelvane::Core::FileItem(Kelvane::Tree::LocalFileSystemType::localItemPath(absolute)));
}

} // namespace

int main(int argc, char** argv)
{
    bool ignoreWhitespace = false;
    const char* paths[2] = {nullptr, nullptr};
    int pathCount = 0;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--ignore-whitespace") == 0)
            ignoreWhitespace = true;
        else if (pathCount < 2 && argv[i][0] != '-')
            paths[pathCount++] = argv[i];
        else
            return usage();
    }
    if (pathCount != 2)
        return usage();

    try {
        registerLocalFileSystem();
        Clock::time_point start = Clock::now();
        const std::shared_ptr<TextInput> left = readInput(paths[0]);
        const std::shared_ptr<TextInput> right = readInput(paths[1]);
        const double readTime = secondsSince(start);

        start = Clock::now();
        const Kelvane::Text::ExactLineMatcher exact;
        const Kelvane::Text::TrimmedLineMatcher trimmed;
        const auto& matcher = ignoreWhitespace
            ? static_cast<const Kelvane::Compare::ItemMatcher<Kelvane::Text::TextLine>&>(trimmed)
            : exact;
        const std::vector<Kelvane::Text::TextBlock> blocks
            = Kelvane::Text::LineBlockBuilder::compute(left->lines(), right->lines(), matcher);
        const double compareTime = secondsSince(start);

        start = Clock::now();
        const Kelvane::Text::TextCompareModel model(ignoreWhitespace, left, right);
        const double modelTime = secondsSince(start);

        std::string out;
        out.reserve(model.blocks().size() * 32);
        for (const Kelvane::Text::TextBlock& block : model.blocks()) {
            out += Kelvane::Core::enumName(block.kind());
            out += ' ';
            out += block.side() ? std::string(Kelvane::Core::enumName(*block.side())) : "-";
            for (const int value :
                 {block.leftStart(), block.leftEnd(), block.rightStart(), block.rightEnd()}) {
                out += ' ';
                out += std::to_string(value);
            }
            out += '\n';
        }
        std::fwrite(out.data(), 1, out.size(), stdout);
        std::fprintf(stderr,
                     "read %.4f s\ncompare %.4f s\nmodel %.4f s\n"
                     "(%lld and %lld lines, %zu blocks)\n",
                     readTime, compareTime, modelTime, static_cast<long long>(left->lines().size()),
                     static_cast<long long>(right->lines().size()), blocks.size());
        return 0;
    } catch (const Kelvane::Compare::ComparisonTooLarge& failure) {
        std::fprintf(stderr, "%s\n", failure.what());
        return 2;
    } catch (const std::exception& failure) {
        std::fprintf(stderr, "%s\n", failure.what());
        return 1;
    }
}
