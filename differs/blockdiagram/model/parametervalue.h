#pragma once

#include <differs/blockdiagram/model/model_export.h>

#include <core/services/failures/enums.h>
#include <core/services/failures/failures.h>

#include <platform/version.h>

#include <QChar>
#include <QLatin1StringView>
#include <QPoint>
#include <QRect>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>
#include <typeinfo>
#include <vector>

namespace Kelvane::Core {
class KeyValueLeaf;
}

namespace Kelvane::BlockDiagram {

/// One parameter of a model element or a block handler, held as a typed value: bound once to
/// its key/value entry of the text tree and parsed the first time the typed result is asked
/// for. A failed parse fails again at the next access. Values are read on the thread that
/// owns their model; they are not shared between threads.
class KELVANE_BLOCKDIAGRAM_MODEL_EXPORT ParameterValue
{
public:
    virtual ~ParameterValue();
    ParameterValue(const ParameterValue&) = delete;
    ParameterValue& operator=(const ParameterValue&) = delete;

    /// Throws UncheckedFailure when unbound; `key` names the parameter in the message, else
    /// the key the value was declared under, if any.
    void requireBound(QLatin1StringView key = {}) const;
    /// The key the element declares the value under, which failures name.
    void setKey(QLatin1StringView key) { m_key = key; }
    /// Unbound again, parse pending, default allowed.
    void reset();
    bool isUnbound() const { return m_entry == nullptr; }
    /// Parses the entry when that is pending. Throws UncheckedFailure when unbound, and what
    /// the kind's parse throws.
    void ensureParsed() const;
    /// When no entry of the file was bound: binds a new entry without key or parent whose
    /// value is `text`, parsed at the next access. Otherwise does nothing.
    void setDefault(const QString& text);
    /// Binds the entry of the file. Throws UncheckedFailure when already bound (a
    /// parameter given twice).
    void bindEntry(Core::KeyValueLeaf* entry);
    /// The bound entry; null when unbound.
    const Core::KeyValueLeaf* entry() const { return m_entry; }

protected:
    ParameterValue();
    /// Reads the value text of the entry into the typed result.
    virtual void parseEntry(const QString& text) const = 0;
    /// The entry's value text. The value must be bound.
    QString valueText() const;

private:
    Core::KeyValueLeaf* m_entry = nullptr;
    std::unique_ptr<Core::KeyValueLeaf> m_defaultEntry;
    mutable bool m_parsePending = true;
    bool m_defaultAllowed = true;
    QLatin1StringView m_key;
};

/// A text as the file means it: double quotes around it are removed and what the format
/// writes with a backslash is decoded once, so a name written "Bus\nSelector" holds a real
/// line break ("\n", "\t", "\"" and "\\" inside quotes; "\n" alone outside them).
class KELVANE_BLOCKDIAGRAM_MODEL_EXPORT TextValue : public ParameterValue
{
public:
    QString value() const;
    /// The first line of the text.
    QString firstPart() const;
    /// The text on one line: every line break in it becomes a blank.
    QString cleanedText() const;
    /// The name in a label: the first line up to its first "/", and of that the part after
    /// the last "=" ("y = f(x)/" gives "f(x)").
    QString lastPart() const;
    /// What value() gives for an entry holding `stored`: the one place that undoes the
    /// format's quoting, for readers of the raw entries (details, inspectors).
    static QString decoded(const QString& stored);

protected:
    void parseEntry(const QString& text) const override;

private:
    mutable QString m_text;
};

/// The value text exactly as stored, quotes kept. No parse step.
class KELVANE_BLOCKDIAGRAM_MODEL_EXPORT RawTextValue : public ParameterValue
{
public:
    QString value() const;

protected:
    void parseEntry(const QString& text) const override;
};

/// A decimal integer with an optional sign, taken from the whole text (optionally between
/// double quotes).
class KELVANE_BLOCKDIAGRAM_MODEL_EXPORT IntegerValue : public ParameterValue
{
public:
    int value() const;

protected:
    void parseEntry(const QString& text) const override;

private:
    mutable int m_value = 0;
};

/// A finite real number.
class KELVANE_BLOCKDIAGRAM_MODEL_EXPORT RealValue : public ParameterValue
{
public:
    double value() const;

protected:
    void parseEntry(const QString& text) const override;

private:
    mutable double m_value = 0;
};

/// A real v stored as floor(v * 5 / 7 + 0.5).
class KELVANE_BLOCKDIAGRAM_MODEL_EXPORT ScaledSizeValue : public ParameterValue
{
public:
    int value() const;

protected:
    void parseEntry(const QString& text) const override;

private:
    mutable int m_value = 0;
};

/// One of the two boolean words of the format, compared exactly.
class KELVANE_BLOCKDIAGRAM_MODEL_EXPORT BooleanValue : public ParameterValue
{
public:
    bool value() const;

protected:
    void parseEntry(const QString& text) const override;

private:
    mutable bool m_value = false;
};

/// A version in the platform's dotted form.
class KELVANE_BLOCKDIAGRAM_MODEL_EXPORT VersionValue : public ParameterValue
{
public:
    Platform::Version value() const;

protected:
    void parseEntry(const QString& text) const override;

private:
    mutable Platform::Version m_value;
};

namespace Internal {
KELVANE_BLOCKDIAGRAM_MODEL_EXPORT QString lettersOf(const QString& text);
KELVANE_BLOCKDIAGRAM_MODEL_EXPORT Core::IllegalArgument unknownConstant(const std::type_info& type,
                                                                        const QString& name);
} // namespace Internal

/// A constant of the enumeration E whose name equals the letters of the text (every other
/// character dropped). The names are the enumeration's declared names unless a function
/// giving each constant's name in the format is passed.
template<typename E>
class EnumValue : public ParameterValue
{
public:
    using NameOf = std::function<QString(E)>;

    explicit EnumValue(NameOf nameOf = {})
        : m_nameOf(std::move(nameOf))
    { }

    E value() const
    {
        ensureParsed();
        return *m_value;
    }

protected:
    /// The name looked up for a value text.
    virtual QString normalise(const QString& text) const { return Internal::lettersOf(text); }
    void parseEntry(const QString& text) const override { m_value = lookUp(normalise(text)); }

    E lookUp(const QString& name) const
    {
        for (E constant : Core::enumValues<E>()) {
            if (nameOf(constant) == name)
                return constant;
        }
        throw Internal::unknownConstant(typeid(E), name);
    }
    QString nameOf(E constant) const
    {
        if (m_nameOf)
            return m_nameOf(constant);
        const std::string_view name = Core::enumName(constant);
        return QString::fromLatin1(name.data(), qsizetype(name.size()));
    }

private:
    NameOf m_nameOf;
    mutable std::optional<E> m_value;
};

/// As EnumValue, looking up the letters of the text followed by an underscore.
template<typename E>
class SuffixedEnumValue : public EnumValue<E>
{
public:
    using EnumValue<E>::EnumValue;

protected:
    QString normalise(const QString& text) const override
    {
        return Internal::lettersOf(text) + QLatin1Char('_');
    }
};

/// The constant named exactly by the text.
template<typename E>
class ExactEnumValue : public EnumValue<E>
{
public:
    using EnumValue<E>::EnumValue;

protected:
    QString normalise(const QString& text) const override { return text; }
};

/// A bracketed list of texts "[a, b]", the entries separated by commas, semicolons or blanks
/// ("[1 2 1]"); quotes around the whole are dropped.
class KELVANE_BLOCKDIAGRAM_MODEL_EXPORT TextListValue : public ParameterValue
{
public:
    QStringList value() const;

protected:
    void parseEntry(const QString& text) const override;

private:
    mutable QStringList m_value;
};

/// A point of two integers "[x, y]".
class KELVANE_BLOCKDIAGRAM_MODEL_EXPORT IntPointValue : public ParameterValue
{
public:
    QPoint value() const;

protected:
    void parseEntry(const QString& text) const override;

private:
    mutable QPoint m_value;
};

/// A point of two reals, each truncated towards zero.
class KELVANE_BLOCKDIAGRAM_MODEL_EXPORT RealPointValue : public ParameterValue
{
public:
    QPoint value() const;

protected:
    void parseEntry(const QString& text) const override;

private:
    mutable QPoint m_value;
};

/// Three integers "[a, b, c]".
class KELVANE_BLOCKDIAGRAM_MODEL_EXPORT IntTripleValue : public ParameterValue
{
public:
    int first() const;
    int second() const;
    int third() const;

protected:
    void parseEntry(const QString& text) const override;

private:
    mutable int m_values[3] = {0, 0, 0};
};

/// A rectangle of four reals x, y, width, height, each truncated towards zero.
class KELVANE_BLOCKDIAGRAM_MODEL_EXPORT RealBoundsValue : public ParameterValue
{
public:
    QRect value() const;

protected:
    void parseEntry(const QString& text) const override;

private:
    mutable QRect m_value;
};

/// A rectangle given by its edges "[left, top, right, bottom]".
class KELVANE_BLOCKDIAGRAM_MODEL_EXPORT BoundsValue : public ParameterValue
{
public:
    QRect value() const;

protected:
    void parseEntry(const QString& text) const override;

private:
    mutable QRect m_value;
};

/// Points "[x, y; x, y]"; "[]" has none.
class KELVANE_BLOCKDIAGRAM_MODEL_EXPORT PointListValue : public ParameterValue
{
public:
    std::vector<QPoint> value() const;

protected:
    void parseEntry(const QString& text) const override;

private:
    mutable std::vector<QPoint> m_value;
};

/// At least six numbers; the second and third as reals, the fifth and sixth as a point.
class KELVANE_BLOCKDIAGRAM_MODEL_EXPORT SixNumberValue : public ParameterValue
{
public:
    double firstReal() const;
    double secondReal() const;
    QPoint point() const;

protected:
    void parseEntry(const QString& text) const override;

private:
    mutable double m_first = 0;
    mutable double m_second = 0;
    mutable QPoint m_point;
};

} // namespace Kelvane::BlockDiagram
