#pragma once

// Helpers shared by the text model tests.

#include <differs/text/textblock.h>
#include <differs/text/textinput.h>
#include <differs/text/textline.h>

#include <QStringList>

#include <ostream>

namespace Kelvane::Text {

// GoogleTest prints a block this way in a failure message.
inline void PrintTo(const TextBlock& block, std::ostream* out)
{
    *out << block.toString().toStdString();
}

inline QStringList textsOf(const TextInput& input)
{
    QStringList texts;
    for (const TextLine& line : input.lines())
        texts.append(line.text());
    return texts;
}

} // namespace Kelvane::Text
