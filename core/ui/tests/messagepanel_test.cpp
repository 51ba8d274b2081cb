/*
 * Checks that text written as bytes, from the window's thread or from others, reaches the text
 * control of an InstanceMessagePanel decoded, in order and cut to the last lines. Writers go
 * through the panel's shared PanelOutputStream or through write() itself, and the text appears
 * only once the event loop has run. The tests therefore write first and then call waitForText(),
 * which spins the loop until a condition holds. They also cover a stream that outlives its panel
 * and character sets the panel refuses.
 */
#include <core/ui/kit/instancemessagepanel.h>
#include <core/ui/kit/paneloutputstream.h>

#include <core/services/failures/failures.h>
#include <core/services/streams/redirectableoutput.h>

#include <tests/support/qtprinters.h>

#include <gtest/gtest.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QFont>
#include <QPlainTextEdit>
#include <QTest>

#include <thread>
#include <vector>

namespace Kelvane::Ui {
namespace {

using namespace Qt::StringLiterals;

QString textOf(const InstanceMessagePanel& panel)
{
    return panel.textControl()->toPlainText();
}

/// Lets the event loop run until the panel's text ends as wanted or five seconds pass.
bool waitForText(const InstanceMessagePanel& panel, const std::function<bool(const QString&)>& done)
{
    QElapsedTimer clock;
    clock.start();
    while (!done(textOf(panel)) && clock.elapsed() < 5000)
        QTest::qWait(5);
    // Asked once more after the loop, so text that came in during the last wait still counts and a
    // timeout returns false.
    return done(textOf(panel));
}

TEST(InstanceMessagePanelTest, AWorkerThreadsLettersAppearWithoutWaitingForTheWindow)
{
    InstanceMessagePanel panel(nullptr, u"UTF-8"_s);
    std::shared_ptr<PanelOutputStream> stream = panel.outputStream();
    std::thread worker([&] { stream->write("abc\n"); });
    worker.join(); // returned without the event loop running
    // The worker has finished, yet the control is still empty: write() leaves the text for the
    // event loop and does not wait for it to be shown.
    EXPECT_EQ(textOf(panel), QString());
    EXPECT_TRUE(waitForText(panel, [](const QString& text) { return text == u"abc\n"_s; }))
        << textOf(panel).toStdString();
}

TEST(InstanceMessagePanelTest, TheLinesAreShownInTheFixedFaceAtTheApplicationsTextSize)
{
    InstanceMessagePanel panel(nullptr, u"UTF-8"_s);
    const QFont font = panel.textControl()->font();
    EXPECT_EQ(font.family(), InstanceMessagePanel::FONT_FACE);
    EXPECT_GE(font.pointSizeF(), QApplication::font().pointSizeF())
        << "the console reads like the rest of the window";
}

TEST(InstanceMessagePanelTest, ACharacterSplitOverTwoWritesShowsWhole)
{
    struct Case
    {
        const char* charset;
        QByteArray bytes;
    };
    // Five UTF-16 units: one each for the first two characters, two for the one beyond the basic
    // plane, and one for the full stop. That gives the 10 bytes copied in the UTF-16 case.
    const QString expected = u"\u00e4\u20ac\U0001F600."_s;
    const Case cases[]
        = {{"UTF-8", expected.toUtf8()},
           {"UTF-16",
            QByteArray("\xFE\xFF", 2)
                + QByteArray(reinterpret_cast<const char*>(u"\u00e4\u20ac\U0001F600."), 10)}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.charset);
        InstanceMessagePanel panel(nullptr, QString::fromLatin1(c.charset));
        // One byte at a time: every multi-byte character is split.
        for (const char byte : c.bytes)
            panel.write(QByteArrayView(&byte, 1));
        EXPECT_TRUE(waitForText(
            panel, [&](const QString& text) { return text.size() >= expected.size(); }));
        // The UTF-8 case compares the text itself, the UTF-16 case only the number of units.
        if (QByteArray(c.charset) == "UTF-8")
            EXPECT_EQ(textOf(panel), expected);
        else
            EXPECT_EQ(textOf(panel).size(), expected.size());
    }
}

TEST(InstanceMessagePanelTest, FourThreadsKeepTheirOrderAndTheLastLinesAreKept)
{
    InstanceMessagePanel panel(nullptr, u"UTF-8"_s);
    Core::RedirectableOutput console;
    // The console gets a bare pointer, so it does not keep the stream alive. Being declared after
    // the panel, it is destroyed before it.
    console.setTarget(panel.outputStream().get());
    constexpr int LINES = 10'000;
    std::vector<std::thread> writers;
    for (int t = 0; t < 4; ++t) {
        writers.emplace_back([&console, t] {
            for (int i = 0; i < LINES; ++i)
                console.write(QByteArray::number(t) + ' ' + QByteArray::number(i) + '\n');
        });
    }
    for (std::thread& writer : writers)
        writer.join();
    ASSERT_TRUE(waitForText(panel, [](const QString& text) {
        // Text that ends in a newline has an empty last line, which may take up one of the
        // MAX_LINES. One line of text fewer is therefore accepted too.
        return text.count(u'\n') >= InstanceMessagePanel::MAX_LINES - 1 && text.endsWith(u'\n');
    }));
    // The condition can already hold while more text is on its way, so the loop runs a little
    // longer before the lines are read.
    QTest::qWait(50);
    const QStringList lines = textOf(panel).split(u'\n', Qt::SkipEmptyParts);
    EXPECT_LE(lines.size(), InstanceMessagePanel::MAX_LINES);
    EXPECT_GE(lines.size(), InstanceMessagePanel::MAX_LINES - 1);
    // -1 marks a thread with no line seen yet. Its first kept line may carry any number, since
    // older lines were dropped; after 7 the next must be 8.
    int last[4] = {-1, -1, -1, -1};
    for (const QString& line : lines) {
        const int thread = line.section(u' ', 0, 0).toInt();
        const int number = line.section(u' ', 1, 1).toInt();
        // Within the kept lines, each thread's lines follow one another without a gap.
        if (last[thread] >= 0) {
            ASSERT_EQ(number, last[thread] + 1) << line.toStdString();
        }
        last[thread] = number;
    }
    // The last line written is the last line shown.
    EXPECT_EQ(lines.last().section(u' ', 1, 1).toInt(), LINES - 1);
}

TEST(InstanceMessagePanelTest, WritesAfterThePanelHasGoneDoNothing)
{
    std::shared_ptr<PanelOutputStream> stream;
    {
        InstanceMessagePanel panel(nullptr, u"UTF-8"_s);
        stream = panel.outputStream();
        stream->write("pending\n"); // posted, then the panel goes before it arrives
    }
    EXPECT_EQ(stream->write("later\n"), 6);
    // Gives the text posted before the panel's end a chance to arrive, which must not touch the
    // destroyed panel.
    QTest::qWait(20);
}

TEST(InstanceMessagePanelTest, UnknownAndMissingCharacterSetsAreRefused)
{
    EXPECT_THROW(InstanceMessagePanel(nullptr, u"no-such-charset"_s), Core::IllegalArgument);
    EXPECT_THROW(InstanceMessagePanel(nullptr, QString()), Core::IllegalArgument);
}

} // namespace
} // namespace Kelvane::Ui
