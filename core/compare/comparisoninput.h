#pragma once

#include "differ.h"
#include "differchoice.h"

#include <core/compare/compare_export.h>

namespace Kelvane::Compare {

/// What a differ type hands to the workbench when it opens a comparison: the inputs, the
/// choice (the comparison's own copy) and the panel class. Equality is identity, so every
/// opening makes a new comparison part.
class KELVANE_CORE_COMPARE_EXPORT ComparisonInput
{
public:
    /// Throws IllegalArgument for no inputs or a panel class without a factory.
    ComparisonInput(FileItems inputs, DifferChoice choice, PanelClass panelClass);
    ~ComparisonInput();
    ComparisonInput(const ComparisonInput&) = delete;
    ComparisonInput& operator=(const ComparisonInput&) = delete;

    /// The name and tool tip of the part's tab.
    static QString title();

    const FileItems& inputs() const { return m_inputs; }
    const DifferChoice& choice() const { return m_choice; }
    DifferChoice& choice() { return m_choice; }
    const PanelClass& panelClass() const { return m_panelClass; }

    /// Hands on the entries the opening read, one per input in the inputs' order, for the
    /// panel's first load; a reload reads afresh. Entries that do not fit the inputs are
    /// dropped.
    void setReadEntries(FileEntries entries);
    /// The entries handed on, once: later calls give none. UI thread.
    FileEntries takeReadEntries();

private:
    FileItems m_inputs;
    DifferChoice m_choice;
    PanelClass m_panelClass;
    FileEntries m_readEntries;
};

} // namespace Kelvane::Compare
