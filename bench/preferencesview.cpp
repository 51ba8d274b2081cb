// Opens the preference dialog as the program builds it: starts the program's bundles (the
// data folder under $HOME), builds the pages and shows the dialog, optionally at one page.
// For looking at the pages, and for screenshots under Xvfb:
//
//     preferencesview [--page ID[/ID...]] [--screenshot FILE.png]
//
// With --screenshot the dialog is drawn into the file once it is shown, and the tool then
// presses Cancel (--ok: OK) and exits; the exit status says whether the dialog closed.

#include <core/services/plugin/corebundleactivator.h>
#include <core/settings/editors/preferencecontents.h>
#include <core/ui/problems/showproblem.h>

#include <platform/framework.h>
#include <platform/workbench/preferencedialog.h>
#include <platform/workbench/preferencemanager.h>

#include <QApplication>
#include <QCommandLineParser>
#include <QPixmap>
#include <QTimer>

#include <cstdio>

using namespace Kelvane;

int main(int argc, char** argv)
{
    QApplication application(argc, argv);
    QCommandLineParser parser;
    parser.addHelpOption();
    const QCommandLineOption page(QStringLiteral("page"),
                                  QStringLiteral("Shows the node at the path of ids."),
                                  QStringLiteral("path"));
    const QCommandLineOption screenshot(QStringLiteral("screenshot"),
                                        QStringLiteral("Draws the dialog into the PNG file."),
                                        QStringLiteral("file"));
    const QCommandLineOption ok(QStringLiteral("ok"),
                                QStringLiteral("After the screenshot, presses OK."));
    parser.addOptions({page, screenshot, ok});
    parser.process(application);

    Platform::Framework framework(Platform::Framework::installedBundleFolder());
    framework.start();
    Ui::installProblemHook();
    const Platform::BundleContext* context = Core::CoreBundleActivator::bundleContext();
    if (!context) {
        std::fputs("The core bundle did not start.\n", stderr);
        return 1;
    }

    int status = 0;
    {
        Workbench::PreferenceManager manager;
        SettingsUi::PreferenceContents::addContributedPages(manager, *context);
        SettingsUi::PreferenceContents::createPreferenceContents(manager, {});

        Workbench::PreferenceDialog dialog(nullptr, manager);
        if (parser.isSet(page)) {
            Workbench::PreferenceNode* node = manager.find(parser.value(page));
            if (!node) {
                std::fprintf(stderr, "No page at '%s'.\n", qPrintable(parser.value(page)));
                return 1;
            }
            dialog.showNode(node);
        }
        if (parser.isSet(screenshot)) {
            QTimer::singleShot(500, &dialog, [&] {
                if (!dialog.grab().save(parser.value(screenshot)))
                    std::fputs("The screenshot could not be written.\n", stderr);
                if (parser.isSet(ok))
                    dialog.accept();
                else
                    dialog.reject();
                // A page that refused keeps the dialog open: say so and leave.
                if (dialog.isVisible()) {
                    std::fputs("The dialog stayed open.\n", stderr);
                    status = 2;
                    dialog.done(QDialog::Rejected);
                }
            });
        }
        dialog.exec();
    }
    framework.stop();
    return status;
}
