// Opens the preference dialog as the program builds it: starts the program's bundles (the
// data folder under $HOME), makes the file associations, builds the pages and shows the
// dialog, optionally at one page. Or, with --choose, opens the differ choice dialog for
// files. For looking at the pages, and for screenshots under Xvfb:
//
//     preferencesview [--page ID[/ID...]] [--rule PATTERN=DIFFER ...] [--screenshot FILE.png]
//                     [--ok] [--choose FILE ...]
//
// --rule adds a rule to the file associations when the table has none of that text. With
// --screenshot the window is drawn into the file once it is shown; the tool then presses
// Cancel (--ok: OK) and exits; the exit status says whether the dialog closed.

#include <core/compare/choice/associationtable.h>
#include <core/compare/choice/choiceui.h>
#include <core/compare/choice/filelistpanel.h>
#include <core/compare/choice/optionsdialog.h>
#include <core/compare/differ.h>
#include <core/compare/differdescriptor.h>
#include <core/compare/differregistry.h>
#include <core/compare/fileassociations.h>
#include <core/services/plugin/corebundleactivator.h>
#include <core/services/plugin/lastrunversion.h>
#include <core/services/plugin/runningversion.h>
#include <core/services/vfs/fileentry.h>
#include <core/services/vfs/fileitem.h>
#include <core/settings/editors/preferencecontents.h>
#include <core/settings/securestore/securestore.h>
#include <core/settings/securestoreui/securestoreui.h>
#include <core/settings/settings/coresettings.h>
#include <core/tree/local/localfilesystemtype.h>
#include <core/ui/kit/shelldialog.h>
#include <core/ui/problems/showproblem.h>

#include <platform/framework.h>
#include <platform/workbench/preferencedialog.h>
#include <platform/workbench/preferencemanager.h>

#include <QApplication>
#include <QCoreApplication>
#include <QCommandLineParser>
#include <QDir>
#include <QFileInfo>
#include <QPixmap>
#include <QTimer>

#include <cstdio>

using namespace Kelvane;

namespace {

/// Draws the window into the file once it is shown, then closes it with `close`.
void screenshotThenClose(QWidget* window, const QString& file, std::function<void()> close)
{
    QTimer::singleShot(700, window, [window, file, close = std::move(close)] {
        if (!window->grab().save(file))
            std::fputs("The screenshot could not be written.\n", stderr);
        close();
    });
}

SettingsUi::PreferenceSources sourcesOf(Compare::FileAssociations& associations)
{
    SettingsUi::PreferenceSources sources;
    for (const auto& descriptor : Compare::DifferRegistry::allDiffers()) {
        sources.differTypes.push_back(
            {descriptor->id(),
             [descriptor]() -> Core::SettingsInterface& { return descriptor->differ().settings(); },
             descriptor->name()});
    }
    sources.fileAssociations = &associations;
    // The store's page, as the program shows it.
    sources.secureStore = Settings::SecureStore::instance().get();
    return sources;
}

} // namespace

int main(int argc, char** argv)
{
    QApplication application(argc, argv);
    QCommandLineParser parser;
    parser.addHelpOption();
    const QCommandLineOption page(QStringLiteral("page"),
                                  QStringLiteral("Shows the node at the path of ids."),
                                  QStringLiteral("path"));
    const QCommandLineOption rule(QStringLiteral("rule"),
                                  QStringLiteral("Adds the rule PATTERN=DIFFER when missing."),
                                  QStringLiteral("rule"));
    const QCommandLineOption screenshot(QStringLiteral("screenshot"),
                                        QStringLiteral("Draws the window into the PNG file."),
                                        QStringLiteral("file"));
    const QCommandLineOption ok(QStringLiteral("ok"),
                                QStringLiteral("After the screenshot, presses OK."));
    const QCommandLineOption choose(QStringLiteral("choose"),
                                    QStringLiteral("Opens the differ choice dialog for the "
                                                   "files given as arguments."));
    parser.addOptions({page, rule, screenshot, ok, choose});
    parser.addPositionalArgument(QStringLiteral("files"), QStringLiteral("With --choose."));
    parser.process(application);

    Platform::Framework framework(Platform::Framework::installedBundleFolder());
    framework.start();
    Ui::installProblemHook();
    Choice::installChoiceUi();
    Choice::installAssociationEditors();
    Settings::installSecureStoreUi();
    const Platform::BundleContext* context = Core::CoreBundleActivator::bundleContext();
    if (!context) {
        std::fputs("The core bundle did not start.\n", stderr);
        return 1;
    }

    auto associations = std::make_shared<Compare::FileAssociations>(
        Core::CoreBundleActivator::coreFolder() + u'/' + Compare::FileAssociations::FILE_NAME,
        Core::CoreBundleActivator::lastRunVersion().previousVersion(),
        Core::RunningVersion::version());
    Compare::FileAssociations::setInstance(associations);
    // The program's secure store, which the S3 page keeps its secret in.
    Settings::SecureStore::setInstance(std::make_shared<Settings::SecureStore>(
        Core::CoreBundleActivator::coreFolder() + u'/' + Settings::SecureStore::FILE_NAME));
    for (const QString& text : parser.values(rule)) {
        const QString pattern = text.section(u'=', 0, 0);
        const QString differ = text.section(u'=', 1);
        const auto parsed = Compare::FileAssociations::Rule::parseSettingText(pattern);
        if (!associations->contains(parsed))
            associations->addRule(
                parsed,
                Compare::DifferChoice(Compare::DifferRegistry::findDiffer(differ), nullptr));
    }

    int status = 0;
    if (parser.isSet(choose)) {
        QList<Core::FileItem> items;
        for (const QString& file : parser.positionalArguments())
            items.append(Core::FileItem(
                Tree::LocalFileSystemType::localItemPath(QFileInfo(file).absoluteFilePath())));
        Choice::OptionsDialog dialog(Choice::OptionKind::CHOOSE_ONLY, items, nullptr);
        dialog.buildShellDialog();
        QWidget* shell = dialog.getShell();
        if (parser.isSet(screenshot)) {
            screenshotThenClose(shell, parser.value(screenshot), [&] {
                if (parser.isSet(ok))
                    dialog.confirm();
                shell->close();
            });
        }
        QObject::connect(&dialog, &Ui::ShellDialog::closed, qApp, &QCoreApplication::quit,
                         Qt::QueuedConnection);
        QApplication::exec();
    } else {
        Workbench::PreferenceManager manager;
        SettingsUi::PreferenceContents::addContributedPages(manager, *context);
        Settings::CoreSettings& core = SettingsUi::PreferenceContents::createPreferenceContents(
            manager, sourcesOf(*associations));
        // The recent inputs keep as many entries as the core settings say.
        Choice::RecentFileList::setLimitSource([&core] { return core.fileListLimit(); });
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
            screenshotThenClose(&dialog, parser.value(screenshot), [&] {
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
