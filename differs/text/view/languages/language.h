#pragma once

#include <differs/text/view/textview_export.h>

#include <core/services/failures/enums.h>

#include <QColor>
#include <QString>
#include <QStringList>

#include <memory>
#include <vector>

class QFont;
class QPlainTextEdit;

namespace Kelvane::Core {
class StructuredReader;
class StructuredWriter;
} // namespace Kelvane::Core

namespace Kelvane::TextView {

/// The four kinds of highlighting rules, in their fixed order; the names are also the element
/// names of the definitions in files.
KELVANE_ENUM(RuleKind, Keywords, EndOfLine, SingleLine, MultiLine)

/// The text shown for a kind.
KELVANE_DIFFERS_TEXT_VIEW_EXPORT QString kindLabel(RuleKind kind);

/// Splits a text the way a regular-expression split of the usual kind does: empty pieces at
/// the end are dropped, and an empty text gives one empty piece.
KELVANE_DIFFERS_TEXT_VIEW_EXPORT QStringList splitWords(const QString& text,
                                                        const QString& separatorPattern);

/// The colour and style of a rule's text.
struct KELVANE_DIFFERS_TEXT_VIEW_EXPORT RuleStyle
{
    static constexpr int BOLD = 1;
    static constexpr int ITALIC = 2;

    int red = 0;
    int green = 0;
    int blue = 0;
    int flags = 0;

    QColor color() const { return {red, green, blue}; }
    /// Reads the style element. A component that is not a decimal number fails the read; one
    /// outside 0 to 255 is clamped and reported.
    static RuleStyle read(Core::StructuredReader& reader);
    void write(Core::StructuredWriter& writer) const;
    friend bool operator==(const RuleStyle&, const RuleStyle&) = default;
};

/// What a rule marks: whole words of a list, or text from a start sequence.
class KELVANE_DIFFERS_TEXT_VIEW_EXPORT RuleDefinition
{
public:
    virtual ~RuleDefinition();
    virtual RuleKind kind() const = 0;
    /// Reads the definition element (named after the kind).
    virtual void read(Core::StructuredReader& reader) = 0;
    virtual void write(Core::StructuredWriter& writer) const = 0;
    virtual std::unique_ptr<RuleDefinition> clone() const = 0;
};

class KELVANE_DIFFERS_TEXT_VIEW_EXPORT KeywordDefinition : public RuleDefinition
{
public:
    QStringList words;
    bool ignoreCase = false;

    RuleKind kind() const override { return RuleKind::Keywords; }
    void read(Core::StructuredReader& reader) override;
    void write(Core::StructuredWriter& writer) const override;
    std::unique_ptr<RuleDefinition> clone() const override;
};

class KELVANE_DIFFERS_TEXT_VIEW_EXPORT DelimitedDefinition : public RuleDefinition
{
public:
    static const QString DEFAULT_START;
    static const QString DEFAULT_END;

    /// EndOfLine, SingleLine or MultiLine.
    explicit DelimitedDefinition(RuleKind kind);

    QString startSequence = DEFAULT_START;
    /// Not used by EndOfLine.
    QString endSequence = DEFAULT_END;
    /// The character after it never ends the rule; 0 for none.
    QChar escapeCharacter;

    RuleKind kind() const override { return m_kind; }
    void read(Core::StructuredReader& reader) override;
    void write(Core::StructuredWriter& writer) const override;
    std::unique_ptr<RuleDefinition> clone() const override;

private:
    RuleKind m_kind;
};

/// A new definition of the kind with its default texts.
KELVANE_DIFFERS_TEXT_VIEW_EXPORT std::unique_ptr<RuleDefinition> createDefinition(RuleKind kind);

/// One named rule: what it marks and how that is shown. The name is unique within a language.
class KELVANE_DIFFERS_TEXT_VIEW_EXPORT HighlightRule
{
public:
    static const QString DEFAULT_NAME;

    HighlightRule();
    HighlightRule(const QString& name, const RuleStyle& style,
                  std::unique_ptr<RuleDefinition> definition);
    HighlightRule(const HighlightRule& other);
    HighlightRule& operator=(const HighlightRule& other);
    HighlightRule(HighlightRule&&) noexcept = default;
    HighlightRule& operator=(HighlightRule&&) noexcept = default;
    ~HighlightRule();

    QString name;
    RuleStyle style;
    const RuleDefinition& definition() const { return *m_definition; }
    RuleDefinition& definition() { return *m_definition; }
    void setDefinition(std::unique_ptr<RuleDefinition> definition);

    static HighlightRule read(Core::StructuredReader& reader);
    void write(Core::StructuredWriter& writer) const;

private:
    std::unique_ptr<RuleDefinition> m_definition;
};

/// A highlighting language: file-name extensions and an ordered list of rules (earlier rules
/// are tried first). Its name is the key under which the registry keeps it.
class KELVANE_DIFFERS_TEXT_VIEW_EXPORT Language : public std::enable_shared_from_this<Language>
{
public:
    static QColor defaultForeground() { return Qt::black; }

    Language(bool builtIn, std::vector<HighlightRule> rules, QStringList extensions);
    /// Reads a definition.
    Language(bool builtIn, Core::StructuredReader& reader);

    bool builtIn() const { return m_builtIn; }
    const std::vector<HighlightRule>& rules() const { return m_rules; }
    const QStringList& extensions() const { return m_extensions; }
    QStringList ruleNames() const;

    void read(Core::StructuredReader& reader);
    void write(Core::StructuredWriter& writer) const;

    /// Highlights the viewer's document with this language (replacing any language it had),
    /// with tabs 4 columns wide and, where the viewer is editable, new lines indented like the
    /// line before them.
    void applyTo(QPlainTextEdit& viewer) const;
    /// The width of a tab, 4 columns, in the font.
    static qreal tabStopDistance(const QFont& font);

private:
    bool m_builtIn;
    std::vector<HighlightRule> m_rules;
    QStringList m_extensions;
};

} // namespace Kelvane::TextView
