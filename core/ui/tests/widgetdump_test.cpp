/*
 * Tests the widget dump view against real widgets: the text it writes about one widget, and the
 * background colours it lays over that widget and its ancestors. The fixture builds the view
 * inside a shown host window; the tests then call the view directly or send it input through the
 * application, and compare palettes, text or the polling state. Painting lasts until the colours
 * are restored or another widget is dumped, so what a widget looked like has to be recorded before
 * the dump. Teardown destroys the view ahead of its host and then lets the base fixture remove
 * leftover windows.
 */
#include "uitestsupport.h"

#include <core/ui/diagnostics/widgetdumpview.h>

#include <tests/support/nestedloopprobe.h>

#include <QAction>
#include <QApplication>
#include <QFrame>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QTextEdit>
#include <QTimer>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <memory>

namespace Kelvane::Ui {
namespace {

class WidgetDumpTest : public Testing::UiTest
{
protected:
    WidgetDumpTest()
    {
        m_host->resize(400, 300);
        m_view->createPartControl(m_host.get());
        m_host->show();
        // Delivers the pending show events, so that a test starts with a visible, polling view.
        QCoreApplication::processEvents();
    }

    void TearDown() override
    {
        // The view goes before the host that holds its controls. Resetting a pointer that a test
        // has already reset does nothing, so a test may close the view itself.
        m_view.reset();
        m_host.reset();
        UiTest::TearDown();
    }

    /// A chain of `depth` frames below a window, each in a one-cell grid; the innermost
    /// is returned.
    static QWidget* nest(QWidget& window, int depth)
    {
        QWidget* outer = &window;
        for (int i = 0; i < depth; ++i) {
            // The new frame becomes the outer widget of the next round and gets its own grid
            // there. A depth of 3 gives three frames and, with the window, a chain of four
            // widgets; the innermost has no layout.
            auto* inner = new QFrame(outer);
            auto* grid = new QGridLayout(outer);
            grid->addWidget(inner, 0, 0);
            outer = inner;
        }
        return outer;
    }

    /// What painting changes and restoring must give back.
    struct Looks
    {
        // Set when the widget has a palette of its own rather than an inherited one. Equal colours
        // alone would not show that painting had left an explicit palette behind.
        bool ownPalette;
        bool autoFill;
        QRgb window;
        QRgb text;
        bool operator==(const Looks&) const = default;
    };
    static Looks looks(const QWidget& widget)
    {
        return {widget.testAttribute(Qt::WA_SetPalette), widget.autoFillBackground(),
                widget.palette().color(QPalette::Window).rgb(),
                widget.palette().color(QPalette::WindowText).rgb()};
    }

    static QColor windowColor(const QWidget& widget)
    {
        return widget.palette().color(QPalette::Window);
    }

    static void release(QWidget& target, int key, Qt::KeyboardModifiers modifiers)
    {
        // sendEvent delivers before it returns, so the event can live on the stack and the caller
        // can check the effect at once. It also passes through the application's event filters.
        QKeyEvent event(QEvent::KeyRelease, key, modifiers);
        QApplication::sendEvent(&target, &event);
    }

    std::unique_ptr<QWidget> m_host = std::make_unique<QWidget>();
    std::unique_ptr<WidgetDumpView> m_view = std::make_unique<WidgetDumpView>();
};

TEST_F(WidgetDumpTest, AWidgetAndItsAncestorsArePaintedByDepthAndGetTheirColoursBackExactly)
{
    QWidget window;
    // Thirteen frames and the window make fourteen widgets, two more than there are colours, so
    // the chain is long enough to see the colours start again.
    QWidget* inner = nest(window, 13);
    std::vector<QWidget*> chain;
    for (QWidget* up = inner; up; up = up->parentWidget())
        chain.push_back(up);
    ASSERT_EQ(chain.size(), 14U);
    // One ancestor gets a palette and a filled background of its own, so that restoring is checked
    // against explicit settings as well as inherited ones.
    QWidget* styled = chain[3];
    QPalette own = styled->palette();
    own.setColor(QPalette::Window, Qt::darkGray);
    styled->setPalette(own);
    styled->setAutoFillBackground(true);
    // Taken after the styling, since this is the state that restoring has to reach.
    std::vector<Looks> before;
    for (const QWidget* widget : chain)
        before.push_back(looks(*widget));
    EXPECT_FALSE(before[0].ownPalette);
    EXPECT_TRUE(before[3].ownPalette);

    m_view->dumpWidget(inner);
    for (std::size_t depth = 0; depth < chain.size(); ++depth) {
        SCOPED_TRACE(depth);
        // The chain starts at the dumped widget, so the index is the number of levels up from it:
        // 0 for the innermost frame, 13 for the window.
        EXPECT_EQ(windowColor(*chain[depth]), WidgetDumpView::depthColor(static_cast<int>(depth)));
        EXPECT_TRUE(chain[depth]->autoFillBackground());
    }
    // Twelve colours repeat: the ancestor twelve levels up shares the widget's.
    EXPECT_EQ(windowColor(*chain[12]), windowColor(*chain[0]));
    const QString text = m_view->text()->toPlainText();
    EXPECT_TRUE(text.startsWith(QStringLiteral("QFrame, window handle ")
                                + QString::number(WidgetDumpView::handleOf(*inner))))
        << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("cell 0,0 span 1x1"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("QGridLayout margins"))) << text.toStdString();
    // Describing the handle must not turn a plain child into a native window, as QWidget::winId()
    // would.
    EXPECT_FALSE(inner->testAttribute(Qt::WA_NativeWindow));

    m_view->restoreColors();
    for (std::size_t depth = 0; depth < chain.size(); ++depth) {
        SCOPED_TRACE(depth);
        EXPECT_EQ(looks(*chain[depth]), before[depth]);
    }
}

TEST_F(WidgetDumpTest, TheSameWidgetAgainRewritesNothingAndAnotherRepaintsAfterRestoring)
{
    QWidget window;
    auto* layout = new QVBoxLayout(&window);
    auto* first = new QLabel(QStringLiteral("first"), &window);
    auto* second = new QLabel(QStringLiteral("second"), &window);
    layout->addWidget(first);
    layout->addWidget(second, 2);

    m_view->dumpWidget(first);
    // A document's revision changes with its edits, so an equal number after the second dump shows
    // that the text was left alone. Comparing the text could not tell that from writing the same
    // words again.
    const int revision = m_view->text()->document()->revision();
    m_view->dumpWidget(first);
    EXPECT_EQ(m_view->text()->document()->revision(), revision);

    m_view->dumpWidget(second);
    EXPECT_FALSE(first->testAttribute(Qt::WA_SetPalette));
    EXPECT_EQ(windowColor(*second), WidgetDumpView::depthColor(0));
    const QString text = m_view->text()->toPlainText();
    // The second label is at index 1 of the box layout and was added with stretch 2.
    EXPECT_TRUE(text.contains(QStringLiteral("item 1 stretch 2"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("shape NoFrame"))) << text.toStdString();
}

TEST_F(WidgetDumpTest, AWidgetDeletedWhilePaintedIsSkippedWhenColoursGoBack)
{
    QWidget window;
    QWidget* inner = nest(window, 3);
    QWidget* parent = inner->parentWidget();
    m_view->dumpWidget(inner);
    // The dump painted this frame and its ancestors. Once it is deleted only the ancestors can be
    // restored, and the next call has to get past the missing one.
    delete inner;
    m_view->restoreColors();
    EXPECT_FALSE(parent->testAttribute(Qt::WA_SetPalette));
    m_view.reset(); // restores nothing twice
}

TEST_F(WidgetDumpTest, AltShiftPeriodTogglesWhateverTheLayoutReportsAndNothingOnceClosed)
{
    QWidget window;
    ASSERT_TRUE(m_view->toggle()->isChecked());
    EXPECT_TRUE(m_view->isPolling());
    // With Shift held, a keyboard layout may report the key as the period or as the greater-than
    // sign, so both have to work. Each round releases the key twice, off and on again, and so
    // leaves the state that the next round expects.
    for (const int key : {int(Qt::Key_Greater), int(Qt::Key_Period)}) {
        SCOPED_TRACE(key);
        release(window, key, Qt::AltModifier | Qt::ShiftModifier);
        EXPECT_FALSE(m_view->toggle()->isChecked());
        EXPECT_FALSE(m_view->isPolling());
        release(window, key, Qt::AltModifier | Qt::ShiftModifier);
        EXPECT_TRUE(m_view->toggle()->isChecked());
        EXPECT_TRUE(m_view->isPolling());
    }
    release(window, Qt::Key_Period, Qt::AltModifier);
    EXPECT_TRUE(m_view->toggle()->isChecked());

    m_view.reset();
    m_host.reset();
    release(window, Qt::Key_Greater, Qt::AltModifier | Qt::ShiftModifier); // no view to reach
}

TEST_F(WidgetDumpTest, PollingRunsOnlyWhileTheViewIsVisible)
{
    EXPECT_TRUE(m_view->isPolling());
    m_host->hide();
    // Pending events are handled before the check, so the result does not depend on whether the
    // view reacts at once or through a queued event.
    QCoreApplication::processEvents();
    EXPECT_FALSE(m_view->isPolling());
    m_host->show();
    QCoreApplication::processEvents();
    EXPECT_TRUE(m_view->isPolling());
}

TEST_F(WidgetDumpTest, TheContextMenuOpensWithoutWaitingAndOffersTheToggle)
{
    // A loop run inside the request would run this timer before it returns.
    Kelvane::Testing::NestedLoopProbe probe([&] {
        for (auto* menu : m_view->text()->findChildren<QMenu*>())
            menu->close();
    });
    Q_EMIT m_view->text()->customContextMenuRequested(QPoint(5, 5));
    probe.callReturned();
    // Opening the menu must not spin an event loop of its own, as QMenu::exec() would.
    EXPECT_FALSE(probe.ranNested());
    const QList<QMenu*> menus = m_view->text()->findChildren<QMenu*>();
    ASSERT_EQ(menus.size(), 1);
    EXPECT_TRUE(menus.front()->isVisible());
    EXPECT_TRUE(menus.front()->actions().contains(m_view->toggle()));
    menus.front()->close();
}

TEST_F(WidgetDumpTest, StyleTextNamesTheWindowFlagsAndTheFrame)
{
    QFrame frame(nullptr, Qt::Tool);
    frame.setFrameStyle(QFrame::Box | QFrame::Sunken);
    const QString style = m_view->styleText(frame);
    EXPECT_TRUE(style.contains(QStringLiteral("Tool"))) << style.toStdString();
    EXPECT_TRUE(style.contains(QStringLiteral("shape Box"))) << style.toStdString();
    EXPECT_TRUE(style.contains(QStringLiteral("shadow Sunken"))) << style.toStdString();
}

} // namespace
} // namespace Kelvane::Ui
