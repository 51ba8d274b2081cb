#include <core/compare/contentequality.h>
#include <core/compare/contentsource.h>

#include <core/services/failures/failures.h>

#include <tests/support/localfilesystem.h>
#include <tests/support/qtprinters.h>

#include <gtest/gtest.h>

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <sys/stat.h>

namespace Kelvane::Compare {
namespace {

using namespace Qt::StringLiterals;

// Bytes in memory that count what is read of them and can fail at an offset.
class CountingSource : public ContentSource
{
public:
    CountingSource(QByteArray bytes, qint64& counter, qint64 failAt = -1)
        : m_bytes(std::move(bytes))
        , m_counter(counter)
        , m_failAt(failAt)
    { }
    QString displayName() const override { return u"memory"_s; }
    qint64 length() const override { return m_bytes.size(); }
    std::unique_ptr<QIODevice> openInput() const override
    {
        class Device : public QIODevice
        {
        public:
            Device(const CountingSource& source)
                : m_source(source)
            {
                open(QIODevice::ReadOnly | QIODevice::Unbuffered);
            }
            qint64 readData(char* data, qint64 size) override
            {
                if (m_source.m_failAt >= 0 && pos() + size > m_source.m_failAt)
                    throw Core::CoreFailure(u"read failed"_s);
                const qint64 count = std::min<qint64>(size, m_source.m_bytes.size() - pos());
                std::memcpy(data, m_source.m_bytes.constData() + pos(), static_cast<size_t>(count));
                m_source.m_counter += count;
                return count;
            }
            qint64 writeData(const char*, qint64) override { return -1; }
            bool isSequential() const override { return false; }
            qint64 size() const override { return m_source.m_bytes.size(); }

        private:
            const CountingSource& m_source;
        };
        return std::make_unique<Device>(*this);
    }
    void replaceContent(const std::function<void(QIODevice&)>&) override { }

private:
    QByteArray m_bytes;
    qint64& m_counter;
    qint64 m_failAt;
};

ContentEquality::Input file(std::shared_ptr<const ContentSource> source)
{
    return {ContentEquality::Input::Kind::FILE, std::move(source)};
}

TEST(ContentEqualityTest, ReadsEachByteAtMostOnceAndSplitsGroupsWhereChunksDiffer)
{
    qint64 read = 0;
    QByteArray base(10'000, 'x');
    QByteArray lastDiffers = base;
    lastDiffers[9'999] = 'y';
    QByteArray firstDiffers = base;
    firstDiffers[0] = 'z';
    std::vector<ContentEquality::Input> inputs;
    for (int i = 0; i < 4; ++i)
        inputs.push_back(file(std::make_shared<CountingSource>(base, read)));
    inputs.push_back(file(std::make_shared<CountingSource>(lastDiffers, read)));
    inputs.push_back(file(std::make_shared<CountingSource>(firstDiffers, read)));
    inputs.push_back(file(std::make_shared<CountingSource>(QByteArray(5, 'x'), read)));
    const auto table = ContentEquality::compare(inputs, {}, 1000);
    ASSERT_TRUE(table);
    // The six long inputs are read at most once; the one that differs in its first chunk
    // stops after it, and the short one is never opened.
    EXPECT_EQ(read, 5 * 10'000 + 1000);
    for (int i = 0; i < 7; ++i) {
        for (int j = i + 1; j < 7; ++j) {
            SCOPED_TRACE(std::to_string(i) + " " + std::to_string(j));
            EXPECT_EQ(table->at(i, j),
                      i < 4 && j < 4 ? PairEquality::EQUAL : PairEquality::DIFFERENT);
        }
    }
    EXPECT_FALSE(table->allEqual());
}

TEST(ContentEqualityTest, AFailingReadMarksOnlyItsPairsUnreadable)
{
    qint64 read = 0;
    const QByteArray bytes(3000, 'a');
    const auto table
        = ContentEquality::compare({file(std::make_shared<CountingSource>(bytes, read)),
                                    file(std::make_shared<CountingSource>(bytes, read, 1500)),
                                    file(std::make_shared<CountingSource>(bytes, read)),
                                    {ContentEquality::Input::Kind::FOLDER, nullptr}},
                                   {}, 1000);
    ASSERT_TRUE(table);
    EXPECT_EQ(table->at(0, 1), PairEquality::UNREADABLE);
    EXPECT_EQ(table->at(1, 2), PairEquality::UNREADABLE);
    EXPECT_EQ(table->at(0, 2), PairEquality::EQUAL);
    EXPECT_EQ(table->at(0, 3), PairEquality::DIFFERENT);
    EXPECT_EQ(table->at(1, 3), PairEquality::UNREADABLE);
}

TEST(ContentEqualityTest, AStopRequestEndsWithoutAResult)
{
    qint64 read = 0;
    const QByteArray bytes(3000, 'a');
    const auto table = ContentEquality::compare(
        {file(std::make_shared<CountingSource>(bytes, read)),
         file(std::make_shared<CountingSource>(bytes, read))},
        [](qint64 done, qint64) { return done == 0; }, 1000);
    EXPECT_FALSE(table);
    EXPECT_EQ(read, 2000);
}

TEST(ContentEqualityTest, PairTableCountsAndIndexesTheUpperTriangle)
{
    EXPECT_EQ(PairTable::pairCount(0), 0);
    EXPECT_EQ(PairTable::pairCount(1), 0);
    EXPECT_EQ(PairTable::pairCount(4), 6);
    PairTable table(4);
    table.set(2, 3, PairEquality::EQUAL);
    EXPECT_EQ(table.at(3, 2), PairEquality::EQUAL);
    EXPECT_EQ(table.at(1, 3), PairEquality::DIFFERENT);
    EXPECT_THROW(table.at(2, 2), Core::IllegalArgument);
    EXPECT_THROW(table.at(0, 4), Core::IllegalArgument);
    EXPECT_TRUE(PairTable(1).allEqual());
}

class ContentEqualityFilesTest : public testing::Test
{
protected:
    QString write(const QString& name, const QByteArray& bytes)
    {
        QFile file(m_folder.filePath(name));
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        return file.fileName();
    }
    Kelvane::Testing::LocalFileSystemScope m_local;
    QTemporaryDir m_folder;
};

TEST_F(ContentEqualityFilesTest, AgreesWithAByteComparisonOnRealFiles)
{
    const QByteArray big(200'000, 'q');
    QByteArray bigChanged = big;
    bigChanged[199'999] = 'r';
    QStringList paths = {write(u"a"_s, big), write(u"b"_s, bigChanged), write(u"c"_s, big),
                         write(u"d"_s, {}),  write(u"e"_s, {}),         write(u"f"_s, "short")};
    QDir().mkdir(m_folder.filePath(u"folder"_s));
    paths.append(m_folder.filePath(u"folder"_s));
    paths.append(m_folder.filePath(u"missing"_s));
    const QString fifo = m_folder.filePath(u"fifo"_s);
    ASSERT_EQ(mkfifo(fifo.toLocal8Bit().constData(), 0600), 0);
    paths.append(fifo); // never opened: opening a FIFO would block

    FileItems items;
    for (const QString& path : paths)
        items.append(Kelvane::Testing::LocalFileSystemScope::item(path));
    auto task = std::make_shared<ContentEqualityTask>(items);
    task->startTask();
    task->waitUntilDone();
    const std::optional<PairTable> table = task->result();
    ASSERT_TRUE(table);
    const int files = 6;
    for (int i = 0; i < paths.size(); ++i) {
        for (int j = i + 1; j < paths.size(); ++j) {
            SCOPED_TRACE(QString(paths[i] + u' ' + paths[j]).toStdString());
            PairEquality expected = PairEquality::DIFFERENT;
            if (i >= files + 1 || j >= files + 1) {
                expected = PairEquality::UNREADABLE;
            } else if (i < files && j < files) {
                QFile left(paths[i]);
                QFile right(paths[j]);
                ASSERT_TRUE(left.open(QIODevice::ReadOnly) && right.open(QIODevice::ReadOnly));
                expected = left.readAll() == right.readAll() ? PairEquality::EQUAL
                                                             : PairEquality::DIFFERENT;
            }
            EXPECT_EQ(table->at(i, j), expected);
        }
    }
}

} // namespace
} // namespace Kelvane::Compare
