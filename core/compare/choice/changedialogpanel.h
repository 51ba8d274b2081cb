#pragma once

#include <core/compare/choice/choice_export.h>
#include <core/compare/choice/inputchangescan.h>
#include <core/compare/differ.h>
#include <core/services/vfs/fileitem.h>

#include <QList>

class QObject;

namespace Kelvane::Compare {

/// What a change dialog sees of the panel whose inputs it shows: the inputs and what was
/// recorded of them. The panel implements it. The dialog may outlive the panel: it asks
/// nothing of it once panelObject() is gone. UI thread only.
class KELVANE_COMPARE_CHOICE_EXPORT ChangeDialogPanel
{
public:
    virtual ~ChangeDialogPanel();
    /// The panel itself, whose end the dialog watches.
    virtual QObject& panelObject() = 0;
    virtual const FileItems& inputs() const = 0;
    /// The records of the inputs.
    virtual QList<InputRecord> records() const = 0;
    /// Stores input `index` as the scan read it as the input's record.
    virtual void recordInput(int index, const InputChangeScan& scan) = 0;
};

/// What the review dialog also needs of a panel whose content the user may edit: the
/// user's version of an input, and the writing of it where the user chose. UI thread only.
class KELVANE_COMPARE_CHOICE_EXPORT ChangeReviewPanel
{
public:
    virtual ~ChangeReviewPanel();
    /// Writes the user's version of input `index` into `target`, which becomes the input.
    /// A failure is shown and leaves the input dirty. Returns whether it was written.
    virtual bool saveInput(const Core::FileItem& target, int index) = 0;
    /// The user's version of input `index` as a new local temporary file. Throws
    /// CoreFailure.
    virtual Core::FileItem writeSnapshot(int index) = 0;
};

} // namespace Kelvane::Compare
