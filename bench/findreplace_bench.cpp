// Replace All of the find/replace dialog over 1 MB of text in a plain text edit: a common
// letter, and a pattern that matches empty at every position.

#include <core/ui/find/findreplacedialog.h>
#include <core/ui/find/textfindtarget.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QPlainTextEdit>

#include <benchmark/benchmark.h>

using namespace Kelvane::Ui;

namespace {

/// About 1 MB of prose-like lines.
QString megabyte()
{
    // 82 characters with the line break, 14 of them a lower-case "e". The loop below stops at the
    // first whole line that reaches 1,048,576 characters: 12,788 lines, so the letter benchmark
    // has 179,032 matches.
    const QString line = QStringLiteral(
        "The quick brown fox jumps over the lazy dog; then the eleven geese flee the yard.\n");
    QString text;
    while (text.size() < 1024 * 1024)
        text += line;
    return text;
}

void replaceAll(benchmark::State& state, const QString& find, const QString& replace, bool regex)
{
    const QString text = megabyte();
    for (auto _ : state) {
        // Every pass needs a fresh edit, because the previous one has already replaced its text;
        // building it and filling in the dialog stay off the clock.
        state.PauseTiming();
        QWidget window;
        // The window on the stack is the parent of the edit and the dialog and deletes both when
        // the pass ends.
        auto* edit = new QPlainTextEdit(&window);
        edit->setPlainText(text);
        auto* dialog = new FindReplaceDialog(&window);
        dialog->buildDialog();
        dialog->bindTarget(TextFindTarget::attach(*edit), true, false);
        dialog->regexBox()->setChecked(regex);
        dialog->caseBox()->setChecked(true);
        dialog->findField()->setEditText(find);
        dialog->replaceField()->setEditText(replace);
        state.ResumeTiming();
        dialog->pressButton(FindReplaceDialog::REPLACE_ALL_ID);
        benchmark::DoNotOptimize(dialog->lastReplaceAllCount());
    }
}

void BM_ReplaceAllLetter(benchmark::State& state)
{
    replaceAll(state, QStringLiteral("e"), QStringLiteral("E"), false);
}
BENCHMARK(BM_ReplaceAllLetter)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);

void BM_ReplaceAllEmptyMatches(benchmark::State& state)
{
    // As a regular expression this also matches the one real "x" in each line, in "fox", and
    // deletes it; the empty matches change nothing. Taken literally, "x*" would never occur in the
    // text.
    replaceAll(state, QStringLiteral("x*"), QString(), true);
}
BENCHMARK(BM_ReplaceAllEmptyMatches)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);

} // namespace

int main(int argc, char** argv)
{
    // Must precede the QApplication, which chooses its platform plugin on construction.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
