/*
 * Sends a language through a byte array in memory, so the new object is built from the written
 * form alone.
 */
#include "languagecopier.h"

#include <differs/text/view/languages/language.h>

#include <core/services/text/parseproblem.h>
#include <core/services/text/structuredreader.h>
#include <core/services/text/structuredwriter.h>

#include <QBuffer>
#include <QByteArray>

namespace Kelvane::TextView {

namespace {

const QString s_sourceName = QStringLiteral("language copy");

} // namespace

std::unique_ptr<Language> LanguageCopier::copy(const Language& language)
{
    QByteArray bytes;
    {
        // The inner block ends the writer and its buffer before a second buffer opens the same
        // bytes for reading.
        QBuffer output(&bytes);
        output.open(QIODevice::WriteOnly);
        Core::StructuredWriter writer(output, s_sourceName);
        language.write(writer);
        if (writer.hasOpenElements())
            throw writer.openElementProblem();
        writer.close();
    }
    QBuffer input(&bytes);
    input.open(QIODevice::ReadOnly);
    Core::StructuredReader reader(input, s_sourceName);
    // The built-in flag is handed over directly, beside the reader.
    auto copied = std::make_unique<Language>(language.builtIn(), reader);
    reader.close();
    return copied;
}

} // namespace Kelvane::TextView
