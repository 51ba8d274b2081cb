// treepairs LEFT RIGHT
//
// Reads two trees, pairs them and prints the pair tree. Input: one node per line in
// pre-order, the root implied: depth (1 for the root's children), D (folder) or F (file), the
// name (no blanks), a content token, separated by single blanks. Pairing: folders, then files,
// each by the list differ over equal names; files are equal when their tokens are, folders
// always; then the states are finished. Output, one line per pair node in pre-order, root
// first: depth (root 0), state, left name, right name ("-" for an absent side, "/" for the
// roots). Standard error: "read: N ms" and "pair: N ms". Exit status 0, 1 for bad input.

#include "treepairsinput.h"

#include <core/tree/pairs/pairnode.h>

#include <chrono>
#include <cstdio>
#include <string>

namespace {

using Clock = std::chrono::steady_clock;

long long millisecondsSince(Clock::time_point start)
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count();
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::fputs("usage: treepairs LEFT RIGHT\n", stderr);
        return 1;
    }
    try {
        const Clock::time_point readStart = Clock::now();
        const auto left = TreePairs::InputTree::read(QString::fromLocal8Bit(argv[1]));
        const auto right = TreePairs::InputTree::read(QString::fromLocal8Bit(argv[2]));
        std::fprintf(stderr, "read: %lld ms\n", millisecondsSince(readStart));

        const Clock::time_point pairStart = Clock::now();
        const TreePairs::PairedTrees pairs(*left, *right);
        std::fprintf(stderr, "pair: %lld ms\n", millisecondsSince(pairStart));

        // Depths from a stack of open nodes rather than by climbing from every node.
        std::string out;
        std::vector<Kelvane::Tree::PairNode*> open;
        for (Kelvane::Tree::PairNode* node : Kelvane::Tree::PairNode::allNodes(pairs.root())) {
            while (!open.empty() && open.back() != node->parent())
                open.pop_back();
            out += std::to_string(open.size());
            out += ' ';
            out += Kelvane::Core::enumName(node->state());
            out += ' ';
            out += TreePairs::sideName(node->left()).toStdString();
            out += ' ';
            out += TreePairs::sideName(node->right()).toStdString();
            out += '\n';
            open.push_back(node);
            if (out.size() > (1 << 16)) {
                std::fwrite(out.data(), 1, out.size(), stdout);
                out.clear();
            }
        }
        std::fwrite(out.data(), 1, out.size(), stdout);
        return std::fflush(stdout) == 0 ? 0 : 1;
    } catch (const std::exception& failure) {
        std::fprintf(stderr, "treepairs: %s\n", failure.what());
        return 1;
    }
}
