#pragma once

// The texts that the model-file format fixes, spelt exactly as the format spells them: a
// misspelt key does not fail, it only leaves a parameter unbound, so every text lives here
// once. Both forms use the same keys and section names; the archive form's XML adds the few
// element and attribute names below.

#include <QLatin1StringView>
#include <QString>

namespace Kelvane::BlockDiagram::ModelFormat {

// --- Choosing the reader ---------------------------------------------------------------
/// File-name extension of the nested text form.
inline constexpr QLatin1StringView TEXT_EXTENSION("mdl");
/// File-name extension of the zipped XML form.
inline constexpr QLatin1StringView ARCHIVE_EXTENSION("slx");
/// Anywhere in a file name, marks a copy of an archive-form file ("model.slx.orig").
inline constexpr QLatin1StringView ARCHIVE_NAME_MARK(".slx");

// --- The text tree of both forms -------------------------------------------------------
/// Name of the root node that holds the top-level sections of either form.
inline constexpr QLatin1StringView ROOT_NAME("ModelFile");
/// Text form: the value that makes a line open a section named by its key.
inline constexpr QLatin1StringView SECTION_OPEN("{");
/// Text form: the key of the line that closes the current section.
inline constexpr QLatin1StringView SECTION_CLOSE("}");
/// Text form: the value given to a line that begins with '}'.
inline constexpr QLatin1StringView CLOSE_LINE_VALUE("}");
/// Text form: the model parameter that records the charset the file was saved in.
inline constexpr QLatin1StringView SAVED_ENCODING_KEY("SavedCharacterEncoding");

// --- The archive form -------------------------------------------------------------------
/// The zip entry that holds the whole model in the format's single-entry layout.
inline constexpr QLatin1StringView MODEL_ENTRY_NAME("simulink/blockdiagram.xml");
/// The document element around the model: neither opens nor closes a section.
inline constexpr QLatin1StringView IGNORED_ELEMENT("ModelInformation");
/// The element of one parameter; its text is the value.
inline constexpr QLatin1StringView PARAMETER_ELEMENT("P");
/// Values of the archive form that span lines are written with real line ends; the text
/// form writes them as the two characters "\n", which is what every value reads as here.
inline constexpr QLatin1StringView VALUE_CLEANUP_PATTERN("\\r\\n|\\r|\\n");
inline constexpr QLatin1StringView VALUE_CLEANUP_REPLACEMENT("\\n");

// --- Model, document and systems --------------------------------------------------------
/// The name of models, systems, blocks, lines and annotations; also the attribute of a
/// parameter element that holds its key.
inline constexpr QLatin1StringView NAME_KEY("Name");
inline constexpr QLatin1StringView KEY_ATTRIBUTE = NAME_KEY;
/// The model's format version.
inline constexpr QLatin1StringView MODEL_VERSION_KEY("Version");
/// The version given to an archive-form model that records none: the first release that
/// wrote the archive form.
inline constexpr QLatin1StringView ARCHIVE_MODEL_VERSION("7.9");
/// The two top-level sections that hold a model: a model and a library.
inline constexpr QLatin1StringView MODEL_SECTION("Model");
inline constexpr QLatin1StringView MODEL_SECTION_ALT("Library");
/// The top-level section of the charts.
inline constexpr QLatin1StringView CHART_SECTION("Stateflow");
/// The three font-defaults sections of a model: blocks (the one with the name placement),
/// annotations and lines.
inline constexpr QLatin1StringView PRIMARY_DEFAULTS_SECTION("BlockDefaults");
inline constexpr QLatin1StringView SECONDARY_DEFAULTS_SECTION("AnnotationDefaults");
inline constexpr QLatin1StringView TERTIARY_DEFAULTS_SECTION("LineDefaults");
/// The section of per-block-type parameter defaults.
inline constexpr QLatin1StringView BLOCK_DEFAULTS_SECTION("BlockParameterDefaults");
/// The system of a model, and the nested system of a block.
inline constexpr QLatin1StringView SYSTEM_SECTION("System");
/// Block paths: "/" separates names, and a "/" inside a name is written doubled.
inline constexpr QLatin1StringView PATH_ESCAPE_PATTERN("//");
inline constexpr QLatin1StringView PATH_SEPARATOR_PATTERN("/");
/// Stands in for an escaped separator while a path is split; a noncharacter, so it never
/// occurs in a name.
inline const QString PATH_PLACEHOLDER = QString(QChar(0xFFFF));

// --- Blocks and ports --------------------------------------------------------------------
/// A block of a system; also a block-type section of the block parameter defaults.
inline constexpr QLatin1StringView BLOCK_SECTION("Block");
/// A line of a system.
inline constexpr QLatin1StringView LINE_SECTION("Line");
/// A text note of a system.
inline constexpr QLatin1StringView ANNOTATION_SECTION("Annotation");
/// The block type that the catalogue looks up; also the key of a block-type defaults section.
inline constexpr QLatin1StringView BLOCK_TYPE_KEY("BlockType");
/// A block's rectangle "[left, top, right, bottom]"; an annotation's point "[x, y]".
inline constexpr QLatin1StringView POSITION_KEY("Position");
/// A block's turn in degrees, clockwise.
inline constexpr QLatin1StringView ANGLE_KEY("BlockRotation");
inline constexpr QLatin1StringView ANGLE_DEFAULT("0");
/// Whether the block's name label is shown.
inline constexpr QLatin1StringView NAME_SHOWN_KEY("ShowName");
inline constexpr QLatin1StringView NAME_SHOWN_DEFAULT("on");
/// Which side of the block its name label takes; also a required key of the block defaults.
inline constexpr QLatin1StringView PLACEMENT_KEY("NamePlacement");
inline constexpr QLatin1StringView PLACEMENT_DEFAULT("normal");
/// The two placement words, the names of LabelPlacement's constants in the format.
inline constexpr QLatin1StringView PLACEMENT_NORMAL_TEXT("normal");
inline constexpr QLatin1StringView PLACEMENT_OPPOSITE_TEXT("alternate");
/// Whether the block is mirrored; handed to the views unchanged.
inline constexpr QLatin1StringView OPTION_KEY("BlockMirror");
inline constexpr QLatin1StringView OPTION_DEFAULT("off");
/// The text shown below a block.
inline constexpr QLatin1StringView EXTRA_TEXT_KEY("AttributesFormatString");
/// A block's key within its system; the archive form's line ends refer to it.
inline constexpr QLatin1StringView BLOCK_KEY_KEY("SID");
/// An annotation with this text shows nothing and is left out.
inline constexpr QLatin1StringView EMPTY_ANNOTATION_NAME("");
/// The name of a port made by its number.
inline constexpr QLatin1StringView DEFAULT_PORT_NAME("");
/// Splits a port name into its two names; as a catalogue label, marks an empty position.
inline constexpr QLatin1StringView PORT_NAME_SEPARATOR("|");
/// Both names of a port given no name.
inline constexpr QLatin1StringView UNNAMED_PORT_TEXT("");

// --- Lines and branches -------------------------------------------------------------------
/// Text form: the name of the block a line starts at, and its output port (digits: a
/// number; other text: a named port).
inline constexpr QLatin1StringView SOURCE_BLOCK_KEY("SrcBlock");
inline constexpr QLatin1StringView SOURCE_PORT_KEY("SrcPort");
/// Text form: the block and the input port a line or branch ends at.
inline constexpr QLatin1StringView DESTINATION_BLOCK_KEY("DstBlock");
inline constexpr QLatin1StringView DESTINATION_PORT_KEY("DstPort");
/// The bend points "[x, y; x, y]".
inline constexpr QLatin1StringView POINTS_KEY("Points");
/// Where a line's label sits "[x, y]".
inline constexpr QLatin1StringView POINT_KEY("Labels");
/// A branch of a line or of a branch.
inline constexpr QLatin1StringView BRANCH_SECTION("Branch");
/// A port text with this inside is a physical connection, not a port of the diagram.
inline constexpr QLatin1StringView NO_PORT_MARK("Conn");
/// Archive form: the two end keys, each valued "<block key>#<port>".
inline constexpr QLatin1StringView FIRST_ENDPOINT_KEY("Src");
inline constexpr QLatin1StringView SECOND_ENDPOINT_KEY("Dst");
inline constexpr QLatin1StringView ENDPOINT_SEPARATOR("#");
/// End key + this is the text form's port key ("SrcPort"); end key + BLOCK_SECTION its
/// block key ("SrcBlock").
inline constexpr QLatin1StringView ENDPOINT_PORT_SUFFIX("Port");
/// Separates the direction word of a numbered end from its number ("out:1").
inline constexpr QLatin1StringView ENDPOINT_PORT_MARK(":");
/// The direction words of numbered ends, with the mark: sources, destinations.
inline constexpr QLatin1StringView SOURCE_PORT_PREFIX("out:");
inline constexpr QLatin1StringView DESTINATION_PORT_PREFIX("in:");
/// Names of lines without a name and of branches: prefix, index, suffix.
inline constexpr QLatin1StringView LINE_NAME_PREFIX("<line ");
inline constexpr QLatin1StringView LINE_NAME_SUFFIX(">");
inline constexpr QLatin1StringView BRANCH_NAME_PREFIX("<branch ");
/// The name given to lines and annotations without one.
inline constexpr QLatin1StringView UNNAMED_DEFAULT("");

// --- Defaults -----------------------------------------------------------------------------
/// The face, size, weight and slant of a font-defaults section.
inline constexpr QLatin1StringView FONT_NAME_KEY("FontName");
inline constexpr QLatin1StringView FONT_SIZE_KEY("FontSize");
inline constexpr QLatin1StringView DETAIL_TEXT_KEY("FontWeight");
inline constexpr QLatin1StringView VARIANT_TEXT_KEY("FontAngle");
/// The format's default face, which desktops seldom have, and the face drawn instead.
inline constexpr QLatin1StringView REPLACED_FACE("Helvetica");
inline constexpr QLatin1StringView REPLACEMENT_FACE("Arial");
/// Follows the block type in the name of a block-type defaults section.
inline constexpr QLatin1StringView TYPE_DEFAULTS_NAME_SUFFIX(" defaults");

// --- Charts -------------------------------------------------------------------------------
// The chart part of a model file: numbered objects that refer to one another by their ids
// and to blocks by block paths. The text form lists them flat; the archive form nests them
// in their charts' container sections.
/// The name of the chart section element.
inline constexpr QLatin1StringView CHART_SECTION_NAME = CHART_SECTION;
/// The root object of the chart part; also a link's key for the root's id.
inline constexpr QLatin1StringView CHART_ROOT_SECTION("machine");
/// The sections of the chart object kinds, in the order the section lists them.
inline constexpr QLatin1StringView BLOCK_LINK_SECTION("instance");
/// A chart; also a link's key for the chart's id.
inline constexpr QLatin1StringView CHART_ENTRY_SECTION("chart");
inline constexpr QLatin1StringView CHART_ELEMENT_SECTION("state");
inline constexpr QLatin1StringView POINT_NODE_SECTION("junction");
inline constexpr QLatin1StringView TRANSITION_SECTION("transition");
inline constexpr QLatin1StringView ITEM_A_SECTION("data");
inline constexpr QLatin1StringView ITEM_B_SECTION("event");
inline constexpr QLatin1StringView ITEM_C_SECTION("target");
/// Archive form: the section inside an object that holds the objects below it.
inline constexpr QLatin1StringView CONTAINER_SECTION("Children");
/// The id of a chart object, and the node id of a transition end.
inline constexpr QLatin1StringView ID_KEY("id");
/// Archive form: the id key of the objects inside a chart, renamed to ID_KEY when read.
inline constexpr QLatin1StringView ARCHIVE_ID_KEY("SSID");
/// The two ends of a transition.
inline constexpr QLatin1StringView SOURCE_END_SECTION("src");
inline constexpr QLatin1StringView DESTINATION_END_SECTION("dst");
/// A link's block path, a chart's path and a named item's name.
inline constexpr QLatin1StringView PATH_KEY("name");
/// The label of a chart element or a transition.
inline constexpr QLatin1StringView LABEL_KEY("labelString");
/// A chart element's rectangle "[x y width height]"; a point node's point.
inline constexpr QLatin1StringView CHART_POSITION_KEY("position");
/// The id of the node an element, point node or transition belongs to.
inline constexpr QLatin1StringView PARENT_ID_KEY("chart");
/// The kind of a chart element, point node or transition.
inline constexpr QLatin1StringView KIND_KEY("type");
/// Whether a chart element is drawn closed (its inside shown elsewhere) or open.
inline constexpr QLatin1StringView MODE_KEY("superState");
inline constexpr QLatin1StringView MODE_CLOSED_TEXT("SUBCHART");
inline constexpr QLatin1StringView MODE_OPEN_TEXT("NONE");
/// The four kinds of chart elements, the kind of point nodes and the three of transitions.
inline constexpr QLatin1StringView ELEMENT_KIND_TEXTS[]
    = {QLatin1StringView("OR_STATE"), QLatin1StringView("AND_STATE"),
       QLatin1StringView("FUNC_STATE"), QLatin1StringView("GROUP_STATE")};
inline constexpr QLatin1StringView POINT_NODE_KIND_TEXT("CONNECTIVE_JUNCTION");
inline constexpr QLatin1StringView TRANSITION_KIND_TEXTS[]
    = {QLatin1StringView("SIMPLE_TRANSITION"), QLatin1StringView("SUPER_TRANSITION"),
       QLatin1StringView("SUB_TRANSITION")};
inline constexpr QLatin1StringView CHART_FONT_SIZE_KEY("fontSize");
inline constexpr QLatin1StringView ELEMENT_FONT_SIZE_DEFAULT("12");
inline constexpr QLatin1StringView TRANSITION_FONT_SIZE_DEFAULT("12");
/// The chart text of a chart element: a section with one text entry, whose key may also be
/// any key that ends with the suffix.
inline constexpr QLatin1StringView CHART_TEXT_SECTION("eml");
inline constexpr QLatin1StringView CHART_TEXT_KEY("script");
inline constexpr QLatin1StringView CHART_TEXT_KEY_SUFFIX("Script");
/// The label of the chart element that carries the text of a chart block.
inline constexpr QLatin1StringView CHART_TEXT_STATE_LABEL("eML_blk_kernel");
/// The frame of a closed chart element, and the mark of one whose inside is a chart.
inline constexpr QLatin1StringView FRAME_SECTION("subviewS");
inline constexpr QLatin1StringView FRAME_BOUNDS_KEY("pos");
inline constexpr QLatin1StringView FRAME_FIRST_KEY("zoomFactor");
inline constexpr QLatin1StringView FRAME_SECOND_KEY("fontSize");
inline constexpr QLatin1StringView MARKER_SECTION("simulink");
/// A transition's rectangle, its three flags, its label's point and the geometry of an end.
inline constexpr QLatin1StringView TRANSITION_BOUNDS_KEY("dataLimits");
inline constexpr QLatin1StringView TRANSITION_FLAGS_KEY("drawStyle");
inline constexpr QLatin1StringView LABEL_POSITION_KEY("labelPosition");
inline constexpr QLatin1StringView END_GEOMETRY_KEY("intersection");
/// Labels of point nodes and of unlabelled transitions: prefix, id, '>'.
inline constexpr QLatin1StringView POINT_LABEL_PREFIX("<junction ");
inline constexpr QLatin1StringView TRANSITION_LABEL_PREFIX("<transition ");
/// The name of a named item without one.
inline constexpr QLatin1StringView ITEM_NAME_DEFAULT("");
/// A marked element's path becomes the path of the chart that shows its inside: the dots
/// between labels become block-path separators.
inline constexpr QLatin1StringView LINKED_CHART_PATTERN("\\.");
inline constexpr QLatin1StringView LINKED_CHART_REPLACEMENT("/");
/// Sections whose entries are paired by one identifying entry, and the key of that entry at
/// the same index.
inline constexpr QLatin1StringView IDENTIFIED_SECTIONS[]
    = {QLatin1StringView("Port"), QLatin1StringView("Object")};
inline constexpr QLatin1StringView IDENTIFYING_KEYS[]
    = {QLatin1StringView("PortNumber"), QLatin1StringView("$ObjectID")};

// --- Typed values ---------------------------------------------------------------------------
/// The two words of a boolean parameter.
inline constexpr QLatin1StringView FALSE_WORD("off");
inline constexpr QLatin1StringView TRUE_WORD("on");

} // namespace Kelvane::BlockDiagram::ModelFormat
