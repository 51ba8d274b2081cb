/*
 * Passes a value through text held in memory: one callback writes it, the other reads it back, and
 * both work on the same byte array in turn.
 */
#include "structuredfileloader.h"

#include "structuredreader.h"
#include "structuredwriter.h"

#include <core/services/failures/problemhook.h>

#include <QBuffer>
#include <QByteArray>
#include <QString>

#include <exception>

namespace Kelvane::Core {

namespace {

const QLatin1String s_writtenSourceName("in-memory copy (written)");
const QLatin1String s_readSourceName("in-memory copy (read back)");

} // namespace

bool StructuredFileLoader::copyThroughText(const std::function<void(StructuredWriter&)>& write,
                                           const std::function<void(StructuredReader&)>& read)
{
    QByteArray bytes;
    bytes.reserve(32);
    {
        // This scope destroys the writer and then its buffer before the bytes are read.
        QBuffer output(&bytes);
        StructuredWriter writer(output, s_writtenSourceName);
        write(writer);
        // Checked before closing; returning here skips the read callback, so the caller's result
        // stays unset.
        if (writer.hasOpenElements()) {
            ProblemHook::report(std::make_exception_ptr(writer.openElementProblem()));
            return false;
        }
        writer.close();
    }
    StructuredReader reader = StructuredReader::fromBytes(bytes, s_readSourceName);
    read(reader);
    reader.close();
    return true;
}

} // namespace Kelvane::Core
