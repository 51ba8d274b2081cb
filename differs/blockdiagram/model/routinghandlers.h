#pragma once

#include "blockhandler.h"

#include <differs/blockdiagram/model/model_export.h>

#include <core/services/failures/enums.h>

#include <QHash>
#include <QString>

namespace Kelvane::BlockDiagram {

/// How a concatenation shows: bands of a vector, or cubes of an array with its dimension.
KELVANE_ENUM(BandedDisplay, BANDS, CUBES)
/// What a tag block shows when its line has a name.
KELVANE_ENUM(TagNameDisplay, TAG_ONLY, TAG_AND_NAME, NAME_ONLY)
/// The brackets around a tag, by how far it reaches.
KELVANE_ENUM(TagBrackets, NONE, BRACES, SQUARE)
KELVANE_ENUM(SplitDisplay, CAPTION, BAR)
KELVANE_ENUM(GatherDisplay, CAPTION, BAR, LINE_NAMES)
/// How the data inputs of an indexed switch are numbered.
KELVANE_ENUM(IndexBase, ZERO_BASED, ONE_BASED, LISTED)
/// Which input of an indexed switch is taken when no index matches.
KELVANE_ENUM(DefaultPort, LAST_DATA_PORT, EXTRA_PORT)
/// How one dimension's index is given; the third, fifth and sixth take an input.
KELVANE_ENUM(IndexTokenKind, SELECT_ALL, INDEX_VECTOR_DIALOG, INDEX_VECTOR_PORT,
             STARTING_INDEX_DIALOG, STARTING_INDEX_PORT, START_END_INDICES_PORT)

/// The texts of the constants in the model file.
KELVANE_BLOCKDIAGRAM_MODEL_EXPORT QString bandedDisplayText(BandedDisplay display);
KELVANE_BLOCKDIAGRAM_MODEL_EXPORT QString tagNameDisplayText(TagNameDisplay display);
KELVANE_BLOCKDIAGRAM_MODEL_EXPORT QString tagBracketsText(TagBrackets brackets);
KELVANE_BLOCKDIAGRAM_MODEL_EXPORT QString splitDisplayText(SplitDisplay display);
KELVANE_BLOCKDIAGRAM_MODEL_EXPORT QString gatherDisplayText(GatherDisplay display);
KELVANE_BLOCKDIAGRAM_MODEL_EXPORT QString indexBaseText(IndexBase base);
KELVANE_BLOCKDIAGRAM_MODEL_EXPORT QString defaultPortText(DefaultPort port);
KELVANE_BLOCKDIAGRAM_MODEL_EXPORT QString indexTokenKindText(IndexTokenKind kind);

namespace Catalogue {
/// Files the handlers of switch, tag and bus blocks and of the blocks whose port labels
/// follow from parameters.
void fileRoutingHandlers(QHash<QString, BlockHandlerFactory>& byType,
                         QHash<QString, BlockHandlerFactory>& subHandlers);
} // namespace Catalogue

} // namespace Kelvane::BlockDiagram
