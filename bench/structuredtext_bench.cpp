// Writing and reading a tagged text file the size of a large settings file: 1,000 records
// of a few attributes each, through the file system with the atomic save.

#include <core/services/text/structuredreader.h>
#include <core/services/text/structuredwriter.h>

#include <QByteArray>
#include <QString>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

namespace {

using Kelvane::Core::StructuredReader;
using Kelvane::Core::StructuredWriter;

constexpr int s_recordCount = 1000;

// The writer and the reader share these names, so a change here keeps both sides of the benchmark
// in step.
const QString s_root = QStringLiteral("settings");
const QString s_record = QStringLiteral("setting");
const QString s_key = QStringLiteral("key");
const QString s_type = QStringLiteral("type");
const QString s_value = QStringLiteral("value");

// Elements nest strictly: each record gets its attributes between its own start and end, inside
// the root, and the writer is closed only after the root has ended.
void writeFile(const QString& path)
{
    StructuredWriter writer(path);
    writer.startElement(s_root);
    for (int i = 0; i < s_recordCount; ++i) {
        writer.startElement(s_record);
        writer.setAttribute(s_key, QStringLiteral("group.section.key") + QString::number(i));
        writer.setAttribute(s_type, QStringLiteral("text"));
        // The quotes and the ampersand put markup characters into every value. The number grows to
        // 999 * 7919 = 7911081, well within an int.
        writer.setAttribute(s_value,
                            QStringLiteral("a \"quoted\" value & more, number ")
                                + QString::number(i * 7919));
        writer.endElement(s_record);
    }
    writer.endElement(s_root);
    writer.close();
}

// Walks the elements in the order writeFile() wrote them and returns the summed length of all
// attribute values, which gives the callers a result that depends on every record.
qsizetype readFile(const QString& path)
{
    StructuredReader reader(path);
    qsizetype characters = 0;
    reader.readStart(s_root);
    // Ends at the root's end tag, so the record count is not assumed here.
    while (reader.nextIsStart()) {
        reader.readStart(s_record);
        characters += reader.attribute(s_key).size() + reader.attribute(s_type).size()
            + reader.attribute(s_value).size();
        reader.readEnd(s_record);
    }
    reader.readEnd(s_root);
    reader.close();
    return characters;
}

void BM_WriteThousandRecords(benchmark::State& state)
{
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("settings.txt"));
    // The folder is made outside the timed loop; from the second iteration on, the path already
    // holds the previous iteration's file.
    for (auto _ : state)
        writeFile(path);
}
BENCHMARK(BM_WriteThousandRecords)->Unit(benchmark::kMillisecond);

void BM_ReadThousandRecords(benchmark::State& state)
{
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("settings.txt"));
    // Written once before the loop, so only reading is timed.
    writeFile(path);
    for (auto _ : state)
        benchmark::DoNotOptimize(readFile(path));
}
BENCHMARK(BM_ReadThousandRecords)->Unit(benchmark::kMillisecond);

void BM_WriteThenReadThousandRecords(benchmark::State& state)
{
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("settings.txt"));
    for (auto _ : state) {
        writeFile(path);
        benchmark::DoNotOptimize(readFile(path));
    }
}
BENCHMARK(BM_WriteThenReadThousandRecords)->Unit(benchmark::kMillisecond);

// One tag of many attributes, as a hostile file would hold: the time grows in proportion.
void BM_ReadOneWideTag(benchmark::State& state)
{
    // For a range of 2 this would build <wide a0="v" a1="v"/> after the header line; it happens
    // before timing starts.
    QByteArray text = "header\n<wide";
    for (int64_t i = 0; i < state.range(0); ++i)
        text += " a" + QByteArray::number(i) + "=\"v\"";
    text += "/>\n";
    const QString name = QStringLiteral("wide");
    const QString first = QStringLiteral("a0");
    for (auto _ : state) {
        StructuredReader reader = StructuredReader::fromBytes(text, name);
        reader.readStart(name);
        benchmark::DoNotOptimize(reader.attribute(first));
        reader.readEnd(name);
        reader.close();
    }
}
// Runs with 16, 64, 256 and 1024 attributes, so a0 always exists.
BENCHMARK(BM_ReadOneWideTag)->RangeMultiplier(4)->Range(16, 1024);

} // namespace

BENCHMARK_MAIN();
