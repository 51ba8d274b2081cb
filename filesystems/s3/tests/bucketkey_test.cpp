/*
 * Checks that a path splits at its first slash, with later slashes left in the key: "bucket//a"
 * gives the key "/a". A path without a slash is all bucket.
 */
#include <filesystems/s3/bucketkey.h>

#include <gtest/gtest.h>

namespace Kelvane::S3 {
namespace {

TEST(BucketKey, SplitsAtTheFirstSlash)
{
    const struct
    {
        const char* path;
        const char* bucket;
        const char* key;
    } cases[] = {
        {"", "", ""},
        {"bucket", "bucket", ""},
        {"bucket/", "bucket", ""},
        {"bucket/a.txt", "bucket", "a.txt"},
        {"bucket/dir/sub/a.txt", "bucket", "dir/sub/a.txt"},
        {"bucket//a", "bucket", "/a"},
    };
    for (const auto& item : cases) {
        // Adds the path to a failure's message, as the cases share the same expectations.
        SCOPED_TRACE(item.path);
        const BucketKey split(QString::fromUtf8(item.path));
        EXPECT_EQ(split.bucket(), QString::fromUtf8(item.bucket));
        EXPECT_EQ(split.key(), QString::fromUtf8(item.key));
    }
}

} // namespace
} // namespace Kelvane::S3
