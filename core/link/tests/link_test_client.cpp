// Speaks to a link server as a separate process (so that it can run as another user):
// link_test_client <port> <line>... sends the lines and writes what it received to
// standard output as it came. Exit status 2 when it could not connect.

#include "rawclient.h"

#include <cstdio>
#include <string>

int main(int argc, char** argv)
{
    if (argc < 2)
        return 2;
    std::vector<std::u16string> lines;
    for (int i = 2; i < argc; ++i) {
        std::u16string line;
        for (const char* c = argv[i]; *c; ++c)
            line += static_cast<char16_t>(static_cast<unsigned char>(*c));
        lines.push_back(line);
    }
    bool connected = false;
    const std::string received
        = Kelvane::Link::Testing::rawConversation(std::stoi(argv[1]), lines, {}, &connected);
    std::fwrite(received.data(), 1, received.size(), stdout);
    return connected ? 0 : 2;
}
