/*
 * Checks stream helpers: sinks that survive a close or a change of target, copies between devices
 * and into file items, and a tee that sends prefixed lines to a second output. Many tests put a
 * scripted device at one end and a recording one at the other, then compare the exact pieces
 * written, since chunk sizes and one write per line are part of the behaviour under test. Tests of
 * the standard streams first swap in a string buffer. The swap is declared before the tee, so the
 * tee is destroyed first and puts its buffer back before the swap restores the real one.
 */
#include "fakefilesystem.h"

#include <core/services/streams/capturedoutput.h>
#include <core/services/streams/forwardingoutput.h>
#include <core/services/streams/nulloutputstream.h>
#include <core/services/streams/redirectableoutput.h>
#include <core/services/streams/standardoutputforwarder.h>
#include <core/services/streams/standardstreamtee.h>
#include <core/services/streams/streamutil.h>

#include <core/services/failures/checks.h>
#include <core/services/vfs/fileitem.h>
#include <core/services/vfs/resolvedfileitem.h>
#include <core/services/vfs/streamentry.h>

#include <tests/support/qtprinters.h>

#include <QBuffer>
#include <QByteArrayView>
#include <QList>
#include <QStringDecoder>
#include <QTextStream>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <iostream>
#include <memory>
#include <sstream>

namespace Kelvane::Core {
namespace {

// Records every write as one piece, and whether it was closed.
class RecordingOutput : public QIODevice
{
public:
    // The device is open from construction, so a test can hand it over directly; QIODevice refuses
    // writes to a device that is not open.
    RecordingOutput() { open(QIODevice::WriteOnly | QIODevice::Unbuffered); }
    bool isSequential() const override { return true; }
    void close() override
    {
        closed = true;
        QIODevice::close();
    }
    QByteArray all() const { return writes.join(); }

    QList<QByteArray> writes;
    bool closed = false;
    // While this is set, a write takes nothing and returns -1 with the error text "disk full",
    // which the failed copy must carry in its message.
    bool refuse = false;

protected:
    qint64 readData(char*, qint64) override { return -1; }
    qint64 writeData(const char* data, qint64 size) override
    {
        if (refuse) {
            setErrorString(QStringLiteral("disk full"));
            return -1;
        }
        // This makes a deep copy, because the caller may reuse its buffer as soon as the write
        // returns.
        writes.append(QByteArray(data, size));
        return size;
    }
};

// A sequential input that delivers at most `step` bytes per read, then ends.
class TrickleInput : public QIODevice
{
public:
    TrickleInput(QByteArray content, qint64 step)
        : m_content(std::move(content))
        , m_step(step)
    {
        open(QIODevice::ReadOnly | QIODevice::Unbuffered);
    }
    bool isSequential() const override { return true; }
    void close() override
    {
        closed = true;
        QIODevice::close();
    }

    bool closed = false;

protected:
    qint64 readData(char* data, qint64 maxSize) override
    {
        // A sequential device reports its end with -1, since 0 may just mean that nothing has
        // arrived yet.
        if (m_position == m_content.size())
            return -1;
        // The smallest of the three limits wins: 250 bytes with a step of 100, asked for 1024 at a
        // time, come as 100, 100 and 50.
        const qint64 count = std::min({maxSize, m_step, m_content.size() - m_position});
        std::copy_n(m_content.constData() + m_position, count, data);
        m_position += count;
        return count;
    }
    qint64 writeData(const char*, qint64) override { return -1; }

private:
    QByteArray m_content;
    qint64 m_step;
    qint64 m_position = 0;
};

// A random-access input over the bytes that, at their end, either ends or fails; it tells
// the test when it is closed, even after its owner has destroyed it.
class RandomAccessInput : public QIODevice
{
public:
    // The flag belongs to the caller and must outlive the device. The copy owns and destroys the
    // device, so a member flag could not be read afterwards.
    RandomAccessInput(QByteArray content, bool failAtEnd, bool& closed)
        : m_content(std::move(content))
        , m_failAtEnd(failAtEnd)
        , m_closed(closed)
    {
        open(QIODevice::ReadOnly | QIODevice::Unbuffered);
    }
    void close() override
    {
        m_closed = true;
        QIODevice::close();
    }

protected:
    qint64 readData(char* data, qint64 maxSize) override
    {
        // At the end the count is 0, which is returned as a plain end unless the input is to fail.
        // With failAtEnd the error comes after the whole content has been delivered, so a copy has
        // already handled real data by then.
        const qint64 count = std::min(maxSize, m_content.size() - m_position);
        if (count == 0 && m_failAtEnd) {
            setErrorString(QStringLiteral("bad sector"));
            return -1;
        }
        std::copy_n(m_content.constData() + m_position, count, data);
        m_position += count;
        return count;
    }
    qint64 writeData(const char*, qint64) override { return -1; }

private:
    QByteArray m_content;
    qint64 m_position = 0;
    bool m_failAtEnd;
    bool& m_closed;
};

// Content whose input is made by the test.
class TestContent : public StreamEntry
{
public:
    explicit TestContent(std::function<std::unique_ptr<QIODevice>()> open)
        : StreamEntry(1000)
        , m_open(std::move(open))
    { }
    // Each call makes a fresh input, so one content can be copied several times, as the old
    // content is below.
    std::unique_ptr<QIODevice> openInput() override { return m_open(); }
    qint64 length() override { return -1; }
    // Asking for a local file throws, so the copies tested here have to read through openInput.
    std::shared_ptr<TempFile> localFile() override { throw Checks::unsupported(); }
    qint64 weight() const override { return 0; }

private:
    std::function<std::unique_ptr<QIODevice>()> m_open;
};

QList<qsizetype> sizesOf(const QList<QByteArray>& writes)
{
    QList<qsizetype> sizes;
    for (const QByteArray& write : writes)
        sizes.append(write.size());
    return sizes;
}

// Points a standard stream at a buffer of the test for its lifetime.
class StreamSwap
{
public:
    // rdbuf installs the new buffer and returns the former one in a single step. Taking std::ios
    // lets one class serve std::cin as well as the output streams.
    StreamSwap(std::ios& stream, std::streambuf* buffer)
        : m_stream(stream)
        , m_saved(stream.rdbuf(buffer))
    { }
    ~StreamSwap() { m_stream.rdbuf(m_saved); }
    // A copy would put the saved buffer back a second time, possibly while another swap is in
    // force.
    StreamSwap(const StreamSwap&) = delete;
    StreamSwap& operator=(const StreamSwap&) = delete;

private:
    std::ios& m_stream;
    std::streambuf* m_saved;
};

TEST(OutputSinkTest, NullAndForwardingSinksStayOpenWhenClosed)
{
    NullOutputStream null;
    EXPECT_EQ(null.write("abc"), 3);
    null.close();
    // A plain QIODevice would refuse this write after close; the sink still accepts it.
    EXPECT_TRUE(null.putChar('x'));

    RecordingOutput target;
    ForwardingOutput forwarding(&target);
    forwarding.write("one");
    forwarding.close();
    forwarding.putChar('2');
    // The close reaches neither the forwarder nor its target, so the character written after it
    // still arrives.
    EXPECT_FALSE(target.closed);
    EXPECT_EQ(target.all(), QByteArray("one2"));
}

TEST(OutputSinkTest, RedirectableOutputDropsWritesWhileItHasNoTarget)
{
    RedirectableOutput output;
    auto target = std::make_unique<RecordingOutput>();
    output.write("lost ");
    output.setTarget(target.get());
    output.write("kept");
    output.setTarget(nullptr);
    output.write(" lost again");
    EXPECT_EQ(target->all(), QByteArray("kept"));

    output.setTarget(target.get());
    // The target is destroyed while it is still set. The next write must drop its text without
    // touching the dead object and still report the full length, 24.
    target.reset();
    EXPECT_EQ(output.write("after the target is gone"), 24);
}

TEST(OutputSinkTest, StandardOutputForwarderFollowsALaterRedirection)
{
    // The forwarder is made before the swap, so it passes only if it looks up the buffer of
    // std::cout at each write and does not keep the one from its construction.
    StandardOutputForwarder forwarder;
    std::ostringstream replaced;
    const StreamSwap swap(std::cout, replaced.rdbuf());
    forwarder.write("to the current standard output");
    EXPECT_EQ(replaced.str(), "to the current standard output");
}

TEST(CapturedOutputTest, TextGivesEverythingPrintedWithLineEnds)
{
    CapturedOutput captured;
    // The letter outside ASCII would come back wrong if the stream encoded it one way and text()
    // decoded it another.
    captured.stream() << "first line\n" << QStringLiteral("zweite Zeile ä") << '\n';
    EXPECT_EQ(captured.text(), QStringLiteral("first line\nzweite Zeile ä\n"));
}

TEST(StreamUtilTest, ReadAllTextKeepsLineBreaksAndGivesEmptyTextForEmptyStream)
{
    QBuffer empty;
    empty.open(QIODevice::ReadOnly);
    const QString nothing = StreamUtil::readAllText(empty);
    EXPECT_TRUE(nothing.isEmpty());
    // Qt tells a null string from an empty one; a stream without content must give the empty one.
    EXPECT_FALSE(nothing.isNull());

    // Steps of 2 bytes cut the text as "on", "e\r", "\nt", so the carriage return and its line
    // feed arrive in different reads and must still both be kept.
    TrickleInput lines(QByteArray("one\r\ntwo\nthree"), 2);
    EXPECT_EQ(StreamUtil::readAllText(lines), QStringLiteral("one\r\ntwo\nthree"));
    // Unlike copyStream, readAllText leaves the device open for its caller.
    EXPECT_FALSE(lines.closed);
}

TEST(StreamUtilTest, CopyStreamWritesTheChunksReadThenClosesBoth)
{
    struct Case
    {
        const char* name;
        qsizetype size;
        qint64 step;
        QList<qsizetype> expected;
    };
    // A chunk holds at most 1024 bytes, so 2500 become 1024, 1024 and 452. Short reads are passed
    // on as they come and not gathered into full chunks, and an empty input causes no write at
    // all.
    const Case cases[] = {
        {"empty input", 0, 1024, {}},
        {"2500 bytes", 2500, 4096, {1024, 1024, 452}},
        {"input that delivers less", 250, 100, {100, 100, 50}},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        const QByteArray content(test.size, 'x');
        TrickleInput input(content, test.step);
        RecordingOutput output;
        StreamUtil::copyStream(input, output);
        EXPECT_EQ(sizesOf(output.writes), test.expected);
        EXPECT_EQ(output.all(), content);
        EXPECT_TRUE(input.closed);
        EXPECT_TRUE(output.closed);
    }
}

TEST(StreamUtilTest, CopyStreamFromARandomAccessDevice)
{
    QByteArray content(2500, 'y');
    // QBuffer is a random-access device, unlike TrickleInput, and the copy must find its end and
    // cut the same chunks. It keeps a pointer to the byte array, which therefore has to outlive
    // it.
    QBuffer input(&content);
    input.open(QIODevice::ReadOnly);
    RecordingOutput output;
    StreamUtil::copyStream(input, output);
    EXPECT_EQ(sizesOf(output.writes), (QList<qsizetype> {1024, 1024, 452}));
    EXPECT_FALSE(input.isOpen());
}

TEST(StreamUtilTest, FailedWriteIsReportedAndBothStreamsAreClosed)
{
    TrickleInput input(QByteArray(10, 'z'), 10);
    RecordingOutput output;
    output.refuse = true;
    try {
        StreamUtil::copyStream(input, output);
        FAIL() << "a refused write must fail the copy";
    } catch (const CoreFailure& failure) {
        EXPECT_TRUE(failure.message().contains(QStringLiteral("disk full")));
    }
    // The failed write must not skip the closing of either side.
    EXPECT_TRUE(input.closed);
    EXPECT_TRUE(output.closed);
}

TEST(StreamUtilTest, CopyContentReplacesTheItemsBytesOnlyWhenTheCopyCompletes)
{
    const ResolvedFileItem target(QStringLiteral("fake|target.txt"));
    bool closed = false;
    // The lambda refers to the same flag as the sources made in the loop below, so a copy of the
    // old content sets it too.
    TestContent old([&] {
        return std::make_unique<RandomAccessInput>(QByteArray("old bytes"), false, closed);
    });
    StreamUtil::copyContent(old, target);
    EXPECT_TRUE(closed);
    EXPECT_EQ(target.content()->openInput()->readAll(), QByteArray("old bytes"));

    struct Case
    {
        const char* name;
        QByteArray bytes;
        bool fails;
        QByteArray expected;
    };
    const QByteArray large(2500, 'n');
    const Case cases[] = {
        {"complete copy of 2500 bytes", large, false, large},
        {"empty content", QByteArray(), false, QByteArray()},
        // The failure comes after two whole chunks were written to the new file.
        {"input failing after 2500 bytes", large, true, QByteArray("old bytes")},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        // Refilling the target gives a failing case known bytes to keep. It also closes an input
        // and so sets the flag, which is why the flag is reset after this copy and not before.
        StreamUtil::copyContent(old, target);
        closed = false;
        TestContent source(
            [&] { return std::make_unique<RandomAccessInput>(test.bytes, test.fails, closed); });
        if (test.fails) {
            try {
                StreamUtil::copyContent(source, target);
                ADD_FAILURE() << "a failed read must fail the copy";
            } catch (const CoreFailure& failure) {
                EXPECT_TRUE(failure.message().contains(QStringLiteral("bad sector")));
            }
        } else {
            StreamUtil::copyContent(source, target);
        }
        EXPECT_TRUE(closed);
        EXPECT_EQ(target.content()->openInput()->readAll(), test.expected);
    }
}

TEST(StreamUtilTest, CopyContentRefusesAnItemWhoseOutputGivesNoStream)
{
    const auto fake = std::make_shared<Testing::FakeFileSystem>();
    const Testing::RegisteredFileSystems registered({fake});
    fake->putFile(QStringLiteral("f.txt"), "kept");
    // This shows whether the source was ever opened. It stays false because the output is asked
    // for first, so a refusal there leaves the source untouched.
    bool opened = false;
    TestContent source([&] {
        opened = true;
        return std::make_unique<TrickleInput>(QByteArray("new"), 3);
    });
    // The operation framework refuses the missing result before the copy could use it.
    EXPECT_THROW(StreamUtil::copyContent(source, FileItem(QStringLiteral("fake|f.txt"))),
                 UncheckedFailure);
    EXPECT_FALSE(opened);
}

class StandardStreamTeeTest : public ::testing::Test
{
protected:
    // The tees are locals of the tests, so this member outlives each of them.
    RecordingOutput target;
};

TEST_F(StandardStreamTeeTest, WriteLinesSendsOnePrefixedPiecePerLine)
{
    StandardStreamTee tee(target, QStringLiteral("UTF-8"));
    struct Case
    {
        const char* name;
        QString prefix;
        QByteArray chunk;
        QList<QByteArray> expected;
    };
    // The line end stays with its line, and prefix, colon and text go out in one write. A carriage
    // return with a line feed counts as one end, so "a\r\nb\r\n" gives two pieces. A last part
    // without a line end is sent as it is, and a null prefix is printed as the word null.
    const Case cases[] = {
        {"two lines", QStringLiteral("P"), "a\nb\n", {"P:a\n", "P:b\n"}},
        {"partial last line", QStringLiteral("P"), "a\nb", {"P:a\n", "P:b"}},
        {"carriage return lines", QStringLiteral("P"), "a\rb\r", {"P:a\r", "P:b\r"}},
        {"windows line ends", QStringLiteral("P"), "a\r\nb\r\n", {"P:a\r\n", "P:b\r\n"}},
        {"empty chunk", QStringLiteral("P"), "", {}},
        {"null prefix", QString(), "x", {"null:x"}},
        {"utf-8 text", QStringLiteral("ä"), "ö\n", {"ä:ö\n"}},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        target.writes.clear();
        StandardStreamTee::writeLines(&tee, test.prefix, test.chunk, 0, test.chunk.size());
        EXPECT_EQ(target.writes, test.expected);
    }

    target.writes.clear();
    // The last argument is a length and not an end position: offset 2 and length 3 select "ab\n"
    // and leave out the bytes on both sides.
    StandardStreamTee::writeLines(&tee, QStringLiteral("P"), QByteArrayView("xxab\nyy"), 2, 3);
    EXPECT_EQ(target.writes, (QList<QByteArray> {"P:ab\n"}));
}

TEST_F(StandardStreamTeeTest, WriteLinesRefusesBadRangesAndAbsentOwner)
{
    StandardStreamTee tee(target, QStringLiteral("UTF-8"));
    const QByteArrayView bytes("abc");
    EXPECT_THROW(StandardStreamTee::writeLines(&tee, QStringLiteral("P"), bytes, -1, 1),
                 IllegalArgument);
    // Offset 2 lies inside the three bytes, but two bytes from there would end at 4, so the sum is
    // checked as well.
    EXPECT_THROW(StandardStreamTee::writeLines(&tee, QStringLiteral("P"), bytes, 2, 2),
                 IllegalArgument);
    EXPECT_THROW(StandardStreamTee::writeLines(nullptr, QStringLiteral("P"), bytes, 0, 3),
                 UncheckedFailure);
    EXPECT_TRUE(target.writes.isEmpty());
    // An unknown or null charset name is refused at construction, before anything could be written
    // with it.
    EXPECT_THROW(StandardStreamTee(target, QStringLiteral("no-such-charset")), IllegalArgument);
    EXPECT_THROW(StandardStreamTee(target, QString()), IllegalArgument);
}

TEST_F(StandardStreamTeeTest, EncodingIsUsedBothWays)
{
    StandardStreamTee tee(target, QStringLiteral("UTF-16"));
    QStringEncoder encoder(QStringEncoder::Utf16);
    // The charset serves to decode the chunk and to encode the prefixed piece. A prefix added as
    // single bytes would shift the two-byte units, and the result would no longer decode to
    // "P:line\n".
    const QByteArray chunk = encoder.encode(QStringLiteral("line\n"));
    StandardStreamTee::writeLines(&tee, QStringLiteral("P"), chunk, 0, chunk.size());
    // This is an ASSERT because the first element is read below.
    ASSERT_EQ(target.writes.size(), 1);
    QStringDecoder decoder(QStringDecoder::Utf16);
    EXPECT_EQ(QString(decoder.decode(target.writes[0])), QStringLiteral("P:line\n"));
}

TEST_F(StandardStreamTeeTest, RedirectedOutputReachesBothUntilRestored)
{
    std::ostringstream replaced;
    const StreamSwap swap(std::cout, replaced.rdbuf());
    {
        StandardStreamTee tee(target, QStringLiteral("UTF-8"));
        tee.redirectOut(QStringLiteral("P"));
        // Three separate insertions give one piece, since the tee holds text back until its line
        // end.
        std::cout << "L" << 1 << '\n';
        EXPECT_EQ(replaced.str(), "L1\n");
        EXPECT_EQ(target.writes, (QList<QByteArray> {"P:L1\n"}));

        std::cout << "no line end yet";
        // The refused second redirection must leave the first in force: the pending text still
        // goes out with the prefix P and not with "again".
        EXPECT_THROW(tee.redirectOut(QStringLiteral("again")), IllegalArgument);
        // Restoring also sends the unfinished line, which would otherwise be lost to the target.
        tee.restoreOut();
        EXPECT_EQ(target.writes.last(), QByteArray("P:no line end yet"));

        std::cout << "after restore\n";
        EXPECT_EQ(replaced.str(), "L1\nno line end yetafter restore\n");
        // The count is still 2, so the text printed after the restore went to the standard output
        // alone.
        EXPECT_EQ(target.writes.size(), 2);
    }
}

TEST_F(StandardStreamTeeTest, DestructorPutsBackTheStandardError)
{
    std::ostringstream replaced;
    const StreamSwap swap(std::cerr, replaced.rdbuf());
    {
        // The block ends without a call to restore, so the destructor has to do it. The later line
        // then reaches the replaced buffer but not the target.
        StandardStreamTee tee(target, QStringLiteral("UTF-8"));
        tee.redirectErr(QStringLiteral("E"));
        std::cerr << "problem\n";
    }
    std::cerr << "later\n";
    EXPECT_EQ(replaced.str(), "problem\nlater\n");
    EXPECT_EQ(target.all(), QByteArray("E:problem\n"));
}

TEST_F(StandardStreamTeeTest, TeeInputPassesBytesUnchangedAndSendsThemAsLines)
{
    StandardStreamTee tee(target, QStringLiteral("UTF-8"));
    QByteArray content("first\nsecond\n");
    QBuffer source(&content);
    source.open(QIODevice::ReadOnly);
    const std::unique_ptr<QIODevice> input = tee.newTeeInput(QStringLiteral("IN"), &source);
    // One read may ask for more than there is: it returns the 13 bytes unchanged, while the target
    // gets them split into two lines.
    EXPECT_EQ(input->read(100), content);
    EXPECT_EQ(target.writes, (QList<QByteArray> {"IN:first\n", "IN:second\n"}));

    char byte = 0;
    // Reading at the end must not send an empty piece to the target.
    EXPECT_FALSE(input->getChar(&byte)) << "the end of the input";
    EXPECT_EQ(target.writes.size(), 2);
    // Closing the tee input closes the source it wraps, although the test owns that source.
    input->close();
    EXPECT_FALSE(source.isOpen());
}

TEST_F(StandardStreamTeeTest, RedirectedInputIsTeedLineByLine)
{
    std::istringstream replaced("yes\nno\n");
    const StreamSwap swap(std::cin, replaced.rdbuf());
    StandardStreamTee tee(target, QStringLiteral("UTF-8"));
    tee.redirectIn(QStringLiteral("IN"));
    std::string answer;
    std::getline(std::cin, answer);
    EXPECT_EQ(answer, "yes");
    // Reading the first line must not take "no" from the buffer ahead of time. Otherwise that line
    // would be teed too early, or be missing when std::cin is read after restoreIn.
    EXPECT_EQ(target.writes, (QList<QByteArray> {"IN:yes\n"}));
    tee.restoreIn();
    std::getline(std::cin, answer);
    EXPECT_EQ(answer, "no");
    EXPECT_EQ(target.writes.size(), 1);
}

TEST_F(StandardStreamTeeTest, TeeOutputWritesLinesThenTheTarget)
{
    StandardStreamTee tee(target, QStringLiteral("UTF-8"));
    RecordingOutput wrapped;
    const std::unique_ptr<QIODevice> output = tee.newTeeOutput(QStringLiteral("OUT"), &wrapped);
    output->write("hello\n");
    EXPECT_EQ(wrapped.all(), QByteArray("hello\n"));
    EXPECT_EQ(target.all(), QByteArray("OUT:hello\n"));

    target.refuse = true;
    // The target is written first. When it refuses, the write returns -1 and the wrapped output
    // gets nothing, so its content is still "hello\n".
    EXPECT_EQ(output->write("lost\n"), -1);
    EXPECT_EQ(wrapped.all(), QByteArray("hello\n"));
    // The close still reaches the wrapped output after a failed write.
    output->close();
    EXPECT_TRUE(wrapped.closed);
}

} // namespace
} // namespace Kelvane::Core
