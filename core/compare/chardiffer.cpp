#include "chardiffer.h"

#include <algorithm>
#include <bit>
#include <cstdint>

// The length alone, bit-parallel (Allison-Dix, Hyyro): bit k of the row vector V is 0 exactly
// when the common length of A[0..i] and B[0..k] is one more than that of A[0..i] and
// B[0..k-1]. With M the columns whose character equals A[i], the next row is
// (V + (V & M)) | (V & ~M), and the length is the number of 0 bits. The length of a common
// subsequence is the same whichever text runs along the bits, so the shorter one does.

namespace Kelvane::Compare {

namespace {

using Word = std::uint64_t;

// The slot of a character in an open-addressing table of 2^bits slots.
inline unsigned hashSlot(char16_t c, int bits)
{
    return (unsigned(c) * 0x9E3779B1u) >> (32 - bits);
}

// Texts of at most 64 characters along the bits: one word. The masks of ASCII characters
// are indexed directly, the others sit in a small open-addressing table; both on the stack.
int singleWordLength(const char16_t* rows, int rowCount, const char16_t* columns, int columnCount)
{
    constexpr int slotBits = 7; // 128 slots for at most 64 distinct characters
    constexpr unsigned slotMask = (1u << slotBits) - 1;
    Word ascii[128] = {};
    char16_t keys[1 << slotBits];
    Word masks[1 << slotBits];
    Word used[2] = {0, 0};
    bool others = false;
    for (int k = 0; k < columnCount; ++k) {
        const char16_t c = columns[k];
        if (c < 128) {
            ascii[c] |= Word(1) << k;
            continue;
        }
        others = true;
        unsigned slot = hashSlot(c, slotBits);
        while ((used[slot / 64] >> (slot % 64) & 1) && keys[slot] != c)
            slot = (slot + 1) & slotMask;
        if (!(used[slot / 64] >> (slot % 64) & 1)) {
            used[slot / 64] |= Word(1) << (slot % 64);
            keys[slot] = c;
            masks[slot] = 0;
        }
        masks[slot] |= Word(1) << k;
    }
    const auto maskOf = [&](char16_t c) -> Word {
        if (c < 128)
            return ascii[c];
        if (!others)
            return 0;
        for (unsigned slot = hashSlot(c, slotBits); used[slot / 64] >> (slot % 64) & 1;
             slot = (slot + 1) & slotMask) {
            if (keys[slot] == c)
                return masks[slot];
        }
        return 0;
    };
    Word v = ~Word(0);
    for (int i = 0; i < rowCount; ++i) {
        const Word m = maskOf(rows[i]);
        v = (v + (v & m)) | (v & ~m);
    }
    const Word valid = columnCount == 64 ? ~Word(0) : (Word(1) << columnCount) - 1;
    return std::popcount(~v & valid);
}

/// One row of the bit-parallel common-subsequence count: the row's match mask moves the
/// carries through every word of the column bits.
void advanceRow(Word* v, const Word* mask, int words)
{
    Word carry = 0;
    for (int w = 0; w < words; ++w) {
        const Word x = v[w];
        const Word u = x & mask[w];
        const Word partial = x + u;
        const Word sum = partial + carry;
        carry = Word(partial < x) | Word(sum < partial);
        v[w] = sum | (x & ~mask[w]);
    }
}

/// The common length the column bits hold after the last row: their cleared bits.
int unmatchedColumns(const Word* v, int words, int columnCount)
{
    int length = 0;
    for (int w = 0; w < words; ++w) {
        const int used = std::min(64, columnCount - w * 64);
        const Word valid = used == 64 ? ~Word(0) : (Word(1) << used) - 1;
        length += std::popcount(~v[w] & valid);
    }
    return length;
}

} // namespace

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
    storeSequences(std::span<const QChar>(textA.data(), static_cast<std::size_t>(textA.size())),
                   std::span<const QChar>(textB.data(), static_cast<std::size_t>(textB.size())));
    const std::span<const QChar> a = storedItemsA();
    const std::span<const QChar> b = storedItemsB();
    const bool aAlongBits = a.size() < b.size();
    const std::span<const QChar> rows = aAlongBits ? b : a;
    const std::span<const QChar> columns = aAlongBits ? a : b;
    const auto* rowText = reinterpret_cast<const char16_t*>(rows.data());
    const auto* columnText = reinterpret_cast<const char16_t*>(columns.data());
    const int rowCount = static_cast<int>(rows.size());
    const int columnCount = static_cast<int>(columns.size());
    int length = 0;
    if (columnCount == 0)
        length = 0;
    else if (columnCount <= 64)
        length = singleWordLength(rowText, rowCount, columnText, columnCount);
    else
        length = multiWordLength(rowText, rowCount, columnText, columnCount);
    setLengthOnly(length);
    return length;
}

int CharDiffer::multiWordLength(const char16_t* rows, int rowCount, const char16_t* columns,
                                int columnCount)
{
    const int words = (columnCount + 63) / 64;
    int slotBits = 1;
    while ((1 << slotBits) < 2 * columnCount)
        ++slotBits;
    const unsigned slotMask = (1u << slotBits) - 1;
    // Slots hold the index of a distinct character's masks (words of them), -1 when empty.
    m_slots.assign(std::size_t(1) << slotBits, -1);
    m_slotKeys.resize(m_slots.size());
    m_masks.clear();
    m_masks.reserve(static_cast<std::size_t>(columnCount) * static_cast<std::size_t>(words));
    for (int k = 0; k < columnCount; ++k) {
        const char16_t c = columns[k];
        unsigned slot = hashSlot(c, slotBits);
        while (m_slots[slot] >= 0 && m_slotKeys[slot] != c)
            slot = (slot + 1) & slotMask;
        if (m_slots[slot] < 0) {
            m_slots[slot] = static_cast<int>(m_masks.size() / static_cast<std::size_t>(words));
            m_slotKeys[slot] = c;
            m_masks.resize(m_masks.size() + static_cast<std::size_t>(words), 0);
        }
        m_masks[static_cast<std::size_t>(m_slots[slot]) * static_cast<std::size_t>(words)
                + static_cast<std::size_t>(k / 64)]
            |= Word(1) << (k % 64);
    }
    m_row.assign(static_cast<std::size_t>(words), ~Word(0));
    Word* v = m_row.data();
    for (int i = 0; i < rowCount; ++i) {
        const char16_t c = rows[i];
        unsigned slot = hashSlot(c, slotBits);
        while (m_slots[slot] >= 0 && m_slotKeys[slot] != c)
            slot = (slot + 1) & slotMask;
        if (m_slots[slot] < 0)
            continue; // no match in this row: it equals the row above
        const Word* mask = m_masks.data()
            + static_cast<std::size_t>(m_slots[slot]) * static_cast<std::size_t>(words);
        advanceRow(v, mask, words);
    }
    return unmatchedColumns(v, words, columnCount);
}

CommonLengthPattern::CommonLengthPattern(QStringView text, int capacity)
    : m_capacity(std::max(capacity, 0))
    , m_length(int(std::min<qsizetype>(text.size(), m_capacity)))
    , m_words((m_length + 63) / 64)
    , m_asciiMasks(std::size_t(128) * std::size_t(m_words), 0)
    , m_row(std::size_t(m_words), 0)
{
    const auto words = std::size_t(m_words);
    std::vector<std::pair<char16_t, int>> others;
    for (int k = 0; k < m_length; ++k) {
        const char16_t c = text.utf16()[k];
        if (c < 128)
            m_asciiMasks[c * words + std::size_t(k / 64)] |= Word(1) << (k % 64);
        else
            others.emplace_back(c, k);
    }
    std::sort(others.begin(), others.end());
    for (const auto& [c, k] : others) {
        if (m_otherKeys.empty() || m_otherKeys.back() != c) {
            m_otherKeys.push_back(c);
            m_otherMasks.resize(m_otherMasks.size() + words, 0);
        }
        m_otherMasks[(m_otherKeys.size() - 1) * words + std::size_t(k / 64)] |= Word(1) << (k % 64);
    }
}

const std::uint64_t* CommonLengthPattern::masksOf(char16_t c) const
{
    const auto words = std::size_t(m_words);
    if (c < 128)
        return m_asciiMasks.data() + c * words;
    const auto found = std::lower_bound(m_otherKeys.begin(), m_otherKeys.end(), c);
    if (found == m_otherKeys.end() || *found != c)
        return nullptr;
    return m_otherMasks.data() + std::size_t(found - m_otherKeys.begin()) * words;
}

int CommonLengthPattern::commonLength(QStringView other)
{
    if (m_length == 0)
        return 0;
    const int count = int(std::min<qsizetype>(other.size(), m_capacity));
    const char16_t* text = other.utf16();
    if (m_words == 1) {
        Word v = ~Word(0);
        for (int i = 0; i < count; ++i) {
            const char16_t c = text[i];
            Word mask = 0;
            if (c < 128)
                mask = m_asciiMasks[c];
            else if (const Word* masks = masksOf(c))
                mask = *masks;
            v = (v + (v & mask)) | (v & ~mask);
        }
        const Word valid = m_length == 64 ? ~Word(0) : (Word(1) << m_length) - 1;
        return std::popcount(~v & valid);
    }
    std::fill(m_row.begin(), m_row.end(), ~Word(0));
    Word* v = m_row.data();
    for (int i = 0; i < count; ++i) {
        const Word* mask = masksOf(text[i]);
        if (!mask)
            continue; // no match in this row: it equals the row above
        advanceRow(v, mask, m_words);
    }
    return unmatchedColumns(v, m_words, m_length);
}

void CharDiffer::onChanged(int, int) { }

void CharDiffer::onMatch(int indexA, int)
{
    m_commonTextBuffer += itemA(indexA);
}

void CharDiffer::onOnlyA(int, int) { }

void CharDiffer::onOnlyB(int, int) { }

} // namespace Kelvane::Compare
