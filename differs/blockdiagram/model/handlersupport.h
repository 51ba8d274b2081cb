#pragma once

// Helpers of the catalogue's handler families; not exported.

#include "blockhandler.h"
#include "modelread.h"
#include "parametervalue.h"

#include <core/services/failures/enums.h>
#include <core/services/failures/failures.h>

#include <QLatin1StringView>
#include <QRegularExpression>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

namespace Kelvane::BlockDiagram::Internal {

/// The most ports, labels or list entries a parameter may ask for: more is a problem of
/// the block, and nothing of that size is made.
inline constexpr int MAX_COUNT = ReadLimits::MAX_PORT_NUMBER;

/// The count when it lies in 0..MAX_COUNT; else throws IllegalArgument quoting it.
int checkedCount(qint64 count);
/// `count` empty labels (unlabelled ports), the count checked.
QStringList unlabelled(qint64 count);
/// A count written in decimal digits (the whole text, a sign allowed, any Unicode decimal
/// digits). Throws IllegalArgument for other text, an empty one, a negative count or one
/// above MAX_COUNT; the digits are never read beyond that.
int parseCount(const QString& text);
/// The pieces of a list text split at the entry separator, trailing empty pieces dropped.
/// Throws IllegalArgument when there would be more than MAX_COUNT pieces.
QStringList splitList(const QString& text);

/// The letters of a constant's text followed by the suffix.
QString formatName(const QString& text, QLatin1StringView suffix);

/// Names for EnumValue from the format's texts of an enumeration's constants: the letters
/// of each text (optionally followed by a suffix), as EnumValue compares them.
template<typename E>
std::function<QString(E)> formatNames(QString (*text)(E), QLatin1StringView suffix = {})
{
    return [text, suffix](E constant) {
        return formatName(text(constant), suffix);
    };
}

/// A factory making a fresh handler of the given class, as the catalogue files them.
template<typename Handler>
BlockHandlerFactory factory()
{
    return [] {
        return std::make_unique<Handler>();
    };
}

} // namespace Kelvane::BlockDiagram::Internal
