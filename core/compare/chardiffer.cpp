#include "chardiffer.h"

namespace Kelvane::Compare {

CharMatcher::~CharMatcher() = default;

bool CharMatcher::equal(const QChar& itemA, const QChar& itemB) const
{
    return itemA.unicode() == itemB.unicode();
}

bool CharMatcher::hasKey() const
{
    return true;
}

QStringView CharMatcher::key(const QChar& item) const
{
    return QStringView(&item, 1);
}

const CharMatcher& CharMatcher::instance()
{
    static const CharMatcher matcher;
    return matcher;
}

CharDiffer::CharDiffer(int capacity)
    : SequenceDiffer<QChar>(capacity, CharMatcher::instance())
{
    m_commonTextBuffer.reserve(capacity);
}

CharDiffer::~CharDiffer() = default;

void CharDiffer::load(QStringView textA, QStringView textB)
{
    loadSequences(std::span<const QChar>(textA.data(), static_cast<std::size_t>(textA.size())),
                  std::span<const QChar>(textB.data(), static_cast<std::size_t>(textB.size())));
}

QString CharDiffer::commonText(QStringView textA, QStringView textB)
{
    load(textA, textB);
    m_commonTextBuffer.clear();
    emitDifferences();
    return m_commonTextBuffer;
}

int CharDiffer::commonLength(QStringView textA, QStringView textB)
{
    load(textA, textB);
    return lcsLength();
}

void CharDiffer::onChanged(int, int) { }

void CharDiffer::onMatch(int indexA, int)
{
    m_commonTextBuffer += itemA(indexA);
}

void CharDiffer::onOnlyA(int, int) { }

void CharDiffer::onOnlyB(int, int) { }

} // namespace Kelvane::Compare
