/*
 * Checks how local file names that are not UTF-8 pass through items whose paths are text. A byte
 * that does not decode shows as a percent sign and two hex digits, and that text must lead back to
 * the same byte on disk. The first test makes such a file with system calls, then lists, reads,
 * renames and deletes it through items. The second checks that percent signs in ordinary names are
 * not mistaken for that form.
 */
#include "localtesting.h"

#include <core/services/failures/failures.h>
#include <core/services/vfs/fileentry.h>
#include <core/services/vfs/fileitem.h>
#include <core/services/vfs/foldercontents.h>
#include <core/services/vfs/operationsignature.h>
#include <core/services/vfs/streamentry.h>

#include <tests/support/qtprinters.h>

#include <fcntl.h>
#include <unistd.h>

namespace Kelvane::Tree {
namespace {

using namespace Qt::StringLiterals;
using Core::FileItem;

class LocalNamesTest : public Testing::LocalTest
{
};

TEST_F(LocalNamesTest, ANameInAnotherEncodingIsListedAndFoundWithItsOwnBytes)
{
    QDir().mkpath(path(u"dir"_s));
    // "café.txt" in Latin-1: the byte 0xE9 is no UTF-8.
    const QByteArray name("caf\xe9.txt");
    // The raw name is appended after encoding, since encodeName() would turn the é of a QString
    // into two UTF-8 bytes.
    const QByteArray file = QFile::encodeName(path(u"dir/"_s)) + name;
    // O_EXCL fails if the file is already there, so the bytes read later are surely this test's
    // own.
    const int fd = ::open(file.constData(), O_WRONLY | O_CREAT | O_EXCL, 0600);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::write(fd, "latin", 5), 5);
    ::close(fd);

    const FileItem folder(LocalFileSystemType::localItemPath(path(u"dir"_s)));
    const QList<FileItem> files = folder.listing()->fileItems();
    ASSERT_EQ(files.size(), 1);
    const FileItem listed = files[0];
    EXPECT_EQ(listed.path().name(), u"caf%E9.txt"_s);
    EXPECT_TRUE(listed.entry()->exists());
    EXPECT_EQ(listed.entry()->size(), 5);
    EXPECT_EQ(listed.content()->openInput()->readAll(), "latin");

    // The text form, as file lists store it, reads back to the same item.
    const FileItem again(listed.path().text());
    EXPECT_TRUE(again.entry()->exists());

    // Renamed, then deleted: the operations reach the same bytes.
    listed.runOperation(u"RENAME"_s,
                        QVariantList {Core::OperationSignature::NAME_KEY, u"caf%E9-2.txt"_s});
    const QByteArray renamedBytes
        = QFile::encodeName(path(u"dir/"_s)) + QByteArray("caf\xe9-2.txt");
    EXPECT_EQ(::access(renamedBytes.constData(), F_OK), 0);
    const FileItem renamed(LocalFileSystemType::localItemPath(path(u"dir/caf%E9-2.txt"_s)));
    // Writing would go through Qt's UTF-8 names and make another file: it is refused.
    EXPECT_THROW(renamed.runOperation(u"OPEN_OUTPUT"_s, QVariantHash()), Core::CoreFailure);
    renamed.runOperation(u"DELETE"_s, QVariantHash());
    EXPECT_TRUE(folder.listing()->fileNames().isEmpty());
}

TEST_F(LocalNamesTest, APercentInAUtf8NameStaysAsItIs)
{
    write(u"dir/50% off.txt"_s, "x");
    write(u"dir/%E9.txt"_s, "y");
    const FileItem folder(LocalFileSystemType::localItemPath(path(u"dir"_s)));
    // "%E9" would read back as the byte 0xE9, so its percent sign is written as "%25". In "50%
    // off" no hex digits follow, and it stays.
    EXPECT_EQ(folder.listing()->fileNames(), (QStringList {u"%25E9.txt"_s, u"50% off.txt"_s}));
    for (const FileItem& child : folder.listing()->fileItems()) {
        SCOPED_TRACE(child.path().text().toStdString());
        EXPECT_TRUE(child.entry()->exists());
        // Each file holds one byte, so a length of 1 shows that the listed name led back to a real
        // file.
        EXPECT_EQ(child.content()->length(), 1);
    }
}

} // namespace
} // namespace Kelvane::Tree
