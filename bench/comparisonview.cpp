// Opens one comparison of the files in the workbench window, the way the program will once
// its command line can: starts the program's bundles (the data folder under $HOME), makes
// the file associations, opens a workbench window with the panel tool bar, lets the file
// associations choose the differ (chooseDiffer) and opens the comparison in a tab
// (openComparisonPart). For looking at comparisons, and for screenshots under Xvfb:
//
//     comparisonview [--also FILE,FILE...] [--reactivate-after MS] [--quit-after MS] FILE...
//
// --also opens a further comparison of the comma-separated files in a tab of its own (it
// becomes the active one); --reactivate-after tells the window, after that many
// milliseconds, that it became the active window again (as when the user comes back to the
// program: the active comparison checks its inputs); --quit-after closes the window after
// that many milliseconds.

#include <core/compare/choice/associationtable.h>
#include <core/compare/choice/choiceui.h>
#include <core/compare/choice/comparisonpanel.h>
#include <core/compare/choice/comparisonpart.h>
#include <core/compare/differ.h>
#include <core/compare/differchoice.h>
#include <core/compare/differdescriptor.h>
#include <core/compare/fileassociations.h>
#include <core/services/plugin/corebundleactivator.h>
#include <core/services/plugin/lastrunversion.h>
#include <core/services/plugin/runningversion.h>
#include <core/services/vfs/fileentry.h>
#include <core/services/vfs/fileitem.h>
#include <core/tree/local/localfilesystemtype.h>
#include <core/ui/problems/showproblem.h>

#include <platform/framework.h>
#include <platform/workbench/actionbaradvisor.h>
#include <platform/workbench/windowadvisor.h>
#include <platform/workbench/windowconfigurer.h>
#include <platform/workbench/workbench.h>
#include <platform/workbench/workbenchadvisor.h>
#include <platform/workbench/workbenchwindow.h>

#include <QApplication>
#include <QCommandLineParser>
#include <QFileInfo>
#include <QMenuBar>
#include <QTimer>
#include <QToolBar>

#include <cstdio>

using namespace Kelvane;

namespace {

/// A main window like the program's: a File menu with Exit, a first tool bar with the
/// window's own actions, and the panel tool bar that the workbench adds after it.
class ViewActionBarAdvisor : public Workbench::ActionBarAdvisor
{
public:
    using ActionBarAdvisor::ActionBarAdvisor;
    void makeActions(Workbench::WorkbenchWindow& window) override
    {
        m_exit = new QAction(QStringLiteral("Exit"), &window);
        QObject::connect(m_exit, &QAction::triggered, &window,
                         [&window] { window.getWorkbench().close(); });
        m_preferences = window.getPreferencesAction();
    }
    void fillMenuBar(QMenuBar& menuBar) override
    {
        QMenu* file = menuBar.addMenu(QStringLiteral("&File"));
        file->addAction(m_exit);
    }
    void fillCoolBar(Workbench::WorkbenchWindow& window) override
    {
        QToolBar* main = window.addToolBar(QStringLiteral("Main"));
        main->setObjectName(QStringLiteral("mainToolBar"));
        if (m_preferences)
            main->addAction(m_preferences);
    }

private:
    QAction* m_exit = nullptr;
    QAction* m_preferences = nullptr;
};

class ViewWindowAdvisor : public Workbench::WindowAdvisor
{
public:
    using WindowAdvisor::WindowAdvisor;
    void preWindowOpen() override
    {
        getWindowConfigurer().setInitialSize(QSize(1000, 640));
        getWindowConfigurer().setTitle(QStringLiteral("Kelvane"));
    }
    std::unique_ptr<Workbench::ActionBarAdvisor>
    createActionBarAdvisor(Workbench::WindowConfigurer& configurer) override
    {
        return std::make_unique<ViewActionBarAdvisor>(configurer);
    }
};

class ViewWorkbenchAdvisor : public Workbench::WorkbenchAdvisor
{
public:
    /// Runs once the window is open.
    std::function<void()> started;
    void postStartup() override
    {
        if (started)
            started();
    }
    std::unique_ptr<Workbench::WindowAdvisor>
    createWindowAdvisor(Workbench::WindowConfigurer& configurer) override
    {
        return std::make_unique<ViewWindowAdvisor>(configurer);
    }
    void eventLoopException(std::exception_ptr failure) override { Ui::showProblem(failure); }
};

/// Opens a comparison of the files with the differ the associations choose.
void openComparison(const QStringList& files)
{
    Compare::FileItems items;
    for (const QString& file : files)
        items.append(Core::FileItem(
            Tree::LocalFileSystemType::localItemPath(QFileInfo(file).absoluteFilePath())));
    const Compare::FileEntries entries = Core::FileEntry::toFileEntries(items);
    const Compare::DifferChoice choice
        = Compare::FileAssociations::instance()->chooseDiffer(entries);
    std::fprintf(stderr, "Comparing %lld inputs with %s\n", static_cast<long long>(items.size()),
                 qPrintable(choice.descriptor().id()));
    choice.descriptor().differ().openComparisonPart(items, choice);
}

} // namespace

int main(int argc, char** argv)
{
    QApplication application(argc, argv);
    QCommandLineParser parser;
    parser.addHelpOption();
    const QCommandLineOption also(QStringLiteral("also"),
                                  QStringLiteral("Opens a further comparison of the files."),
                                  QStringLiteral("files"));
    const QCommandLineOption quitAfter(QStringLiteral("quit-after"),
                                       QStringLiteral("Closes the window after MS ms."),
                                       QStringLiteral("ms"));
    const QCommandLineOption reactivateAfter(
        QStringLiteral("reactivate-after"),
        QStringLiteral("Tells the window after MS ms that it became active again."),
        QStringLiteral("ms"));
    parser.addOptions({also, quitAfter, reactivateAfter});
    parser.addPositionalArgument(QStringLiteral("files"), QStringLiteral("The inputs."));
    parser.process(application);
    const QStringList files = parser.positionalArguments();
    if (files.isEmpty()) {
        std::fputs("Give the files to compare.\n", stderr);
        return 2;
    }

    Platform::Framework framework(Platform::Framework::installedBundleFolder());
    framework.start();
    Ui::installProblemHook();
    Choice::installChoiceUi();
    Choice::installAssociationEditors();
    if (!Core::CoreBundleActivator::bundleContext()) {
        std::fputs("The core bundle did not start.\n", stderr);
        return 1;
    }
    Compare::FileAssociations::setInstance(std::make_shared<Compare::FileAssociations>(
        Core::CoreBundleActivator::coreFolder() + u'/' + Compare::FileAssociations::FILE_NAME,
        Core::CoreBundleActivator::lastRunVersion().previousVersion(),
        Core::RunningVersion::version()));

    ViewWorkbenchAdvisor advisor;
    Workbench::Workbench workbench(advisor);
    Compare::ComparisonPart::install(workbench);
    int status = 0;
    advisor.started = [&] {
        try {
            openComparison(files);
            for (const QString& more : parser.values(also))
                openComparison(more.split(u','));
        } catch (...) {
            Ui::showProblem(std::current_exception());
            status = 1;
        }
    };
    if (parser.isSet(reactivateAfter)) {
        QTimer::singleShot(parser.value(reactivateAfter).toInt(), &workbench, [&workbench] {
            for (Workbench::WorkbenchWindow* window : workbench.getWorkbenchWindows())
                Q_EMIT window->activated();
        });
    }
    if (parser.isSet(quitAfter))
        QTimer::singleShot(parser.value(quitAfter).toInt(), &workbench,
                           [&workbench] { workbench.close(); });
    const int result = workbench.run();
    return status != 0 ? status : result;
}
