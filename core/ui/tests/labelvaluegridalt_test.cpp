/*
 * Checks a grid that builds a label and a value control for each source it owns, and the
 * plain-text status label of the UI kit. The sources and their controls write to a shared log when
 * they are destroyed, which makes the order of destruction visible. The grid tests cover row
 * access, clearing and refilling, and rows added while the grid is on screen.
 */
#include <core/services/failures/failures.h>
#include <core/ui/kit/labelvaluegridalt.h>
#include <core/ui/kit/uikit.h>

#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QStringList>

#include <gtest/gtest.h>

// Helpers get a namespace of their own: test files are compiled several to a unit.
namespace Kelvane::Ui::LabelValueGridTests {
namespace {

QStringList list(std::initializer_list<const char*> texts)
{
    QStringList result;
    for (const char* text : texts)
        result.append(QString::fromUtf8(text));
    return result;
}

/// A row whose value control writes into its source when it goes, as editors that commit
/// on disposal do; the source records whether it was still there.
class CommittingSource : public LabelValueSource
{
public:
    CommittingSource(QString label, QStringList& log)
        : m_label(std::move(label))
        , m_log(log)
    { }
    ~CommittingSource() override { m_log.append(QStringLiteral("source ") + m_label); }

    QString label() const override { return m_label; }
    QWidget* createValueControl(QWidget* parent) override
    {
        auto* field = new QLineEdit(m_label, parent);
        // The lambda reads the source's label, and the connection has no context object that would
        // end it along with the source. The control must therefore be destroyed while its source
        // still exists, which is the order the grid has to keep.
        QObject::connect(field, &QObject::destroyed,
                         [this] { m_log.append(QStringLiteral("control ") + m_label); });
        return field;
    }

private:
    QString m_label;
    QStringList& m_log;
};

TEST(LabelValueGridAlt, MakesOneLabelAndValueRowPerSourceInOrder)
{
    QStringList log;
    LabelValueGridAlt grid;
    grid.addRow(std::make_unique<CommittingSource>(QStringLiteral("first"), log));
    grid.addRow(std::make_unique<CommittingSource>(QStringLiteral("second"), log));
    // Stops the test here if the count is wrong, since the loop below reads rows 0 and 1.
    ASSERT_EQ(grid.rowCount(), 2);
    for (int row = 0; row < 2; ++row) {
        SCOPED_TRACE(row);
        EXPECT_EQ(grid.labelAt(row)->text(), grid.source(row).label());
        EXPECT_EQ(grid.valueAt(row)->parentWidget(), &grid);
        EXPECT_EQ(qobject_cast<QLineEdit*>(grid.valueAt(row))->text(), grid.source(row).label());
    }
    EXPECT_EQ(grid.labelAt(1)->text(), QStringLiteral("second"));
    // With two rows the valid indexes are 0 and 1, so both 2 and -1 are refused, as is a null
    // source.
    EXPECT_THROW(grid.source(2), Core::IllegalArgument);
    EXPECT_THROW(grid.valueAt(-1), Core::IllegalArgument);
    EXPECT_THROW(grid.addRow(nullptr), Core::IllegalArgument);
}

TEST(LabelValueGridAlt, ControlsGoBeforeTheirSources)
{
    QStringList log;
    // Turns null once the label is destroyed. No events are processed before the check, so clear
    // has to delete the controls at once and not leave them for later deletion.
    QPointer<QLabel> label;
    {
        LabelValueGridAlt grid;
        grid.addRow(std::make_unique<CommittingSource>(QStringLiteral("a"), log));
        label = grid.labelAt(0);
        grid.clear();
        EXPECT_EQ(grid.rowCount(), 0);
        EXPECT_TRUE(label.isNull());
        EXPECT_EQ(log, list({"control a", "source a"}));

        // The same grid is filled again, now to check the other way out: the grid's own
        // destruction at the end of the scope must keep the same order. The log lives outside the
        // scope so that it can be read afterwards.
        log.clear();
        grid.addRow(std::make_unique<CommittingSource>(QStringLiteral("b"), log));
        EXPECT_EQ(grid.rowCount(), 1);
    }
    EXPECT_EQ(log, list({"control b", "source b"}));
}

/// A row whose value control its source hides.
class HiddenValueSource : public LabelValueSource
{
public:
    QString label() const override { return QStringLiteral("hidden"); }
    QWidget* createValueControl(QWidget* parent) override
    {
        auto* field = new QLineEdit(parent);
        // Qt keeps an explicitly hidden child hidden when its parent is shown. A grid that showed
        // each new control unconditionally would override this choice.
        field->hide();
        return field;
    }
};

TEST(LabelValueGridAlt, ARowAddedToAShownGridShowsAtOnce)
{
    QStringList log;
    LabelValueGridAlt grid;
    grid.addRow(std::make_unique<CommittingSource>(QStringLiteral("before"), log));
    grid.show();
    EXPECT_TRUE(grid.valueAt(0)->isVisible());

    // Visible before any queued event has run, so that the row can be scrolled to at once.
    grid.addRow(std::make_unique<CommittingSource>(QStringLiteral("after"), log));
    EXPECT_TRUE(grid.labelAt(1)->isVisible());
    EXPECT_TRUE(grid.valueAt(1)->isVisible());
    grid.addRow(std::make_unique<HiddenValueSource>());
    // Only the value stays hidden; the row's label is shown like the others.
    EXPECT_TRUE(grid.labelAt(2)->isVisible());
    EXPECT_FALSE(grid.valueAt(2)->isVisible());
}

TEST(UiKitStatusControl, IsAPlainTextInItsParent)
{
    QWidget parent;
    QLabel* status = UiKit::createStatusControl(QStringLiteral("<b>as typed</b>"), &parent);
    EXPECT_EQ(status->parentWidget(), &parent);
    EXPECT_EQ(status->text(), QStringLiteral("<b>as typed</b>"));
    // The text reads back the same in either format, so only this check shows that the tags are
    // displayed as typed and not turned into bold.
    EXPECT_EQ(status->textFormat(), Qt::PlainText);
    EXPECT_THROW(UiKit::createStatusControl(QString(), &parent), Core::IllegalArgument);
}

} // namespace
} // namespace Kelvane::Ui::LabelValueGridTests
