#pragma once

#include <platform/workbench/workbench_export.h>

#include <QPointer>
#include <QString>

namespace Kelvane::Workbench {

class EditorPart;

/// A handle on an open editor, as the page lists them. Parts are never restored lazily
/// here, so the handle always reaches a live part while that part is open.
class KELVANE_WORKBENCH_EXPORT EditorReference
{
public:
    explicit EditorReference(EditorPart* part);

    QString getPartName() const;
    /// The part; `restore` is accepted for callers that ask for a restored part. Null once
    /// the part has closed.
    EditorPart* getEditor(bool restore) const;

private:
    QPointer<EditorPart> m_part;
};

} // namespace Kelvane::Workbench
