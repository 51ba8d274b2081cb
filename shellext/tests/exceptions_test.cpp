#include <shellext/exceptions.h>

#include <gtest/gtest.h>

#include <string>

namespace Kelvane::ShellEx {
namespace {

TEST(ExceptionTest, FormatsAndCutsLongMessagesAtWholeCharacters)
{
    EXPECT_EQ(Exception::format("Bad serverFound: %d", 7), "Bad serverFound: 7");
    const std::string text(1999, 'a');
    // A two-byte character that would end at byte 2001 goes whole.
    const std::string cut = Exception::format("%s\xC3\xA9", text.c_str());
    EXPECT_EQ(cut, text);
    EXPECT_EQ(Exception::format("%s", std::string(3000, 'b').c_str()).size(),
              Exception::MAX_MESSAGE);
}

} // namespace
} // namespace Kelvane::ShellEx
