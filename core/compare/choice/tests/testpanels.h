#pragma once
// A host and panels over real inputs for the tests of the comparison panels and parts.
#include <core/compare/choice/comparisonhost.h>
#include <core/compare/choice/comparisonsteps.h>
#include <core/compare/choice/contentcomparisonpanel.h>
#include <core/compare/choice/splitcomparisonpanel.h>

#include <core/compare/comparisontoolarge.h>
#include <core/services/failures/failures.h>
#include <core/services/tasks/loadingtask.h>
#include <core/services/tasks/sequencetask.h>
#include <core/services/vfs/streamentry.h>
#include <tests/support/testsync.h>

#include <QAction>
#include <QLabel>
#include <QMap>
#include <QThread>
#include <QToolBar>
#include <QVBoxLayout>

namespace Kelvane::Compare::TestPanels {

using namespace Qt::StringLiterals;

/// A host that is a window with a tool bar above the content.
class TestHost : public ComparisonHost
{
public:
    TestHost()
    {
        auto* layout = new QVBoxLayout(&window);
        layout->addWidget(&bar);
        layout->addWidget(&content);
    }
    void close() override { ++closed; }
    QWidget& keyBindings() override { return window; }
    QString title() const override { return shownTitle; }
    QWidget& contentParent() override { return content; }
    QToolBar& toolBar() override { return bar; }
    bool isDirty() const override { return dirty; }
    void setDirty(bool value) override { dirty = value; }
    void setTitleImage(const QString& key) override { image = key; }
    void setTitle(const QString& text) override { shownTitle = text; }
    void bringToFront() override { }
    void setToolTip(const QString& text) override { toolTip = text; }

    QWidget window;
    QToolBar bar {&window};
    QWidget content {&window};
    QString shownTitle;
    QString toolTip;
    QString image;
    bool dirty = false;
    int closed = 0;
};

/// A text panel whose content is the loaded bytes, which a test may edit.
class TestContentPanel : public ContentComparisonPanel
{
public:
    TestContentPanel(ComparisonHost& host, const FileItems& inputs, const DifferChoice& choice)
        : ContentComparisonPanel(host, inputs, choice)
        , own(new QAction(u"Own"_s, this))
    {
        own->setShortcut(QKeySequence(Qt::Key_F7));
        createPanelControls();
    }
    QByteArray text(int index) const { return edited.value(index); }
    void edit(int index, const QByteArray& bytes)
    {
        edited[index] = bytes;
        setInputDirty(true, index);
    }

    QAction* own;
    QMap<int, QByteArray> edited;
    std::shared_ptr<QList<QByteArray>> loaderRead;

protected:
    /// The inherited load, behind `loadGate` when a test set one.
    std::shared_ptr<Core::TaskBase> createLoadingTask() override
    {
        std::shared_ptr<Core::TaskBase> load = ContentComparisonPanel::createLoadingTask();
        if (const std::shared_ptr<Core::Testing::Gate> gate = loadGate) {
            auto gated = std::make_shared<Core::SequenceTask>();
            gated->setSteps(
                {std::make_shared<Core::LoadingTask>([gate] { (void)gate->waitOpen(); }), load},
                {1.0, 1.0});
            load = gated;
        }
        lastLoad = load;
        return load;
    }
    void createContents(QWidget& area) override
    {
        if (contentWidgets == 1) {
            new QLabel(u"content"_s, &area);
        } else {
            // As real panels do: the layout first, then the widgets it holds.
            auto* layout = new QVBoxLayout(&area);
            for (int i = 0; i < contentWidgets; ++i)
                layout->addWidget(new QLabel(u"content"_s, &area));
        }
        for (int i = 0; i < inputs().size(); ++i)
            edited[i] = loaderRead->value(i);
        setContributions({own});
    }
    QString titleImage() const override { return u"comparison.svg"_s; }
    /// Reads every input through what the input steps read, on the loading thread.
    std::shared_ptr<Core::TaskBase> createLoader() override
    {
        const int delay = loaderDelayMs;
        const bool tooLarge = loaderTooLarge;
        auto read = std::make_shared<QList<QByteArray>>();
        loaderRead = read;
        return std::make_shared<Core::LoadingTask>(
            [delay, tooLarge, read, loaded = loadedContents()] {
                if (delay > 0)
                    QThread::msleep(delay);
                if (tooLarge)
                    throw ComparisonTooLarge(2'000'000, 3, u"lines"_s);
                for (int i = 0; i < loaded->size(); ++i)
                    read->append(loaded->content(i)->openInput()->readAll());
            });
    }
    void writeContent(QIODevice& stream, int index) override
    {
        stream.write(edited[index]);
        if (diskFull)
            throw Core::CoreFailure(u"No space left on device"_s);
    }

public:
    bool diskFull = false;
    /// The task of the latest load.
    std::shared_ptr<Core::TaskBase> lastLoad;
    /// When set, the loads of panels made from now on start only once it is open, before
    /// any input is recorded.
    static inline std::shared_ptr<Core::Testing::Gate> loadGate;
    /// How long the differ's own loading takes in panels made from now on.
    static inline int loaderDelayMs = 0;
    /// Whether the differ's own loading in panels made from now on finds too much to compare.
    static inline bool loaderTooLarge = false;
    /// How many widgets the content of panels made from now on holds.
    static inline int contentWidgets = 1;
};

class TestSplitPanel : public SplitComparisonPanel
{
public:
    TestSplitPanel(ComparisonHost& host, const FileItems& inputs, const DifferChoice& choice)
        : SplitComparisonPanel(host, inputs, choice)
    {
        createPanelControls();
    }

protected:
    void createContents(QWidget&) override { }
    QString titleImage() const override { return u"comparison.svg"_s; }
    std::shared_ptr<Core::TaskBase> createContentLoader() override
    {
        return std::make_shared<Core::LoadingTask>([] {});
    }
};

} // namespace Kelvane::Compare::TestPanels
