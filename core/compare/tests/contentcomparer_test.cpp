#include <core/compare/contentcomparer.h>
#include <core/compare/memorycontent.h>

#include <core/services/failures/failures.h>
#include <core/services/vfs/itempath.h>
#include <core/services/vfs/streamentry.h>

#include <tests/support/qtprinters.h>

#include <gtest/gtest.h>

#include <QBuffer>

namespace Kelvane::Compare {
namespace {

// Hands out its bytes one at a time, as a pipe may, and counts open streams.
class TrickleDevice : public QIODevice
{
public:
    TrickleDevice(const QByteArray& bytes, int& open)
        : m_bytes(bytes)
        , m_open(open)
    {
        ++m_open;
    }
    ~TrickleDevice() override { --m_open; }
    bool isSequential() const override { return true; }
    bool atEnd() const override { return m_position >= m_bytes.size(); }

protected:
    qint64 readData(char* data, qint64 size) override
    {
        if (m_failAt >= 0 && m_position >= m_failAt)
            return -1;
        if (size <= 0 || atEnd())
            return 0;
        data[0] = m_bytes[m_position++];
        return 1;
    }
    qint64 writeData(const char*, qint64) override { return -1; }

public:
    qint64 m_failAt = -1;

private:
    QByteArray m_bytes;
    qint64 m_position = 0;
    int& m_open;
};

class FakeContent : public ContentSource
{
public:
    explicit FakeContent(const QByteArray& bytes, qint64 failAt = -1, bool openFails = false)
        : m_bytes(bytes)
        , m_failAt(failAt)
        , m_openFails(openFails)
    { }
    QString displayName() const override { return QStringLiteral("fake"); }
    qint64 length() const override { return m_bytes.size(); }
    std::unique_ptr<QIODevice> openInput() const override
    {
        ++opened;
        if (m_openFails)
            throw Core::CoreFailure(QStringLiteral("Could not open 'fake'"));
        auto device = std::make_unique<TrickleDevice>(m_bytes, open);
        device->m_failAt = m_failAt;
        device->open(QIODevice::ReadOnly);
        return device;
    }
    void replaceContent(const std::function<void(QIODevice&)>&) override { }

    mutable int opened = 0;
    mutable int open = 0;

private:
    QByteArray m_bytes;
    qint64 m_failAt;
    bool m_openFails;
};

// The same as an entry that a file system answers with.
class FakeEntry : public Core::StreamEntry
{
public:
    explicit FakeEntry(const QByteArray& bytes, qint64 failAt = -1, bool openFails = false)
        : StreamEntry(0)
        , m_content(bytes, failAt, openFails)
    {
        setPath(Core::ItemPath(QStringLiteral("fake|entry.bin")));
    }
    qint64 weight() const override { return 0; }
    std::unique_ptr<QIODevice> openInput() override { return m_content.openInput(); }
    qint64 length() override { return m_content.length(); }
    std::shared_ptr<Core::TempFile> localFile() override { return nullptr; }

    int opened() const { return m_content.opened; }
    int open() const { return m_content.open; }

private:
    FakeContent m_content;
};

TEST(ContentComparerTest, DecidesByLengthThenBytesChunkByChunk)
{
    struct Case
    {
        const char* name;
        QByteArray a;
        QByteArray b;
        bool same;
    };
    const QByteArray large(5000, 'x');
    QByteArray largeChanged = large;
    largeChanged[4999] = 'y';
    const Case cases[] = {
        {"two empty contents", {}, {}, true},
        {"equal", "abc", "abc", true},
        {"last byte differs", "abc", "abd", false},
        {"equal over several buffers", large, large, true},
        {"last byte of several buffers differs", large, largeChanged, false},
    };
    ContentComparer comparer(7);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FakeContent a(c.a);
        FakeContent b(c.b);
        EXPECT_EQ(comparer.sameContent(a, b), c.same) << "short reads are not differences";
        EXPECT_EQ(a.open + b.open, 0) << "both streams closed";
        FakeEntry entryA(c.a);
        FakeEntry entryB(c.b);
        EXPECT_EQ(comparer.sameContent(entryA, entryB), c.same) << "over stream entries";
        EXPECT_EQ(entryA.open() + entryB.open(), 0);
    }
}

TEST(ContentComparerTest, DifferentLengthsOpenNothing)
{
    FakeContent a("abc");
    FakeContent b("abcd");
    EXPECT_FALSE(ContentComparer().sameContent(a, b));
    EXPECT_EQ(a.opened + b.opened, 0);
    FakeEntry entryA("abc");
    FakeEntry entryB("abcd");
    EXPECT_FALSE(ContentComparer().sameContent(entryA, entryB));
    EXPECT_EQ(entryA.opened() + entryB.opened(), 0);
}

TEST(ContentComparerTest, UnreadableContentIsReportedNeverEqualOrDifferent)
{
    FakeContent good("abcdef");
    FakeContent readFails("abcdef", 3);
    FakeContent openFails("abcdef", -1, true);
    ContentComparer comparer;
    EXPECT_THROW(comparer.sameContent(good, readFails), Core::CoreFailure);
    EXPECT_EQ(good.open + readFails.open, 0) << "streams closed after the failure";
    EXPECT_THROW(comparer.sameContent(good, openFails), Core::CoreFailure);
    EXPECT_EQ(good.open, 0);
    EXPECT_THROW(ContentComparer(0), Core::IllegalArgument);

    FakeEntry goodEntry("abcdef");
    FakeEntry readFailsEntry("abcdef", 3);
    try {
        comparer.sameContent(goodEntry, readFailsEntry);
        FAIL() << "expected a failure naming the entry";
    } catch (const Core::CoreFailure& failure) {
        EXPECT_TRUE(failure.message().contains(QLatin1String("fake|entry.bin")));
    }
    EXPECT_EQ(goodEntry.open() + readFailsEntry.open(), 0);
}

TEST(MemoryContentTest, AFailedReplaceKeepsTheOldBytes)
{
    MemoryContent memory(QStringLiteral("memory"), "old");
    EXPECT_THROW(memory.replaceContent([](QIODevice& out) {
        out.write("new");
        throw Core::CoreFailure(QStringLiteral("failed"));
    }),
                 Core::CoreFailure);
    EXPECT_EQ(memory.bytes(), QByteArray("old"));
}

} // namespace
} // namespace Kelvane::Compare
