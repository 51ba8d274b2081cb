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

/// The package text form: a text-form file (TEXT_EXTENSION) that holds, after a comment line
/// and a short model section, the parts of an archive-form package one after another. A
/// part begins at a line of the part mark, a blank and the part's name with a leading '/'
/// (and the binary mark after another blank for a part written in base 64); it ends where
/// the next part or the package end mark begins. The package begin mark, followed by the
/// release, comes before the first part.
inline constexpr QLatin1StringView PACKAGE_TEXT_COMMENT("# MathWorks OPC Text Package");
inline constexpr QLatin1StringView PACKAGE_TEXT_BEGIN_MARK("__MWOPC_PACKAGE_BEGIN__");
inline constexpr QLatin1StringView PACKAGE_TEXT_PART_MARK("__MWOPC_PART_BEGIN__");
inline constexpr QLatin1StringView PACKAGE_TEXT_END_MARK("__MWOPC_PACKAGE_END__");
inline constexpr QLatin1StringView PACKAGE_TEXT_BINARY_MARK("BASE64");
/// What every mark of the package text form begins with.
inline constexpr QLatin1StringView PACKAGE_TEXT_MARK_PREFIX("__MWOPC_");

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
/// Packages of several parts: the defaults of blocks, annotations and lines kept apart from
/// the model entry, under a top element that holds the model's defaults sections.
inline constexpr QLatin1StringView DEFAULTS_PART_NAME("simulink/bddefaults.xml");
inline constexpr QLatin1StringView DEFAULTS_PART_ELEMENT("BlockDiagramDefaults");
/// The parts that hold the chart section, one in a package: the older and the newer name.
inline constexpr QLatin1StringView CHART_PART_NAMES[]
    = {QLatin1StringView("simulink/stateflow.xml"),
       QLatin1StringView("simulink/stateflow/machine.xml")};
/// A system or a chart kept in a part of its own is an empty element of its section's name
/// with this attribute; the part is the folder of its kind, the attribute's value and the
/// suffix, and its top element is the section itself.
inline constexpr QLatin1StringView PART_REFERENCE_ATTRIBUTE("Ref");
inline constexpr QLatin1StringView SYSTEM_PART_FOLDER("simulink/systems/");
inline constexpr QLatin1StringView CHART_PART_FOLDER("simulink/stateflow/");
inline constexpr QLatin1StringView PART_SUFFIX(".xml");
/// The top section of a file that holds one subsystem for models to refer to; it binds as
/// the model, whose root system is that subsystem's.
inline constexpr QLatin1StringView MODEL_SECTION_SUBSYSTEM("Subsystem");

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
/// Model: whether the names the editor gave blocks itself (the block type's name, perhaps
/// numbered) are hidden; files older than the setting show them.
inline constexpr QLatin1StringView AUTOMATIC_NAMES_HIDDEN_KEY("HideAutomaticNames");
inline constexpr QLatin1StringView AUTOMATIC_NAMES_HIDDEN_DEFAULT("off");
/// Block: "off" shows the block's name even where it is such an automatic one.
inline constexpr QLatin1StringView AUTOMATIC_NAME_HIDDEN_KEY("HideAutomaticName");
inline constexpr QLatin1StringView AUTOMATIC_NAME_HIDDEN_DEFAULT("on");
/// Which side of the block its name label takes; also a required key of the block defaults.
inline constexpr QLatin1StringView PLACEMENT_KEY("NamePlacement");
inline constexpr QLatin1StringView PLACEMENT_DEFAULT("normal");
/// Recent releases' key of the block defaults' name placement; on a block, the side its name
/// is drawn on, whatever its turn.
inline constexpr QLatin1StringView PLACEMENT_LOCATION_KEY("NameLocation");
/// The four sides a name is drawn on, the names of NameSide's constants in the format.
inline constexpr QLatin1StringView NAME_SIDE_TEXTS[]
    = {QLatin1StringView("bottom"), QLatin1StringView("left"), QLatin1StringView("top"),
       QLatin1StringView("right")};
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
/// How a note's text is read; with the rich word the text is markup.
inline constexpr QLatin1StringView TEXT_INTERPRETER_KEY("Interpreter");
inline constexpr QLatin1StringView RICH_TEXT_INTERPRETER("rich");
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
/// The size, weight and slant of a font-defaults section that does not state them (recent
/// releases write only what was changed): the same for blocks and annotations, smaller for
/// lines. The face is REPLACED_FACE.
inline constexpr QLatin1StringView FONT_SIZE_DEFAULT("10");
inline constexpr QLatin1StringView LINE_FONT_SIZE_DEFAULT("9");
inline constexpr QLatin1StringView FONT_STYLE_DEFAULT("normal");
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
/// The node whose view draws a transition (the chart, or a closed element it lies in).
inline constexpr QLatin1StringView TRANSITION_VIEW_KEY("subviewer");
/// Text form: where a state stands in the tree of its chart, "[parent first-child previous
/// next]" (ids, 0 for none). The parent is the node that holds it, which PARENT_ID_KEY (the
/// chart, whatever holds the state) does not say. Junctions and transitions give their parent
/// as the first number of their link triple (TRANSITION_FLAGS_KEY).
inline constexpr QLatin1StringView TREE_LINKS_KEY("treeNode");
/// The kind of a chart element, point node or transition.
inline constexpr QLatin1StringView KIND_KEY("type");
/// Whether a chart element is drawn closed (its inside shown elsewhere) or open.
inline constexpr QLatin1StringView MODE_KEY("superState");
inline constexpr QLatin1StringView MODE_CLOSED_TEXT("SUBCHART");
inline constexpr QLatin1StringView MODE_OPEN_TEXT("NONE");
inline constexpr QLatin1StringView MODE_GROUPED_TEXT("GROUPED");
/// The four kinds of chart elements, the kind of point nodes and the three of transitions.
inline constexpr QLatin1StringView ELEMENT_KIND_TEXTS[]
    = {QLatin1StringView("OR_STATE"), QLatin1StringView("AND_STATE"),
       QLatin1StringView("FUNC_STATE"), QLatin1StringView("GROUP_STATE")};
inline constexpr QLatin1StringView POINT_NODE_KIND_TEXT("CONNECTIVE_JUNCTION");
inline constexpr QLatin1StringView TRANSITION_KIND_TEXTS[]
    = {QLatin1StringView("SIMPLE_TRANSITION"), QLatin1StringView("SUPER_TRANSITION"),
       QLatin1StringView("SUB_TRANSITION")};
/// Recent releases' archive files name the kinds without this ending ("SUB").
inline constexpr QLatin1StringView TRANSITION_KIND_SUFFIX("_TRANSITION");
inline constexpr QLatin1StringView CHART_FONT_SIZE_KEY("fontSize");
inline constexpr QLatin1StringView ELEMENT_FONT_SIZE_DEFAULT("12");
inline constexpr QLatin1StringView TRANSITION_FONT_SIZE_DEFAULT("12");
/// The chart text of a chart element: a section with one text entry, whose key may also be
/// any key that ends with the suffix.
/// A chart note's settings; with the rich mode its label is markup.
inline constexpr QLatin1StringView NOTE_SECTION("noteBox");
/// The entry ("1") that makes a chart element a note: text on the chart, no state.
inline constexpr QLatin1StringView NOTE_FLAG_KEY("isNoteBox");
inline constexpr QLatin1StringView NOTE_MODE_KEY("interpretMode");
inline constexpr QLatin1StringView RICH_NOTE_MODE("RICH_NOTE");
inline constexpr QLatin1StringView CHART_TEXT_SECTION("eml");
inline constexpr QLatin1StringView CHART_TEXT_KEY("script");
inline constexpr QLatin1StringView CHART_TEXT_KEY_SUFFIX("Script");
/// The label of the chart element that carries the text of a chart block, as files write it.
inline constexpr QLatin1StringView CHART_TEXT_STATE_LABEL("eML_blk_kernel()");
/// The frame of a closed chart element, and the mark of one whose inside is a chart.
inline constexpr QLatin1StringView FRAME_SECTION("subviewS");
inline constexpr QLatin1StringView FRAME_BOUNDS_KEY("pos");
inline constexpr QLatin1StringView FRAME_FIRST_KEY("zoomFactor");
inline constexpr QLatin1StringView FRAME_SECOND_KEY("fontSize");
inline constexpr QLatin1StringView MARKER_SECTION("simulink");
/// A transition's rectangle (where its label sits, "[x y width height]"), its three flags,
/// the point its curve passes halfway ("[x y]") and the geometry of an end. The flags are the
/// transition's link triple "[parent previous next]" (ids, 0 for none); "drawStyle" is a word
/// ("SMART"), not numbers. "dataLimits" is the extent of the modelling tool's curve,
/// "[left right top bottom]", which the chart view keeps its curves near.
inline constexpr QLatin1StringView TRANSITION_BOUNDS_KEY("labelPosition");
inline constexpr QLatin1StringView TRANSITION_FLAGS_KEY("linkNode");
inline constexpr QLatin1StringView LABEL_POSITION_KEY("midPoint");
inline constexpr QLatin1StringView END_GEOMETRY_KEY("intersection");
inline constexpr QLatin1StringView TRANSITION_EXTENT_KEY("dataLimits");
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

// --- The block catalogue -----------------------------------------------------------------
// Block types, the parameters the catalogue's handlers read and their value texts. One name
// or text that several handlers share is one constant. Enumeration texts are looked up by
// their letters, so only letters matter, but they are written as the format writes them.

/// Blocks linked to a library block: the type, and the parameter naming the library block.
inline constexpr QLatin1StringView REFERENCE_BLOCK_TYPE("Reference");
inline constexpr QLatin1StringView LIBRARY_BLOCK_KEY("SourceBlock");
/// Library blocks the catalogue draws (their names read with line breaks, as every text does).
inline constexpr QLatin1StringView
    STAIR_NOISE_LIBRARY_BLOCK("simulink/Sources/Band-Limited\nWhite Noise");
inline constexpr QLatin1StringView RAMP_LIBRARY_BLOCK("simulink/Sources/Ramp");
inline constexpr QLatin1StringView CHIRP_LIBRARY_BLOCK("simulink/Sources/Chirp Signal");
inline constexpr QLatin1StringView
    STAIRCASE_LIBRARY_BLOCK("simulink/Sources/Counter\nFree-Running");
inline constexpr QLatin1StringView
    LABELLED_STAIRCASE_LIBRARY_BLOCK("simulink/Sources/Counter\nLimited");
inline constexpr QLatin1StringView SAWTOOTH_LIBRARY_BLOCK("simulink/Sources/Repeating\nSequence");
inline constexpr QLatin1StringView
    INTERPOLATED_SEQUENCE_LIBRARY_BLOCK("simulink/Sources/Repeating Sequence\nInterpolated");
inline constexpr QLatin1StringView
    HELD_SEQUENCE_LIBRARY_BLOCK("simulink/Sources/Repeating\nSequence\nStair");
inline constexpr QLatin1StringView
    LABELLED_VALUE_LIBRARY_BLOCK("simulink/Sources/Signal From\nWorkspace");
inline constexpr QLatin1StringView
    TWO_WAY_SWITCH_LIBRARY_BLOCK("simulink/Signal\nRouting/Manual Switch");
inline constexpr QLatin1StringView
    FIXED_LABELS_LIBRARY_BLOCK("simulink/Signal\nRouting/Environment\nController");
inline constexpr QLatin1StringView SCREEN_OVAL_LIBRARY_BLOCK("simulink/Sinks/XY Graph");

/// Source blocks.
inline constexpr QLatin1StringView RANDOM_NUMBER_TYPE("RandomNumber");
inline constexpr QLatin1StringView UNIFORM_RANDOM_NUMBER_TYPE("UniformRandomNumber");
inline constexpr QLatin1StringView DIGITAL_CLOCK_TYPE("DigitalClock");
inline constexpr QLatin1StringView GROUND_TYPE("Ground");
inline constexpr QLatin1StringView SIGNAL_GENERATOR_TYPE("SignalGenerator");
inline constexpr QLatin1StringView STEP_TYPE("Step");
inline constexpr QLatin1StringView CLOCK_TYPE("Clock");
inline constexpr QLatin1StringView FROM_WORKSPACE_TYPE("FromWorkspace");
inline constexpr QLatin1StringView PULSE_GENERATOR_TYPE("DiscretePulseGenerator");
inline constexpr QLatin1StringView CONSTANT_TYPE("Constant");
inline constexpr QLatin1StringView FROM_FILE_TYPE("FromFile");
inline constexpr QLatin1StringView SINE_TYPE("Sin");
/// Whether a clock shows the time as a number.
inline constexpr QLatin1StringView DISPLAY_TIME_KEY("DisplayTime");
/// The variable a block reads from the workspace.
inline constexpr QLatin1StringView VARIABLE_NAME_KEY("VariableName");
inline constexpr QLatin1StringView VALUE_KEY("Value");
inline constexpr QLatin1StringView FILE_NAME_KEY("FileName");
/// How a pulse counts: by time or by samples.
inline constexpr QLatin1StringView PULSE_TYPE_KEY("PulseType");
inline constexpr QLatin1StringView PULSE_TIME_BASED_TEXT("Time based");
inline constexpr QLatin1StringView PULSE_SAMPLE_BASED_TEXT("Sample based");
/// Where a source takes its time: from an input of its own or from the simulation.
inline constexpr QLatin1StringView TIME_SOURCE_KEY("TimeSource");
inline constexpr QLatin1StringView EXTERNAL_TIME_TEXT("Use external signal");
inline constexpr QLatin1StringView SIMULATION_TIME_TEXT("Use simulation time");

/// Switch, tag and bus blocks.
inline constexpr QLatin1StringView MANUAL_SWITCH_TYPE("ManualSwitch");
inline constexpr QLatin1StringView SWITCH_TYPE("Switch");
inline constexpr QLatin1StringView CONCATENATE_TYPE("Concatenate");
inline constexpr QLatin1StringView FROM_TYPE("From");
inline constexpr QLatin1StringView GOTO_TYPE("Goto");
inline constexpr QLatin1StringView DATA_STORE_MEMORY_TYPE("DataStoreMemory");
inline constexpr QLatin1StringView DATA_STORE_READ_TYPE("DataStoreRead");
inline constexpr QLatin1StringView DATA_STORE_WRITE_TYPE("DataStoreWrite");
inline constexpr QLatin1StringView DEMUX_TYPE("Demux");
inline constexpr QLatin1StringView MERGE_TYPE("Merge");
inline constexpr QLatin1StringView BUS_CREATOR_TYPE("BusCreator");
inline constexpr QLatin1StringView BUS_SELECTOR_TYPE("BusSelector");
inline constexpr QLatin1StringView MUX_TYPE("Mux");
inline constexpr QLatin1StringView GOTO_TAG_VISIBILITY_TYPE("GotoTagVisibility");
/// A switch's criterion and threshold, and the three criteria.
inline constexpr QLatin1StringView CRITERIA_KEY("Criteria");
inline constexpr QLatin1StringView THRESHOLD_KEY("Threshold");
inline constexpr QLatin1StringView CRITERION_FIXED("u2 ~= 0");
inline constexpr QLatin1StringView CRITERION_GREATER("u2 > Threshold");
inline constexpr QLatin1StringView CRITERION_PREFIXED("u2 >= Threshold");
/// Concatenation: how inputs join (bands of a vector or cubes of an array), how many, and
/// along which dimension.
inline constexpr QLatin1StringView CONCATENATE_MODE_KEY("Mode");
inline constexpr QLatin1StringView VECTOR_MODE_TEXT("Vector");
inline constexpr QLatin1StringView ARRAY_MODE_TEXT("Multidimensional array");
inline constexpr QLatin1StringView NUM_INPUTS_KEY("NumInputs");
inline constexpr QLatin1StringView CONCATENATE_DIMENSION_KEY("ConcatenateDimension");
/// Tags: what a tag block shows, how far its tag reaches, and the tag (also the text of a
/// tag-visibility block).
inline constexpr QLatin1StringView ICON_DISPLAY_KEY("IconDisplay");
inline constexpr QLatin1StringView TAG_ONLY_TEXT("Tag");
inline constexpr QLatin1StringView TAG_AND_NAME_TEXT("Tag and signal name");
inline constexpr QLatin1StringView NAME_ONLY_TEXT("Signal name");
inline constexpr QLatin1StringView TAG_VISIBILITY_KEY("TagVisibility");
inline constexpr QLatin1StringView GLOBAL_TAG_TEXT("global");
inline constexpr QLatin1StringView SCOPED_TAG_TEXT("scoped");
inline constexpr QLatin1StringView LOCAL_TAG_TEXT("local");
inline constexpr QLatin1StringView GOTO_TAG_KEY("GotoTag");
inline constexpr QLatin1StringView DATA_STORE_NAME_KEY("DataStoreName");
/// The numbers of input and output ports "[in, out]".
inline constexpr QLatin1StringView PORTS_KEY("Ports");
/// Archive form of recent releases: the port counts as an element whose attributes name the
/// kinds, in place of PORTS_KEY; the attributes in the order of the counts of PORTS_KEY.
inline constexpr QLatin1StringView PORT_COUNTS_SECTION("PortCounts");
inline constexpr QLatin1StringView PORT_COUNT_KINDS[]
    = {QLatin1StringView("in"),      QLatin1StringView("out"),      QLatin1StringView("enable"),
       QLatin1StringView("trigger"), QLatin1StringView("state"),    QLatin1StringView("lconn"),
       QLatin1StringView("rconn"),   QLatin1StringView("ifaction"), QLatin1StringView("reset")};
/// How split and gather blocks show: plain with a caption, as a bar, or with the signals'
/// names. The first text is also the first reset kind.
inline constexpr QLatin1StringView DISPLAY_OPTION_KEY("DisplayOption");
inline constexpr QLatin1StringView DISPLAY_NONE_TEXT("none");
inline constexpr QLatin1StringView DISPLAY_BAR_TEXT("bar");
inline constexpr QLatin1StringView DISPLAY_SIGNALS_TEXT("signals");

/// Blocks whose port labels follow from parameters.
inline constexpr QLatin1StringView MULTIPORT_SWITCH_TYPE("MultiPortSwitch");
inline constexpr QLatin1StringView SELECTOR_TYPE("Selector");
inline constexpr QLatin1StringView BUS_ASSIGNMENT_TYPE("BusAssignment");
/// The inputs of products and sums (signs, or a count) and the data ports of a multiport
/// switch.
inline constexpr QLatin1StringView INPUTS_KEY("Inputs");
inline constexpr QLatin1StringView DATA_PORT_ORDER_KEY("DataPortOrder");
inline constexpr QLatin1StringView ZERO_BASED_TEXT("Zero-based contiguous");
inline constexpr QLatin1StringView ONE_BASED_TEXT("One-based contiguous");
inline constexpr QLatin1StringView LISTED_INDICES_TEXT("Specify indices");
inline constexpr QLatin1StringView DATA_PORT_DEFAULT_KEY("DataPortForDefault");
inline constexpr QLatin1StringView LAST_DATA_PORT_TEXT("Last data port");
inline constexpr QLatin1StringView EXTRA_DATA_PORT_TEXT("Additional data port");
inline constexpr QLatin1StringView DATA_PORT_INDICES_KEY("DataPortIndices");
inline constexpr QLatin1StringView NUMBER_OF_DIMENSIONS_KEY("NumberOfDimensions");
inline constexpr QLatin1StringView INDEX_OPTIONS_KEY("IndexOptions");
inline constexpr QLatin1StringView SELECT_ALL_TEXT("Select all");
inline constexpr QLatin1StringView INDEX_VECTOR_DIALOG_TEXT("Index vector (dialog)");
inline constexpr QLatin1StringView INDEX_VECTOR_PORT_TEXT("Index vector (port)");
inline constexpr QLatin1StringView STARTING_INDEX_DIALOG_TEXT("Starting index (dialog)");
inline constexpr QLatin1StringView STARTING_INDEX_PORT_TEXT("Starting index (port)");
inline constexpr QLatin1StringView
    START_END_INDICES_PORT_TEXT("Starting and ending indices (port)");
inline constexpr QLatin1StringView ASSIGNED_SIGNALS_KEY("AssignedSignals");
/// Separates the entries of index lists, index options and signal lists.
inline constexpr QLatin1StringView LIST_ENTRY_SEPARATOR_PATTERN("\\s*,\\s*");

/// Sink blocks.
inline constexpr QLatin1StringView TERMINATOR_TYPE("Terminator");
inline constexpr QLatin1StringView DISPLAY_TYPE("Display");
inline constexpr QLatin1StringView STOP_TYPE("Stop");
inline constexpr QLatin1StringView SCOPE_TYPE("Scope");
inline constexpr QLatin1StringView NUM_INPUT_PORTS_KEY("NumInputPorts");

/// A subsystem and the port blocks inside it (an enable block also has a handler).
inline constexpr QLatin1StringView SUBSYSTEM_TYPE("SubSystem");
inline constexpr QLatin1StringView INPUT_PORT_TYPE("Inport");
inline constexpr QLatin1StringView OUTPUT_PORT_TYPE("Outport");
inline constexpr QLatin1StringView ENABLE_TYPE("EnablePort");
inline constexpr QLatin1StringView TRIGGER_TYPE("TriggerPort");
inline constexpr QLatin1StringView ACTION_TYPE("ActionPort");
/// The number of the subsystem port that an inner port block stands for.
inline constexpr QLatin1StringView PORT_NUMBER_KEY("Port");
/// Whether an enable or trigger block gives the system an output of its own.
inline constexpr QLatin1StringView SHOW_OUTPUT_PORT_KEY("ShowOutputPort");
/// The edge that triggers; the first three are also reset kinds.
inline constexpr QLatin1StringView TRIGGER_TYPE_KEY("TriggerType");
inline constexpr QLatin1StringView RISING_EDGE_TEXT("rising");
inline constexpr QLatin1StringView FALLING_EDGE_TEXT("falling");
inline constexpr QLatin1StringView EITHER_EDGE_TEXT("either");
inline constexpr QLatin1StringView FUNCTION_CALL_TEXT("function-call");
/// The kind of an action port.
inline constexpr QLatin1StringView ACTION_TYPE_KEY("ActionType");
inline constexpr QLatin1StringView IF_ACTION_TEXT("if");
inline constexpr QLatin1StringView ELSEIF_ACTION_TEXT("elseif");
inline constexpr QLatin1StringView ELSE_ACTION_TEXT("else");
inline constexpr QLatin1StringView CASE_ACTION_TEXT("case");
inline constexpr QLatin1StringView DEFAULT_ACTION_TEXT("default");
inline constexpr QLatin1StringView WHILE_ACTION_TEXT("while");
/// Older files' name of the if kind, and the kind of an action port joined to nothing.
inline constexpr QLatin1StringView THEN_ACTION_TEXT("then");
inline constexpr QLatin1StringView UNSET_ACTION_TEXT("unset");
/// Recent files write no kind: the label the port shows ("case [ 1 ]:", "if(u1)") begins
/// with the word of its kind.
inline constexpr QLatin1StringView ACTION_PORT_LABEL_KEY("ActionPortLabel");
/// A port block that stands for one element of a bus port keeps the port's number and name
/// in a list of this type; several such blocks share one port.
inline constexpr QLatin1StringView LIST_SECTION("List");
inline constexpr QLatin1StringView LIST_TYPE_KEY("ListType");
inline constexpr QLatin1StringView INTERFACE_LIST_TYPE("InterfaceData");
inline constexpr QLatin1StringView INTERFACE_PORT_NUMBER_KEY("PortNumber");
inline constexpr QLatin1StringView INTERFACE_PORT_NAME_KEY("PortName");
/// Older files' switch of a multiport switch between zero- and one-based data ports, before
/// the data-port order replaced it.
inline constexpr QLatin1StringView ZERO_INDEX_KEY("zeroidx");

/// Polynomial-ratio and resettable-state blocks.
inline constexpr QLatin1StringView TRANSFER_FUNCTION_TYPE("TransferFcn");
inline constexpr QLatin1StringView NUMERATOR_KEY("Numerator");
inline constexpr QLatin1StringView DENOMINATOR_KEY("Denominator");
inline constexpr QLatin1StringView INTEGRATOR_TYPE("Integrator");
/// The reset input: none (the first text of the split and gather displays), an edge (the
/// texts of the trigger edges) or a level.
inline constexpr QLatin1StringView EXTERNAL_RESET_KEY("ExternalReset");
inline constexpr QLatin1StringView LEVEL_RESET_TEXT("level");
inline constexpr QLatin1StringView LEVEL_HOLD_RESET_TEXT("level hold");
inline constexpr QLatin1StringView INITIAL_CONDITION_SOURCE_KEY("InitialConditionSource");
inline constexpr QLatin1StringView EXTERNAL_SOURCE_TEXT("external");
inline constexpr QLatin1StringView INTERNAL_SOURCE_TEXT("internal");
inline constexpr QLatin1StringView LIMIT_OUTPUT_KEY("LimitOutput");
inline constexpr QLatin1StringView SHOW_SATURATION_PORT_KEY("ShowSaturationPort");
inline constexpr QLatin1StringView SHOW_STATE_PORT_KEY("ShowStatePort");

/// Gain, product, sum and text blocks.
inline constexpr QLatin1StringView GAIN_TYPE("Gain");
inline constexpr QLatin1StringView PRODUCT_TYPE("Product");
inline constexpr QLatin1StringView SUM_TYPE("Sum");
inline constexpr QLatin1StringView FCN_TYPE("Fcn");
/// Its type is no name of a handler, so the text block is filed under it.
inline constexpr QLatin1StringView FIXED_TEXT_BLOCK_TYPE("S-Function");
inline constexpr QLatin1StringView GAIN_KEY("Gain");
/// How gains and products multiply: as matrices or element by element.
inline constexpr QLatin1StringView MULTIPLICATION_KEY("Multiplication");
inline constexpr QLatin1StringView MATRIX_MULTIPLICATION_TEXT("Matrix(*)");
inline constexpr QLatin1StringView ELEMENTWISE_MULTIPLICATION_TEXT("Element-wise(.*)");
inline constexpr QLatin1StringView ICON_SHAPE_KEY("IconShape");
inline constexpr QLatin1StringView ROUND_SHAPE_TEXT("round");
inline constexpr QLatin1StringView RECTANGULAR_SHAPE_TEXT("rectangular");
inline constexpr QLatin1StringView EXPRESSION_KEY("Expr");
inline constexpr QLatin1StringView FUNCTION_NAME_KEY("FunctionName");
/// The characters of a product's and a sum's inputs text.
inline constexpr char16_t MULTIPLY_CHAR = u'*';
inline constexpr char16_t DIVIDE_CHAR = u'/';
inline constexpr char16_t PLUS_CHAR = u'+';
inline constexpr char16_t MINUS_CHAR = u'-';
inline constexpr char16_t SPACER_CHAR = u'|';

} // namespace Kelvane::BlockDiagram::ModelFormat
