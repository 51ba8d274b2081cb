// Shows the program's own file dialogs, for looking at them and for screenshots under Xvfb:
// starts the program's bundles (the data folder under $HOME) so that every file system and
// differ is there, then opens one dialog.
//
//     browserview browse [--type TEXT] [--up] [PATH]   a browse window (at $HOME without PATH);
//                                                      --type types TEXT into its location
//                                                      bar (printing the completion list;
//                                                      --grab PNG saves the window with it),
//                                                      --up presses Up once it shows
//     browserview save FOLDER NAME                     the save-as dialog with NAME preset
//     browserview overwrite TARGET SOURCE              the question before TARGET is replaced
//
// --quit-after MS closes everything after that many milliseconds.

#include <core/compare/choice/choiceui.h>
#include <core/compare/choice/savetargetchooser.h>
#include <core/compare/fileassociations.h>
#include <core/services/plugin/corebundleactivator.h>
#include <core/services/plugin/lastrunversion.h>
#include <core/services/plugin/runningversion.h>
#include <core/services/vfs/itempath.h>
#include <core/tree/local/localfilesystemtype.h>
#include <core/tree/ui/filebrowserpanel.h>
#include <core/tree/ui/filechooserdialog.h>
#include <core/tree/ui/filetablepanel.h>
#include <core/tree/ui/locationbar.h>
#include <core/tree/ui/pathcompletionpopup.h>
#include <core/tree/ui/pathinputfield.h>
#include <core/ui/problems/showproblem.h>
#include <platform/framework.h>

#include <QAction>
#include <QApplication>
#include <QCommandLineParser>
#include <QFileInfo>
#include <QLineEdit>
#include <QPainter>
#include <QPixmap>
#include <QTimer>

#include <cstdio>

using namespace Kelvane;

namespace {

Core::FileItem localItem(const QString& path)
{
    return Core::FileItem(
        Tree::LocalFileSystemType::localItemPath(QFileInfo(path).absoluteFilePath()));
}

} // namespace

int main(int argc, char** argv)
{
    QApplication application(argc, argv);
    QCommandLineParser parser;
    parser.addHelpOption();
    const QCommandLineOption quitAfter(QStringLiteral("quit-after"),
                                       QStringLiteral("Closes everything after MS ms."),
                                       QStringLiteral("ms"));
    const QCommandLineOption type(QStringLiteral("type"),
                                  QStringLiteral("Types the text into the location bar."),
                                  QStringLiteral("text"));
    const QCommandLineOption up(QStringLiteral("up"), QStringLiteral("Presses Up once."));
    const QCommandLineOption grab(QStringLiteral("grab"),
                                  QStringLiteral("Saves what the window paints after typing."),
                                  QStringLiteral("png"));
    parser.addOptions({quitAfter, type, up, grab});
    parser.addPositionalArgument(QStringLiteral("what"),
                                 QStringLiteral("browse, save or overwrite, and their paths"));
    parser.process(application);
    const QStringList arguments = parser.positionalArguments();
    if (arguments.isEmpty()) {
        std::fputs("Give browse, save or overwrite.\n", stderr);
        return 2;
    }

    Platform::Framework framework(Platform::Framework::installedBundleFolder());
    framework.start();
    Ui::installProblemHook();
    Choice::installChoiceUi();
    if (!Core::CoreBundleActivator::bundleContext()) {
        std::fputs("The core bundle did not start.\n", stderr);
        return 1;
    }
    Compare::FileAssociations::setInstance(std::make_shared<Compare::FileAssociations>(
        Core::CoreBundleActivator::coreFolder() + u'/' + Compare::FileAssociations::FILE_NAME,
        Core::CoreBundleActivator::lastRunVersion().previousVersion(),
        Core::RunningVersion::version()));
    Tree::FileChooserDialogVariant::installAsSaveTargetChooser();

    const QString what = arguments.front();
    QWidget* shown = nullptr;
    if (what == u"browse") {
        const std::optional<Core::FileItem> start = arguments.size() > 1
            ? std::optional<Core::FileItem>(localItem(arguments[1]))
            : std::nullopt;
        auto* browser = Tree::FileChooserDialog::openBrowserWindow(start, nullptr);
        shown = browser;
        if (parser.isSet(up))
            QTimer::singleShot(700, browser, [browser] {
                browser->panel()->locationBar()->upAction()->trigger();
            });
        if (parser.isSet(type)) {
            const QString text = parser.value(type);
            QTimer::singleShot(900, browser, [browser, text] {
                QLineEdit* field = browser->panel()->locationBar()->field();
                field->setFocus();
                field->selectAll();
                field->insert(text);
            });
            // The list of the completion is a window of the tool-tip kind, which a screen
            // capture under Xvfb without a compositor shows black; --grab saves what the
            // program paints, the list drawn over the window where it shows.
            const QString grabFile = parser.value(grab);
            QTimer::singleShot(2500, browser, [browser, grabFile] {
                Tree::FileBrowserPanel* panel = browser->panel();
                Tree::PathCompletionPopup* completion = panel->locationBar()->completion();
                std::fprintf(stderr, "shown: %s (%d rows); completion: %d candidates, %s\n",
                             qPrintable(panel->currentFolder()->path().text()),
                             panel->fileTable()->model()->size(), completion->rowCount(),
                             completion->isShowing() ? "showing" : "hidden");
                for (int row = 0; row < completion->rowCount(); ++row)
                    std::fprintf(stderr, "  %s\n",
                                 qPrintable(completion->labelOf(completion->elementAt(row))));
                if (grabFile.isEmpty())
                    return;
                QPixmap picture = browser->grab();
                if (QWidget* popup = completion->popupShell(); popup && popup->isVisible()) {
                    QPainter painter(&picture);
                    painter.drawPixmap(browser->mapFromGlobal(popup->mapToGlobal(QPoint(0, 0))),
                                       popup->grab());
                }
                picture.save(grabFile);
            });
        }
    } else if (what == u"save" && arguments.size() == 3) {
        auto* dialog = new Tree::FileChooserDialogVariant(nullptr, localItem(arguments[1]),
                                                          localItem(arguments[1]));
        dialog->setAttribute(Qt::WA_DeleteOnClose);
        dialog->buildShellDialog();
        dialog->setInitialName(arguments[2]);
        shown = dialog;
    } else if (what == u"overwrite" && arguments.size() == 3) {
        auto* dialog
            = new Tree::OverwriteDialog(nullptr, localItem(arguments[1]), localItem(arguments[2]));
        dialog->setAttribute(Qt::WA_DeleteOnClose);
        dialog->buildShellDialog();
        shown = dialog;
    } else {
        std::fputs("Give browse [PATH], save FOLDER NAME or overwrite TARGET SOURCE.\n", stderr);
        return 2;
    }
    shown->setAttribute(Qt::WA_QuitOnClose);
    if (parser.isSet(quitAfter))
        QTimer::singleShot(parser.value(quitAfter).toInt(), &application, &QApplication::quit);
    return application.exec();
}
