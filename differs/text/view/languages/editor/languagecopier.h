#pragma once

#include <differs/text/view/textview_export.h>

#include <memory>

namespace Kelvane::TextView {

class Language;

/// Copies a language the way it would travel through a definition file: written in the
/// definition format and read back, with the built-in flag kept. So the copy holds exactly
/// what a saved definition would hold, and edits to it never reach the original.
class KELVANE_DIFFERS_TEXT_VIEW_EXPORT LanguageCopier
{
public:
    LanguageCopier() = delete;

    /// The copy. A definition that cannot be written or read back fails with the reader's
    /// or the writer's ParseProblem.
    static std::unique_ptr<Language> copy(const Language& language);
};

} // namespace Kelvane::TextView
