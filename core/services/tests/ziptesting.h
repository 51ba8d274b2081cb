#pragma once

// Writes the zip archives that the tests of the archive handler read.

#include <gtest/gtest.h>

#include <QByteArray>
#include <QFile>
#include <QString>

#include <zip.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <vector>

namespace Kelvane::Core::Testing {

struct Member
{
    const char* name;
    QByteArray bytes;
    time_t time = 1'600'000'000;
};

// How the members' bytes are kept. Deflating sets up a compressor of a quarter megabyte per
// member, which costs an archive of many members minutes under the sanitizers.
enum class ZipMethod { Deflate, Store };

// Writes an archive with libzip; a name ending with "/" is a folder entry of its own.
inline void writeZip(const QString& path, const std::vector<Member>& members,
                     ZipMethod method = ZipMethod::Deflate)
{
    int code = 0;
    zip_t* archive
        = zip_open(QFile::encodeName(path).constData(), ZIP_CREATE | ZIP_TRUNCATE, &code);
    ASSERT_NE(archive, nullptr);
    for (const Member& member : members) {
        zip_int64_t index = -1;
        if (std::strlen(member.name) > 0 && member.name[std::strlen(member.name) - 1] == '/') {
            index = zip_dir_add(archive, member.name, ZIP_FL_ENC_UTF_8);
        } else {
            void* copy = std::malloc(std::max<size_t>(1, size_t(member.bytes.size())));
            std::memcpy(copy, member.bytes.constData(), size_t(member.bytes.size()));
            zip_source_t* source
                = zip_source_buffer(archive, copy, zip_uint64_t(member.bytes.size()), 1);
            index = zip_file_add(archive, member.name, source, ZIP_FL_ENC_UTF_8);
            if (index >= 0 && method == ZipMethod::Store) {
                ASSERT_EQ(zip_set_file_compression(archive, zip_uint64_t(index), ZIP_CM_STORE, 0),
                          0);
            }
        }
        ASSERT_GE(index, 0) << zip_strerror(archive);
        zip_file_set_mtime(archive, zip_uint64_t(index), member.time, 0);
    }
    ASSERT_EQ(zip_close(archive), 0);
}

} // namespace Kelvane::Core::Testing
