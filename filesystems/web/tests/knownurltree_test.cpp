#include <filesystems/web/knownurltree.h>
#include <filesystems/web/weburlstore.h>

#include <core/services/failures/failures.h>
#include <core/services/text/structuredreader.h>
#include <core/services/text/structuredwriter.h>
#include <core/services/vfs/foldercontents.h>

#include <gtest/gtest.h>

#include <QBuffer>

namespace Kelvane::Web {
namespace {

QByteArray written(WebUrlStore& store)
{
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    {
        Core::StructuredWriter writer(buffer, QStringLiteral("test"));
        store.write(writer);
        writer.close();
    }
    return buffer.data();
}

void readInto(WebUrlStore& store, const QByteArray& bytes)
{
    Core::StructuredReader reader
        = Core::StructuredReader::fromBytes(bytes, QStringLiteral("test"));
    store.read(reader);
}

TEST(WebUrlStore, SegmentsDropEmptyPiecesAtTheEnd)
{
    EXPECT_EQ(WebUrlStore::segments(QStringLiteral("https://host/a/b.txt")),
              QStringList({QStringLiteral("https:"), QStringLiteral("host"), QStringLiteral("a"),
                           QStringLiteral("b.txt")}));
    EXPECT_EQ(
        WebUrlStore::segments(QStringLiteral("https://host/dir//")),
        QStringList({QStringLiteral("https:"), QStringLiteral("host"), QStringLiteral("dir")}));
    EXPECT_TRUE(WebUrlStore::segments(QStringLiteral("///")).isEmpty());
}

TEST(WebUrlStore, RoundTripsFilesBeforeFoldersEachSorted)
{
    WebUrlStore store;
    for (const char* address :
         {"https://b.example/z.txt", "https://a.example/x/y.txt", "https://b.example/a.txt",
          "https://b.example/a.txt", "https://b.example/a.txt/inner", "http://a.example/top"})
        store.addUrl(QString::fromUtf8(address));
    const QByteArray text = written(store);
    EXPECT_LT(text.indexOf("a.txt"), text.indexOf("z.txt"));

    WebUrlStore copy;
    readInto(copy, text);
    EXPECT_EQ(written(copy), text);
    const auto host = copy.list(QStringLiteral("https://b.example"));
    EXPECT_EQ(host->fileNames(), QStringList({QStringLiteral("a.txt"), QStringLiteral("z.txt")}));
    EXPECT_EQ(host->folderNames(), QStringList(QStringLiteral("a.txt")));
    const auto top = copy.list(QStringLiteral("https:"));
    EXPECT_EQ(top->folderNames(),
              QStringList({QStringLiteral("a.example"), QStringLiteral("b.example")}));
    EXPECT_TRUE(top->fileNames().isEmpty());

    const std::unique_ptr<Core::SettingsInterface> copied = store.copy();
    ASSERT_TRUE(copied);
    EXPECT_EQ(written(dynamic_cast<WebUrlStore&>(*copied)), text);
}

TEST(WebUrlStore, NeverKeepsUserInfo)
{
    WebUrlStore store;
    store.addUrl(QStringLiteral("https://user:secret@host.example/a.txt"));
    EXPECT_FALSE(written(store).contains("secret"));
    EXPECT_EQ(store.list(QStringLiteral("https://host.example"))->fileNames(),
              QStringList(QStringLiteral("a.txt")));
}

TEST(WebUrlStore, BadAddressesAndUnknownFolders)
{
    WebUrlStore store;
    store.addUrl(QStringLiteral("https://host/a.txt"));
    const QByteArray before = written(store);
    EXPECT_THROW(store.addUrl(QStringLiteral("///")), Core::IllegalArgument);
    EXPECT_THROW(store.list(QStringLiteral("https://other")), Core::CoreFailure);
    EXPECT_EQ(written(store), before);
}

TEST(WebUrlStore, AnUnknownElementFailsQuotingIt)
{
    WebUrlStore store;
    store.addUrl(QStringLiteral("https://host/a.txt"));
    QByteArray text = written(store);
    text.replace("<url ", "<other ");
    try {
        readInto(store, text);
        FAIL() << "no failure";
    } catch (const Core::IllegalArgument& failure) {
        EXPECT_TRUE(QString::fromUtf8(failure.what()).contains(QLatin1String("other")));
    }
}

} // namespace
} // namespace Kelvane::Web
