#pragma once

#include "sequencediffer.h"

#include <core/compare/compare_export.h>

#include <QChar>
#include <QString>

#include <cstdint>
#include <vector>

namespace Kelvane::Compare {

/// Characters are equal when their UTF-16 code units are.
class KELVANE_CORE_COMPARE_EXPORT CharMatcher : public ItemMatcher<QChar>
{
public:
    ~CharMatcher() override;
    bool equal(const QChar& itemA, const QChar& itemB) const override;
    bool hasKey() const override;
    QStringView key(const QChar& item) const override;

    /// The one shared instance (the matcher holds no state).
    static const CharMatcher& instance();
};

/// The sequence differ over the characters of two texts, each cut to the capacity. Keep one
/// and reuse it for many short texts; subclasses may take the events over and then call load
/// and emitDifferences themselves.
class KELVANE_CORE_COMPARE_EXPORT CharDiffer : public SequenceDiffer<QChar>
{
public:
    explicit CharDiffer(int capacity);
    ~CharDiffer() override;

    /// Loads the first `capacity` characters of each text and computes.
    void load(QStringView textA, QStringView textB);
    /// The matched characters of A, in order.
    QString commonText(QStringView textA, QStringView textB);
    /// The length of the longest common character subsequence of the two (cut) texts. Only
    /// the length is computed here (64 characters at a time, without the walk); the pairs
    /// follow when the events or match indexes are asked for.
    int commonLength(QStringView textA, QStringView textB);

protected:
    void onChanged(int indexA, int indexB) override;
    void onMatch(int indexA, int indexB) override;
    void onOnlyA(int indexA, int indexB) override;
    void onOnlyB(int indexA, int indexB) override;

private:
    int multiWordLength(const char16_t* rows, int rowCount, const char16_t* columns,
                        int columnCount);

    QString m_commonTextBuffer;
    // Reused by texts longer than one word, so that a kept differ allocates once.
    std::vector<int> m_slots;
    std::vector<char16_t> m_slotKeys;
    std::vector<std::uint64_t> m_masks;
    std::vector<std::uint64_t> m_row;
};

/// One text made ready for its common length with many others: commonLength gives what
/// CharDiffer::commonLength gives for this text and another, both cut to the capacity,
/// without building this text's character masks again for every other text.
class KELVANE_CORE_COMPARE_EXPORT CommonLengthPattern
{
public:
    CommonLengthPattern(QStringView text, int capacity);

    /// The length of the longest common character subsequence of the two cut texts.
    int commonLength(QStringView other);

private:
    /// The masks of a character (one per word), null when the text does not hold it.
    const std::uint64_t* masksOf(char16_t c) const;

    int m_capacity;
    int m_length;
    int m_words;
    std::vector<std::uint64_t> m_asciiMasks; // 128 characters, m_words each
    std::vector<char16_t> m_otherKeys; // the other characters, ascending
    std::vector<std::uint64_t> m_otherMasks; // m_words for each of them
    std::vector<std::uint64_t> m_row;
};

} // namespace Kelvane::Compare
