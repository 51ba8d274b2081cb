#pragma once

#include "workbenchpart.h"

#include <platform/workbench/workbench_export.h>

#include <memory>

namespace Kelvane::Workbench {

class EditorInput;

/// A part in the editor area that shows an input and may hold unsaved changes. The page
/// shows the dirty marker on its tab and asks before closing it while it is dirty.
class KELVANE_WORKBENCH_EXPORT EditorPart : public WorkbenchPart
{
    Q_OBJECT

public:
    ~EditorPart() override;

    /// Takes the site and the input; throws PartInitFailure when the input does not suit.
    virtual void init(PartSite& site, std::unique_ptr<EditorInput> input) = 0;
    /// Saves the part's changes; a part that is still dirty afterwards stays open.
    virtual void doSave() = 0;
    virtual void doSaveAs() = 0;
    virtual bool isDirty() const = 0;
    virtual bool isSaveAsAllowed() const = 0;
    /// Whether closing the part asks to save it; by default while it is dirty.
    virtual bool isSaveOnCloseNeeded() const;

    /// The input the part was opened with; null before init.
    EditorInput* getEditorInput() const { return m_input.get(); }

protected:
    EditorPart();

    void setInput(std::unique_ptr<EditorInput> input);

private:
    std::unique_ptr<EditorInput> m_input;
};

} // namespace Kelvane::Workbench
