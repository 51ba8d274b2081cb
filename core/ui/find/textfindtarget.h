#pragma once

#include "findtarget.h"

#include <core/ui/ui_export.h>

#include <QObject>
#include <QPointer>
#include <QRegularExpression>
#include <QTextCursor>

#include <optional>
#include <vector>

class QPlainTextEdit;
class QTextCharFormat;
class QTextDocument;

namespace Kelvane::Ui {

/// Puts `text` in place of the cursor's selection as one edit, as QTextCursor::insertText
/// does, except for the character formats of the line breaks: the i-th line break of `text`
/// takes `breaks[i]` when given, and otherwise the format of the break that ends the line it
/// goes into (for the last line, of the break before it). Given no formats at all, the breaks
/// take the formats of the selection's own breaks in order, and those beyond them the last
/// one's, so that the lines a selection ran over keep theirs. The breaks of a document are
/// characters that edits, undo and redo move whole, so an editor may keep a line's own data
/// in the format of the break that ends it (the single-file pane keeps the line's ending
/// there); a break put in takes that of the line it came from.
KELVANE_CORE_UI_EXPORT void
insertTextKeepingBreaks(QTextCursor& cursor, const QString& text,
                        std::vector<std::optional<QTextCharFormat>> breaks = {});

/// Find and replace over a QPlainTextEdit, with every capability: a scope that follows
/// edits, a writable check, regular expressions, and Replace All as one edit. Replacing
/// keeps the character format of every line break outside the matches, and gives the breaks
/// that a replacement puts in those of the match's own breaks in order, or the format of the
/// line they go into when the match has none (insertTextKeepingBreaks). A read-only
/// edit can be searched but not changed. Offsets are positions of the document (UTF-16
/// code units, one per line end). Lives as long as its edit at most (a child of it); UI
/// thread only.
class KELVANE_CORE_UI_EXPORT TextFindTarget : public QObject,
                                              public FindTarget,
                                              public FindTargetScope,
                                              public FindTargetEditCheck,
                                              public FindTargetRegex,
                                              public FindTargetReplaceAll
{
    Q_OBJECT
public:
    explicit TextFindTarget(QPlainTextEdit& edit);
    ~TextFindTarget() override;

    /// The target of the edit, made on first use; retargets the shared find action whenever
    /// the edit gains the focus.
    static TextFindTarget* attach(QPlainTextEdit& edit);

    bool canFind() const override;
    int findFrom(int offset, const QString& text, bool forward, bool caseSensitive,
                 bool wholeWord) override;
    int findFrom(int offset, const QString& text, bool forward, bool caseSensitive, bool wholeWord,
                 bool regularExpression) override;
    FindRange selectionRange() const override;
    QString selectedText() const override;
    bool isEditable() const override;
    void replaceSelected(const QString& text) override;
    void replaceSelected(const QString& text, bool regularExpression) override;

    void startFindMode() override;
    void endFindMode() override;
    std::optional<FindRange> scope() const override;
    void setScope(std::optional<FindRange> scope) override;
    FindRange lineSelectionRange() const override;
    void selectRange(int offset, int length) override;
    void setReplaceAllMode(bool on) override;

    bool prepareForEdit() override;

    int replaceAll(const QString& findText, const QString& replaceText, bool caseSensitive,
                   bool wholeWord, bool regularExpression) override;

private:
    const QString& text() const;
    FindRange scopeRange() const;

    QPointer<QPlainTextEdit> m_edit;
    // The document the cached text belongs to: an edit may be given another one.
    mutable QPointer<QTextDocument> m_document;
    mutable QMetaObject::Connection m_documentWatch;
    mutable QString m_text;
    mutable bool m_textValid = false;
    QTextCursor m_scopeStart;
    QTextCursor m_scopeEnd;
    bool m_hasScope = false;
    // The last match, for a replacement with group references.
    QRegularExpression m_lastPattern;
    bool m_hasLastPattern = false;
    QTextCursor m_editBlock;
};

} // namespace Kelvane::Ui
