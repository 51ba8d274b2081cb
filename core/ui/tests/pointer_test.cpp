#include "uitestsupport.h"

#include <core/services/failures/failures.h>
#include <core/ui/actions/dragsupport.h>
#include <core/ui/actions/mousetracker.h>

#include <tests/support/qtprinters.h>

#include <QCoreApplication>
#include <QDrag>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QGuiApplication>
#include <QListWidget>
#include <QMimeData>
#include <QMouseEvent>
#include <QPointer>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTest>
#include <QTimer>
#include <QUrl>

#include <gtest/gtest.h>

namespace Kelvane::Ui {
namespace {

/// Writes what it sees: "s" for a drag start, "e" for a drag end, "T"/"F" for onMouse with
/// and without a drag.
class TracingTracker : public MouseTracker
{
public:
    QString trace;

protected:
    void onMouse(bool dragging, QMouseEvent&) override
    {
        trace += dragging ? QLatin1Char('T') : QLatin1Char('F');
    }
    void onDragStart(QMouseEvent&) override { trace += QLatin1Char('s'); }
    void onDragEnd(QMouseEvent&) override { trace += QLatin1Char('e'); }
};

class PointerTest : public Testing::UiTest
{
protected:
    void SetUp() override
    {
        control.resize(100, 100);
        control.show();
    }

    QWidget control;
};

TEST_F(PointerTest, OtherButtonsNeverDrag)
{
    TracingTracker tracker;
    tracker.attach(&control);
    QTest::mousePress(&control, Qt::RightButton, {}, QPoint(10, 10));
    QTest::mouseMove(&control, QPoint(20, 20));
    QTest::mouseRelease(&control, Qt::RightButton, {}, QPoint(20, 20));
    EXPECT_EQ(tracker.trace, QStringLiteral("FFF"));
}

TEST_F(PointerTest, TheLeftButtonDragsFromPressToRelease)
{
    TracingTracker tracker;
    tracker.attach(&control);
    QTest::mousePress(&control, Qt::LeftButton, {}, QPoint(10, 10));
    QTest::mouseMove(&control, QPoint(20, 20));
    QTest::mouseMove(&control, QPoint(30, 30));
    QTest::mouseRelease(&control, Qt::LeftButton, {}, QPoint(30, 30));
    EXPECT_EQ(tracker.trace, QStringLiteral("sTTTeF"));
    EXPECT_FALSE(tracker.isDragging());
}

TEST_F(PointerTest, ASecondLeftPressDuringADragStartsNone)
{
    TracingTracker tracker;
    tracker.attach(&control);
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(5, 5), QPointF(5, 5), Qt::LeftButton,
                      Qt::LeftButton, {});
    tracker.handleEvent(press);
    tracker.handleEvent(press);
    EXPECT_EQ(tracker.trace, QStringLiteral("sTT"));
}

TEST_F(PointerTest, ADetachedControlNoLongerReachesTheTracker)
{
    TracingTracker tracker;
    tracker.attach(&control);
    tracker.detach(&control);
    QTest::mousePress(&control, Qt::LeftButton, {}, QPoint(10, 10));
    QTest::mouseRelease(&control, Qt::LeftButton, {}, QPoint(10, 10));
    EXPECT_TRUE(tracker.trace.isEmpty());
}

TEST_F(PointerTest, FollowsAScrollAreaThroughItsViewport)
{
    QListWidget list;
    list.resize(100, 100);
    list.show();
    TracingTracker tracker;
    tracker.attach(&list);
    QTest::mouseClick(list.viewport(), Qt::LeftButton, {}, QPoint(10, 10));
    EXPECT_EQ(tracker.trace, QStringLiteral("sTeF"));
}

/// Takes what is dropped and can refuse drags.
class CollectingTarget : public DropTargetListener
{
public:
    void dragEnter(QDragEnterEvent& event) override
    {
        ++entered;
        if (refuse)
            event.ignore();
    }
    void drop(QDropEvent& event) override { dropped << DragSupport::localFiles(*event.mimeData()); }

    int entered = 0;
    bool refuse = false;
    QStringList dropped;
};

TEST_F(PointerTest, ADropTargetTakesFilesAsLocalPaths)
{
    CollectingTarget listener;
    DropTarget* target = DragSupport::dropTarget(&control, Qt::CopyAction | Qt::LinkAction,
                                                 QStringList {DragSupport::URI_LIST}, &listener);
    EXPECT_EQ(target->parent(), &control);
    EXPECT_TRUE(control.acceptDrops());

    const std::unique_ptr<QMimeData> files = DragSupport::fileData(
        {QStringLiteral("/tmp/one file.txt"), QStringLiteral("/tmp/\u4e2d.txt")});
    QDragEnterEvent enter(QPoint(5, 5), Qt::CopyAction | Qt::MoveAction, files.get(),
                          Qt::LeftButton, {});
    QApplication::sendEvent(&control, &enter);
    EXPECT_TRUE(enter.isAccepted());
    EXPECT_EQ(enter.dropAction(), Qt::CopyAction);
    EXPECT_EQ(listener.entered, 1);

    QDropEvent drop(QPointF(5, 5), Qt::MoveAction | Qt::CopyAction, files.get(), Qt::LeftButton,
                    {});
    QApplication::sendEvent(&control, &drop);
    EXPECT_EQ(
        listener.dropped,
        (QStringList {QStringLiteral("/tmp/one file.txt"), QStringLiteral("/tmp/\u4e2d.txt")}));

    QMimeData text;
    text.setText(QStringLiteral("/tmp/one file.txt"));
    QDragEnterEvent plain(QPoint(5, 5), Qt::CopyAction, &text, Qt::LeftButton, {});
    QApplication::sendEvent(&control, &plain);
    EXPECT_FALSE(plain.isAccepted()) << "text is not one of the target's formats";
    QDragEnterEvent moveOnly(QPoint(5, 5), Qt::MoveAction, files.get(), Qt::LeftButton, {});
    QApplication::sendEvent(&control, &moveOnly);
    EXPECT_FALSE(moveOnly.isAccepted()) << "moving is not one of the target's actions";
    EXPECT_EQ(listener.entered, 1);
}

TEST_F(PointerTest, DraggedFilesLeaveAsAUriListAndPlainText)
{
    const std::unique_ptr<QMimeData> data
        = DragSupport::fileData({QStringLiteral("/a/b.txt"), QStringLiteral("/c d/e.txt")});
    EXPECT_TRUE(data->hasFormat(DragSupport::URI_LIST));
    EXPECT_EQ(data->text(), QStringLiteral("/a/b.txt\n/c d/e.txt"));
    EXPECT_EQ(data->urls(),
              (QList<QUrl> {QUrl::fromLocalFile(QStringLiteral("/a/b.txt")),
                            QUrl::fromLocalFile(QStringLiteral("/c d/e.txt"))}));

    QMimeData mixed;
    mixed.setUrls({QUrl(QStringLiteral("https://example.org/x.txt")),
                   QUrl::fromLocalFile(QStringLiteral("/local.txt"))});
    EXPECT_EQ(DragSupport::localFiles(mixed), QStringList {QStringLiteral("/local.txt")});
}

/// Refuses every drag and counts the attempts.
class RefusingSource : public DragSourceListener
{
public:
    bool dragStart(QWidget*, const QPoint& position) override
    {
        startedAt = position;
        ++starts;
        return false;
    }
    std::unique_ptr<QMimeData> dragSetData(QWidget*) override { return nullptr; }

    int starts = 0;
    QPoint startedAt;
};

TEST_F(PointerTest, ADragSourceAsksBeforeDragging)
{
    RefusingSource listener;
    DragSource* source = DragSupport::dragSource(&control, Qt::CopyAction,
                                                 QStringList {DragSupport::URI_LIST}, &listener);
    EXPECT_EQ(source->parent(), &control);
    QTest::mousePress(&control, Qt::LeftButton, {}, QPoint(10, 10));
    QTest::mouseMove(&control, QPoint(11, 10));
    EXPECT_EQ(listener.starts, 0) << "not yet moved by the start distance";
    QMouseEvent move(QEvent::MouseMove, QPointF(60, 60), QPointF(60, 60), Qt::NoButton,
                     Qt::LeftButton, {});
    QApplication::sendEvent(&control, &move);
    EXPECT_EQ(listener.starts, 1);
    EXPECT_EQ(listener.startedAt, QPoint(10, 10));
    QTest::mouseRelease(&control, Qt::LeftButton, {}, QPoint(60, 60));
}

/// Gives a file to drag and, once the drag runs, deletes the control it starts from, as a
/// command that closes the window does.
class ControlDeletingSource : public DragSourceListener
{
public:
    std::unique_ptr<QMimeData> dragSetData(QWidget* control) override
    {
        QTimer::singleShot(0, control, [this, control] {
            deletedInDrag = true;
            delete control;
            // The user lets go of the button.
            QDrag::cancel();
        });
        return DragSupport::fileData({QStringLiteral("/a/b.txt")});
    }
    void dragFinished(QWidget*, Qt::DropAction) override { ++finished; }

    bool deletedInDrag = false;
    int finished = 0;
};

TEST_F(PointerTest, AControlDeletedDuringItsDragIsNotTouchedAfterwards)
{
    // The offscreen platform ends a drag at once; the minimal one runs the drag's own event
    // loop as a desktop does. So this runs once more in a child on that platform, where the
    // address checker sees any read of the deleted source.
    const QString child = QStringLiteral("KELVANE_DRAG_LOOP_CHILD");
    if (QGuiApplication::platformName() != QStringLiteral("minimal")) {
        ASSERT_TRUE(qEnvironmentVariableIsEmpty("KELVANE_DRAG_LOOP_CHILD"));
        QProcess process;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("minimal"));
        environment.insert(child, QStringLiteral("1"));
        process.setProcessEnvironment(environment);
        process.setProcessChannelMode(QProcess::MergedChannels);
        process.start(QCoreApplication::applicationFilePath(),
                      {QStringLiteral("--gtest_filter=PointerTest."
                                      "AControlDeletedDuringItsDragIsNotTouchedAfterwards")});
        ASSERT_TRUE(process.waitForFinished(60000)) << "the drag never ended";
        const QString output = QString::fromLocal8Bit(process.readAll());
        EXPECT_EQ(process.exitStatus(), QProcess::NormalExit) << output.toStdString();
        EXPECT_EQ(process.exitCode(), 0) << output.toStdString();
        EXPECT_TRUE(output.contains(QStringLiteral("[  PASSED  ] 1 test"))) << output.toStdString();
        return;
    }
    ControlDeletingSource listener;
    QPointer<QWidget> owner = new QWidget;
    owner->resize(100, 100);
    owner->show();
    DragSupport::dragSource(owner, Qt::CopyAction, QStringList {DragSupport::URI_LIST}, &listener);
    QTest::mousePress(owner, Qt::LeftButton, {}, QPoint(10, 10));
    QMouseEvent move(QEvent::MouseMove, QPointF(60, 60), QPointF(60, 60), Qt::NoButton,
                     Qt::LeftButton, {});
    QApplication::sendEvent(owner, &move);
    EXPECT_TRUE(listener.deletedInDrag);
    EXPECT_TRUE(owner.isNull());
    EXPECT_EQ(listener.finished, 0) << "a control that is gone hears of no end";
}

TEST_F(PointerTest, RefusesAMissingTransferList)
{
    CollectingTarget target;
    RefusingSource source;
    EXPECT_THROW(DragSupport::dropTarget(&control, Qt::CopyAction, std::nullopt, &target),
                 Core::IllegalArgument);
    EXPECT_THROW(DragSupport::dragSource(&control, Qt::CopyAction, std::nullopt, &source),
                 Core::IllegalArgument);
    EXPECT_FALSE(control.acceptDrops()) << "nothing was set";
    EXPECT_TRUE(control.findChildren<DropTarget*>().isEmpty());
}

} // namespace
} // namespace Kelvane::Ui
