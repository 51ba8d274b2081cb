// findreplace [--regex] [--case] [--word] FIND REPLACE IN OUT
//
// Loads the UTF-8 file IN into a plain text edit, binds the application's find/replace
// dialog to it (offscreen) with those options and texts, presses Replace All and writes the
// text to OUT as UTF-8. Prints "replacements: N"; standard error gets the time of the Replace
// All ("replace all: T ms"). Exit status 2 for bad arguments or files, 1 when the dialog
// reported an error (a malformed pattern or replacement: its message on standard error).

#include <core/ui/find/findreplacedialog.h>
#include <core/ui/find/textfindtarget.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QElapsedTimer>
#include <QFile>
#include <QPlainTextEdit>
#include <QSaveFile>
#include <QStringDecoder>

#include <cstdio>

using namespace Kelvane::Ui;

namespace {

int usage()
{
    std::fprintf(stderr, "usage: findreplace [--regex] [--case] [--word] FIND REPLACE IN OUT\n");
    return 2;
}

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    QStringList arguments = QApplication::arguments().mid(1);
    bool regex = false;
    bool caseSensitive = false;
    bool wholeWord = false;
    while (!arguments.isEmpty() && arguments.first().startsWith(QLatin1String("--"))) {
        const QString option = arguments.takeFirst();
        if (option == QLatin1String("--regex"))
            regex = true;
        else if (option == QLatin1String("--case"))
            caseSensitive = true;
        else if (option == QLatin1String("--word"))
            wholeWord = true;
        else
            return usage();
    }
    if (arguments.size() != 4)
        return usage();

    QFile input(arguments[2]);
    if (!input.open(QIODevice::ReadOnly)) {
        std::fprintf(stderr, "findreplace: can't read %s\n", qPrintable(arguments[2]));
        return 2;
    }
    QStringDecoder decoder(QStringDecoder::Utf8);
    const QString text = decoder(input.readAll());
    if (decoder.hasError()) {
        std::fprintf(stderr, "findreplace: %s is not UTF-8\n", qPrintable(arguments[2]));
        return 2;
    }

    QWidget window;
    auto* edit = new QPlainTextEdit(&window);
    edit->setPlainText(text);
    TextFindTarget* target = TextFindTarget::attach(*edit);
    auto* dialog = new FindReplaceDialog(&window);
    dialog->buildDialog();
    dialog->bindTarget(target, true, false);
    for (auto [box, on] :
         {std::pair {dialog->regexBox(), regex}, std::pair {dialog->caseBox(), caseSensitive}}) {
        box->setChecked(on);
    }
    dialog->incrementalBox()->setChecked(false);
    dialog->findField()->setEditText(arguments[0]);
    dialog->replaceField()->setEditText(arguments[1]);
    // The whole-word box is usable only for a word; set it once the find text is in.
    dialog->wholeWordBox()->setChecked(wholeWord);

    QElapsedTimer timer;
    timer.start();
    dialog->pressButton(FindReplaceDialog::REPLACE_ALL_ID);
    const qint64 elapsed = timer.elapsed();
    if (dialog->statusIsError()) {
        std::fprintf(stderr, "findreplace: %s\n", qPrintable(dialog->statusText()));
        return 1;
    }

    QSaveFile output(arguments[3]);
    if (!output.open(QIODevice::WriteOnly) || output.write(edit->toPlainText().toUtf8()) < 0
        || !output.commit()) {
        std::fprintf(stderr, "findreplace: can't write %s\n", qPrintable(arguments[3]));
        return 2;
    }
    std::printf("replacements: %d\n", std::max(dialog->lastReplaceAllCount(), 0));
    std::fprintf(stderr, "replace all: %lld ms\n", static_cast<long long>(elapsed));
    return 0;
}
