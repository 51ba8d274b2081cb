#pragma once

#include <core/compare/choice/choice_export.h>

namespace Kelvane::Choice {

/// Installs the widgets of the comparison framework's widget-free parts: the error box of
/// refused inputs and rules, the editors of the built-in differ types' settings and their
/// byte-equality panels. Called
/// once at start-up, on the UI thread.
KELVANE_COMPARE_CHOICE_EXPORT void installChoiceUi();

} // namespace Kelvane::Choice
