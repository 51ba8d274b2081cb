#pragma once

#include <differs/text/text_export.h>

#include <QChar>
#include <QString>

namespace Kelvane::Text {

/// The text behind a document: characters by offset, ranges, length, and replacing a range.
class KELVANE_DIFFERS_TEXT_EXPORT TextStore
{
public:
    virtual ~TextStore();

    /// The character at an offset in [0, length); another offset is an illegal argument.
    virtual QChar charAt(int offset) const = 0;
    /// The text of [offset, offset + length); empty for length 0.
    virtual QString text(int offset, int length) const = 0;
    virtual int length() const = 0;
    virtual void replace(int offset, int length, const QString& text) = 0;
    virtual void setText(const QString& text) = 0;
};

} // namespace Kelvane::Text
