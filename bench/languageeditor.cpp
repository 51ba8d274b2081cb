// Opens the highlighting-language editor as a comparison's options would for one file:
// SAMPLE is the sample file and the language shown is the one its extension selects. The
// languages are the real ones: the built-in languages and the user's definition files in
// the text bundle's folder under $HOME. For looking at the editor, and for screenshots
// under Xvfb:
//
//     languageeditor SAMPLE [--screenshot FILE.png]
//
// The window is 1200 x 800. With --screenshot the window is drawn into the file once it is
// shown and the tool exits; otherwise it runs until the window is closed.

#include <differs/text/bundle/textdifferplugin.h>
#include <differs/text/view/languages/editor/languageeditor.h>
#include <differs/text/view/languages/editor/registryaccess.h>
#include <differs/text/view/languages/languageregistry.h>

#include <core/services/vfs/fileitem.h>
#include <core/services/vfs/filesystemdescriptor.h>
#include <core/tree/local/localfilesystemtype.h>
#include <core/ui/problems/showproblem.h>
#include <core/ui/resources/namedresource.h>

#include <QApplication>
#include <QCommandLineParser>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QTimer>

#include <cstdio>
#include <memory>

using namespace Kelvane;

namespace {

void registerLocalFileSystem()
{
    const auto local = std::make_shared<Tree::LocalFileSystemType>();
    Core::FileSystemDescriptor::replaceAll({std::make_shared<const Core::FileSystemDescriptor>(
        local->name(), local->id(), QString(), local)});
}

class ToolSettings final : public TextView::LanguageEditorSettings
{
public:
    QString languageName() const override { return m_name; }
    void setLanguageName(const QString& name) override { m_name = name; }
    bool showWhitespace() const override { return false; }

private:
    QString m_name;
};

} // namespace

int main(int argc, char** argv)
{
    QApplication application(argc, argv);
    QCommandLineParser parser;
    parser.addHelpOption();
    const QCommandLineOption screenshot(QStringLiteral("screenshot"),
                                        QStringLiteral("Draws the window into the file."),
                                        QStringLiteral("file"));
    parser.addOption(screenshot);
    parser.addPositionalArgument(QStringLiteral("SAMPLE"), QStringLiteral("The sample file."));
    parser.process(application);
    if (parser.positionalArguments().size() != 1) {
        std::fputs("Usage: languageeditor SAMPLE [--screenshot FILE.png]\n", stderr);
        return 2;
    }
    Ui::installProblemHook();
    registerLocalFileSystem();

    const QString sample = QFileInfo(parser.positionalArguments().front()).absoluteFilePath();
    std::unique_ptr<TextView::LanguageRegistry> registry;
    try {
        registry = std::make_unique<TextView::LanguageRegistry>(
            TextBundle::TextDifferPlugin::dataFolderPath());
    } catch (const std::exception& failure) {
        std::fprintf(stderr, "The languages could not be read: %s\n", failure.what());
        return 1;
    }
    // As the text differ chooses for a comparison: the text after the file name's last '.',
    // case kept; plain text when no language claims it.
    const QString fileName = QFileInfo(sample).fileName();
    const qsizetype dot = fileName.lastIndexOf(u'.');
    const QString extension = dot < 0 ? QString() : fileName.mid(dot + 1);
    ToolSettings settings;
    settings.setLanguageName(registry->languageForExtension(extension).value_or(
        TextView::LanguageStore::DEFAULT_LANGUAGE_NAME));

    QWidget window;
    window.setWindowTitle(QStringLiteral("Highlighting Languages"));
    window.setWindowIcon(
        Ui::NamedResource::coreImageDescriptor(QStringLiteral("language-editor.svg")));
    auto* fill = new QHBoxLayout(&window);
    fill->setContentsMargins(5, 5, 5, 5);
    new TextView::LanguageEditor(&window, settings,
                                 Core::FileItem(Tree::LocalFileSystemType::localItemPath(sample)),
                                 TextView::RegistryAccess(*registry));
    window.resize(1200, 800);
    window.show();
    if (parser.isSet(screenshot)) {
        const QString file = parser.value(screenshot);
        QTimer::singleShot(1500, &window, [&window, file] {
            if (!window.grab().save(file))
                std::fputs("The screenshot could not be written.\n", stderr);
            QApplication::exit(0);
        });
        return QApplication::exec();
    }
    // The window's close ends the run (the application quits on its last window).
    QApplication::exec();
    std::printf("language: %s\n", qPrintable(settings.languageName()));
    return 0;
}
