/*
 * Checks the undo history through a log that its commands write to. Recording a command executes
 * it at once; undo and redo then walk back and forth over the recorded commands, called directly
 * or through the back and forward actions. The tests compare the log for the order of the steps
 * and the actions' enabled states for what can be done next. They also cover recording after an
 * undo, clearing, and commands that throw.
 */
#include "uitestsupport.h"

#include <core/ui/actions/historyactions.h>
#include <core/ui/actions/historybackaction.h>
#include <core/ui/actions/historycommand.h>
#include <core/ui/actions/historyforwardaction.h>

#include <tests/support/qtprinters.h>

#include <gtest/gtest.h>

#include <stdexcept>

namespace Kelvane::Ui {
namespace {

/// Appends its name to a shared log: "+A" executed, "-A" undone, "*A" redone.
class LoggedCommand : public HistoryCommand
{
public:
    // Keeps a reference to the log, which must therefore outlive each use of the command.
    LoggedCommand(QString name, QStringList& log, bool failing = false)
        : m_name(std::move(name))
        , m_log(log)
        , m_failing(failing)
    { }

    void execute() override { step(QStringLiteral("+")); }
    void redo() override { step(QStringLiteral("*")); }
    void undo() override { step(QStringLiteral("-")); }

private:
    void step(const QString& mark)
    {
        // Throws before writing, so a refused step leaves no entry in the log.
        if (m_failing)
            throw std::runtime_error("refused");
        m_log << mark + m_name;
    }

    QString m_name;
    QStringList& m_log;
    bool m_failing;
};

class HistoryTest : public Testing::UiTest
{
protected:
    // The history takes ownership of the command and executes it during the call, so an exception
    // from a failing one comes out of here.
    void record(const char* name, bool failing = false)
    {
        history.record(std::make_unique<LoggedCommand>(QString::fromLatin1(name), log, failing));
    }

    /// "bf" letters for the enabled back and forward actions.
    QString enabled() const
    {
        QString states;
        states += history.backAction()->isEnabled() ? QLatin1Char('b') : QLatin1Char('-');
        states += history.forwardAction()->isEnabled() ? QLatin1Char('f') : QLatin1Char('-');
        return states;
    }

    // The log is declared later and so destroyed first. That works because the commands do not
    // write to it when they are destroyed; one that did would need the two members swapped.
    HistoryActions history;
    QStringList log;
};

TEST_F(HistoryTest, ANewHistoryHasBothActionsDisabled)
{
    EXPECT_EQ(enabled(), QStringLiteral("--"));
    EXPECT_EQ(history.position(), -1);
    EXPECT_EQ(history.actions(), (QList<QAction*> {history.backAction(), history.forwardAction()}));
    EXPECT_EQ(history.backAction()->accelerator(), 0x4007A);
    EXPECT_EQ(history.forwardAction()->accelerator(), 0x40079);
    EXPECT_FALSE(history.backAction()->icon().isNull());
    EXPECT_FALSE(history.forwardAction()->icon().isNull());
}

TEST_F(HistoryTest, UndoesAndRedoesInStrictOrder)
{
    record("A");
    record("B");
    EXPECT_EQ(enabled(), QStringLiteral("b-"));
    // Triggering the action and calling undo() are mixed on purpose: both must step through the
    // same history, as the log then shows.
    history.backAction()->trigger();
    EXPECT_EQ(enabled(), QStringLiteral("bf"));
    history.undo();
    EXPECT_EQ(enabled(), QStringLiteral("-f"));
    history.forwardAction()->trigger();
    EXPECT_EQ(log,
              (QStringList {QStringLiteral("+A"), QStringLiteral("+B"), QStringLiteral("-B"),
                            QStringLiteral("-A"), QStringLiteral("*A")}));
    EXPECT_EQ(enabled(), QStringLiteral("bf"));

    // Only A is in effect here, so the first redo brings back B and the second finds nothing. A
    // surplus call must neither throw nor add to the log.
    history.redo();
    history.redo(); // nothing left to redo
    history.undo();
    history.undo();
    history.undo(); // nothing left to undo
    // Skips the five entries already compared above.
    EXPECT_EQ(log.mid(5),
              (QStringList {QStringLiteral("*B"), QStringLiteral("-B"), QStringLiteral("-A")}));
}

TEST_F(HistoryTest, RecordingAfterAnUndoDropsTheUndoneCommands)
{
    record("A");
    record("B");
    history.undo();
    // C takes the place of the undone B, so the history holds A and C: two commands, not three,
    // and nothing to redo.
    record("C");
    EXPECT_EQ(enabled(), QStringLiteral("b-"));
    EXPECT_EQ(history.commandCount(), 2);
    history.undo();
    history.undo();
    EXPECT_EQ(log.mid(3),
              (QStringList {QStringLiteral("+C"), QStringLiteral("-C"), QStringLiteral("-A")}));
}

TEST_F(HistoryTest, ClearStartsANewHistory)
{
    record("A");
    // Undone first, so that clear has a command waiting for redo to drop; otherwise the forward
    // action would already be disabled.
    history.undo();
    history.clear();
    EXPECT_EQ(enabled(), QStringLiteral("--"));
    EXPECT_EQ(history.position(), -1);
    record("B");
    EXPECT_EQ(enabled(), QStringLiteral("b-"));
    EXPECT_EQ(history.commandCount(), 1);
}

TEST_F(HistoryTest, AFailingCommandLeavesTheHistoryAsItWas)
{
    record("A");
    record("B");
    history.undo();
    // The command throws while being recorded. The undone B must survive this, so the history may
    // drop its undone commands only once the new one has executed.
    EXPECT_THROW(record("X", true), std::runtime_error);
    EXPECT_EQ(history.commandCount(), 2) << "B can still be redone";
    EXPECT_EQ(enabled(), QStringLiteral("bf"));
    history.redo();
    EXPECT_EQ(log.last(), QStringLiteral("*B"));

    HistoryActions failing;
    QStringList ignored;
    failing.record(std::make_unique<LoggedCommand>(QStringLiteral("F"), ignored));
    // The command fails from now on: an undo that fails changes nothing.
    class Breaking : public HistoryCommand
    {
    public:
        void execute() override { }
        void redo() override { throw std::runtime_error("refused"); }
        void undo() override { throw std::runtime_error("refused"); }
    };
    failing.record(std::make_unique<Breaking>());
    EXPECT_THROW(failing.undo(), std::runtime_error);
    EXPECT_EQ(failing.position(), 0);
}

} // namespace
} // namespace Kelvane::Ui
