// textblocks [--ignore-whitespace] [--byte-limit=BYTES] LEFT RIGHT
//
// Reads two files as the text comparison reads its inputs (one capped pass each, decoded and
// split by TextInput) and prints their line blocks, computed once as the comparison model gets
// them, one per line: kind, side (LEFT, RIGHT or -), left start, left end, right start, right
// end (0-based, ends exclusive). The time of each phase goes to standard error. Exit status 0
// on success, 2 when the comparison stops at its bound, 1 on any other failure (also a file
// larger than the byte limit, 64 MiB unless given).
//
// The tool loads Qt Core alone: its start-up counts in every figure it is compared by, so it
// links only the functions of the text engine it reaches (see bench/CMakeLists.txt) instead of
// loading the comparison libraries with Qt Gui, the settings and the file systems.

#include <differs/text/exactlinematcher.h>
#include <differs/text/lineblockbuilder.h>
#include <differs/text/textinput.h>
#include <differs/text/trimmedlinematcher.h>

#include <core/compare/comparisontoolarge.h>
#include <core/compare/contentsource.h>
#include <core/services/failures/checks.h>
#include <core/services/failures/enums.h>
#include <core/services/failures/failures.h>
#include <core/services/vfs/localfiles.h>

#include <QFile>
#include <QString>

#include <chrono>
#include <cstdio>
#include <cstdlib>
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
    std::fputs("usage: textblocks [--ignore-whitespace] [--byte-limit=BYTES] LEFT RIGHT\n", stderr);
    return 1;
}

// A local file as a comparison input, for reading only. Opened as the program opens local
// inputs: a FIFO or a device named on the command line fails at once instead of waiting.
class FileContent : public Kelvane::Compare::ContentSource
{
public:
    explicit FileContent(const char* path)
        : m_path(QString::fromLocal8Bit(path))
    { }
    QString displayName() const override { return m_path; }
    qint64 length() const override { return QFile(m_path).size(); }
    std::unique_ptr<QIODevice> openInput() const override
    {
        return Kelvane::Core::LocalFiles::openRegularFile(m_path);
    }
    void replaceContent(const std::function<void(QIODevice&)>&) override
    {
        throw Kelvane::Core::Checks::unsupported();
    }

private:
    QString m_path;
};

} // namespace

int main(int argc, char** argv)
{
    bool ignoreWhitespace = false;
    qint64 byteLimit = qint64(64) << 20;
    const char* paths[2] = {nullptr, nullptr};
    int pathCount = 0;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--ignore-whitespace") == 0) {
            ignoreWhitespace = true;
        } else if (std::strncmp(argv[i], "--byte-limit=", 13) == 0) {
            char* end = nullptr;
            byteLimit = std::strtoll(argv[i] + 13, &end, 10);
            if (*end != '\0' || byteLimit < 0)
                return usage();
        } else if (pathCount < 2 && argv[i][0] != '-') {
            paths[pathCount++] = argv[i];
        } else {
            return usage();
        }
    }
    if (pathCount != 2)
        return usage();

    try {
        Clock::time_point start = Clock::now();
        const TextInput left(std::make_shared<FileContent>(paths[0]), byteLimit);
        const TextInput right(std::make_shared<FileContent>(paths[1]), byteLimit);
        const double readTime = secondsSince(start);

        start = Clock::now();
        const Kelvane::Text::ExactLineMatcher exact;
        const Kelvane::Text::TrimmedLineMatcher trimmed;
        const auto& matcher = ignoreWhitespace
            ? static_cast<const Kelvane::Compare::ItemMatcher<Kelvane::Text::TextLine>&>(trimmed)
            : exact;
        const std::vector<Kelvane::Text::TextBlock> blocks
            = Kelvane::Text::LineBlockBuilder::compute(left.lines(), right.lines(), matcher);
        const double compareTime = secondsSince(start);

        std::string out;
        out.reserve(blocks.size() * 32);
        for (const Kelvane::Text::TextBlock& block : blocks) {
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
        std::fprintf(stderr, "read %.4f s\ncompare %.4f s\n(%lld and %lld lines, %zu blocks)\n",
                     readTime, compareTime, static_cast<long long>(left.lines().size()),
                     static_cast<long long>(right.lines().size()), blocks.size());
        return 0;
    } catch (const Kelvane::Compare::ComparisonTooLarge& failure) {
        std::fprintf(stderr, "%s\n", failure.what());
        return 2;
    } catch (const std::exception& failure) {
        std::fprintf(stderr, "%s\n", failure.what());
        return 1;
    }
}
