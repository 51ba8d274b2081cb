// Shows the program's own file dialogs, for looking at them and for screenshots under Xvfb:
// starts the program's bundles (the data folder under $HOME) so that every file system and
// differ is there, then opens one dialog.
//
//     browserview browse [--type TEXT] [--up] [PATH]   a browse window (at $HOME without PATH);
//                                                      --type types TEXT into its location
//                                                      bar (printing the completion list;
//                                                      --grab PNG saves the window with it),
//                                                      --up presses Up once it shows,
//                                                      --enter presses Enter after typing
//     browserview field [--type TEXT] [--enter]        a path field as the file lists page has
//                                                      it; --type types TEXT (printing the
//                                                      completion list), --enter then presses
//                                                      Enter (printing the field's text)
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
#include <QMenu>
#include <QPainter>
#include <QKeyEvent>
#include <QPixmap>
#include <QTimer>
#include <QVBoxLayout>

#include <cstdio>

using namespace Kelvane;

namespace {

// A key as the keyboard gives it: pressed and released.
void pressKey(QWidget* target, int key, const QString& text)
{
    // sendEvent delivers each event before it returns, so both can live on the stack and the press
    // is fully handled before the release is sent.
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, text);
    QApplication::sendEvent(target, &press);
    QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier, text);
    QApplication::sendEvent(target, &release);
}

// A relative path is resolved against the current directory, so "docs" given while in /tmp becomes
// /tmp/docs. The path need not exist.
Core::FileItem localItem(const QString& path)
{
    return Core::FileItem(
        Tree::LocalFileSystemType::localItemPath(QFileInfo(path).absoluteFilePath()));
}

} // namespace

// Steps run in a fixed order: parse the command line, start the bundles, install what the dialogs
// use, open one window, then enter the event loop. Typing, Enter and the reports are timers set up
// beforehand that fire inside that loop. Status 2 means an unusable command line, 1 that the core
// bundle did not start.
int main(int argc, char** argv)
{
    QApplication application(argc, argv);
    QCommandLineParser parser;
    parser.addHelpOption();
    // An option given a third string takes a value, as --quit-after, --type and --grab do; --up
    // and --enter are plain flags.
    const QCommandLineOption quitAfter(QStringLiteral("quit-after"),
                                       QStringLiteral("Closes everything after MS ms."),
                                       QStringLiteral("ms"));
    const QCommandLineOption type(QStringLiteral("type"),
                                  QStringLiteral("Types the text into the location bar."),
                                  QStringLiteral("text"));
    const QCommandLineOption up(QStringLiteral("up"), QStringLiteral("Presses Up once."));
    const QCommandLineOption enter(QStringLiteral("enter"),
                                   QStringLiteral("Presses Enter once the text is typed."));
    const QCommandLineOption grab(QStringLiteral("grab"),
                                  QStringLiteral("Saves what the window paints after typing."),
                                  QStringLiteral("png"));
    parser.addOptions({quitAfter, type, up, enter, grab});
    parser.addPositionalArgument(QStringLiteral("what"),
                                 QStringLiteral("browse, save or overwrite, and their paths"));
    // Ends the process itself for --help or an unknown option, so the code below sees only options
    // declared above.
    parser.process(application);
    const QStringList arguments = parser.positionalArguments();
    if (arguments.isEmpty()) {
        std::fputs("Give browse, save or overwrite.\n", stderr);
        return 2;
    }

    // Declared after the application object and therefore destroyed before it when main returns.
    Platform::Framework framework(Platform::Framework::installedBundleFolder());
    framework.start();
    Ui::installProblemHook();
    Choice::installChoiceUi();
    // A null context is taken to mean that the core did not start. The check must stay ahead of
    // the next statement, which asks the same activator for its folder and versions.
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
    // Each branch that opens a window sets this; the one that opens none returns, so it is not
    // null when used after the chain.
    QWidget* shown = nullptr;
    if (what == u"browse") {
        const std::optional<Core::FileItem> start = arguments.size() > 1
            ? std::optional<Core::FileItem>(localItem(arguments[1]))
            : std::nullopt;
        auto* browser = Tree::FileChooserDialog::openBrowserWindow(start, nullptr);
        shown = browser;
        // The waits are fixed and all count from about the same moment: Up at 700 ms, typing at
        // 900, Enter at 2000, the report at 2500. Keep that order when changing one. With the
        // browser as context object, a timer is dropped if the window is destroyed first.
        if (parser.isSet(up))
            QTimer::singleShot(700, browser, [browser] {
                browser->panel()->locationBar()->upAction()->trigger();
            });
        // In this mode --enter and --grab are looked at only together with --type.
        if (parser.isSet(type)) {
            const QString text = parser.value(type);
            // The text is captured by value because this block has ended by the time the timer
            // fires.
            QTimer::singleShot(900, browser, [browser, text] {
                QLineEdit* field = browser->panel()->locationBar()->field();
                field->setFocus();
                // With everything selected, insert replaces the old location: "/home/a" becomes
                // "/tmp", not "/home/a/tmp".
                field->selectAll();
                field->insert(text);
            });
            if (parser.isSet(enter))
                QTimer::singleShot(2000, browser, [browser] {
                    pressKey(browser->panel()->locationBar()->field(), Qt::Key_Return,
                             QStringLiteral("\r"));
                });
            // The list of the completion is a window of the tool-tip kind, which a screen
            // capture under Xvfb without a compositor shows black; --grab saves what the
            // program paints, the list drawn over the window where it shows.
            const QString grabFile = parser.value(grab);
            // Runs 500 ms after Enter when that was asked for, so the folder and completion
            // printed are those left after it.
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
                // The window's own picture lacks the completion list, which is a separate window
                // and is painted on top below.
                QPixmap picture = browser->grab();
                if (QWidget* popup = completion->popupShell(); popup && popup->isVisible()) {
                    QPainter painter(&picture);
                    // The popup's corner goes through screen coordinates into the browser's: a
                    // popup at (130, 180) over a browser at (100, 100) is drawn at (30, 80). What
                    // reaches beyond the window is cut off.
                    painter.drawPixmap(browser->mapFromGlobal(popup->mapToGlobal(QPoint(0, 0))),
                                       popup->grab());
                }
                picture.save(grabFile);
            });
        }
    } else if (what == u"field") {
        auto* window = new QWidget;
        // The window has no parent, so closing it is what frees it, and the field with it; timers
        // bound to the field then no longer fire.
        window->setAttribute(Qt::WA_DeleteOnClose);
        window->setWindowTitle(QStringLiteral("Path field"));
        window->resize(700, 360);
        auto* layout = new QVBoxLayout(window);
        auto* field = new Tree::PathInputField(window);
        layout->addWidget(field);
        // The stretch takes the spare height and keeps the field at the top.
        layout->addStretch();
        window->show();
        shown = window;
        // Empty without --type; the timer below then only sets the focus and types nothing.
        const QString text = parser.value(type);
        const bool pressEnter = parser.isSet(enter);
        QTimer::singleShot(500, field, [window, field, text] {
            // No window manager under Xvfb gives the window the keyboard.
            window->activateWindow();
            QApplication::setActiveWindow(window);
            field->field()->setFocus();
            // Characters go in one key at a time, unlike the single insert of browse mode. Qt's
            // letter key codes are those of the capitals, so 'a' is sent as key 0x41 (Key_A) with
            // the text "a"; '/' has no capital and keeps its code.
            for (const QChar c : text)
                pressKey(field->field(), c.toUpper().unicode(), QString(c));
        });
        // Independent of --type here; it comes 1500 ms after the typing.
        if (pressEnter)
            QTimer::singleShot(2000, field, [field] {
                pressKey(field->field(), Qt::Key_Return, QStringLiteral("\r"));
            });
        const QString grabFile = parser.value(grab);
        // Set up in every field run, with or without --type, and late enough to show the text that
        // Enter left.
        QTimer::singleShot(3000, field, [window, field, grabFile] {
            Tree::PathCompletionPopup* completion = field->completion();
            std::fprintf(stderr, "field: %s; completion: %d candidates, %s\n",
                         qPrintable(field->field()->text()), completion->rowCount(),
                         completion->isShowing() ? "showing" : "hidden");
            for (int row = 0; row < completion->rowCount(); ++row)
                std::fprintf(stderr, "  %s\n",
                             qPrintable(completion->labelOf(completion->elementAt(row))));
            if (grabFile.isEmpty())
                return;
            QPixmap picture = window->grab();
            QPainter painter(&picture);
            if (QWidget* popup = completion->popupShell(); popup && popup->isVisible())
                painter.drawPixmap(window->mapFromGlobal(popup->mapToGlobal(QPoint(0, 0))),
                                   popup->grab());
            // Open menus are top-level windows too and would be missing from the picture. They are
            // drawn last and so cover the completion list where they overlap.
            for (QWidget* top : QApplication::topLevelWidgets())
                if (qobject_cast<QMenu*>(top) && top->isVisible())
                    painter.drawPixmap(window->mapFromGlobal(top->mapToGlobal(QPoint(0, 0))),
                                       top->grab());
            picture.save(grabFile);
        });
    } else if (what == u"save" && arguments.size() == 3) {
        // The count of three includes the word "save" itself; with fewer or more arguments control
        // falls through to the usage message.
        auto* dialog = new Tree::FileChooserDialogVariant(nullptr, localItem(arguments[1]),
                                                          localItem(arguments[1]));
        dialog->setAttribute(Qt::WA_DeleteOnClose);
        dialog->buildShellDialog();
        dialog->setInitialName(arguments[2]);
        shown = dialog;
    } else if (what == u"overwrite" && arguments.size() == 3) {
        // The target comes first, then the source, as on the command line.
        auto* dialog
            = new Tree::OverwriteDialog(nullptr, localItem(arguments[1]), localItem(arguments[2]));
        dialog->setAttribute(Qt::WA_DeleteOnClose);
        dialog->buildShellDialog();
        shown = dialog;
    } else {
        std::fputs("Give browse [PATH], save FOLDER NAME or overwrite TARGET SOURCE.\n", stderr);
        return 2;
    }
    // Qt quits when the last window with this attribute closes. It is set explicitly because
    // dialogs do not have it by default, and closing one should end the program.
    shown->setAttribute(Qt::WA_QuitOnClose);
    // Counted from here, not from program start. A value that is not a number converts to 0 and
    // quits as soon as the event loop runs.
    if (parser.isSet(quitAfter))
        QTimer::singleShot(parser.value(quitAfter).toInt(), &application, &QApplication::quit);
    return application.exec();
}
