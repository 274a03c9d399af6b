/*
 * Describes the agent's tools as JSON and derives the other forms from that one list. Small
 * helpers return JSON Schema fragments for single arguments, tool() wraps them with a name and a
 * description, and definitions() puts the results in order. specs() and names() walk that array
 * instead of keeping lists of their own, so an edit to a definition reaches both. Nothing is
 * cached or shared between calls. The schemas only tell a model what to send; no code here checks
 * the arguments of a call against them.
 */
#include "WexaCore/Agent/ToolCatalogue.h"

#include "WexaCore/Agent/ShellCommand.h"
#include "WexaCore/Support/Json.h"

#include <QFileInfo>
#include <QJsonObject>

namespace {

// Builds the schema of one argument, for example {"description": "...", "type": "string"}. The
// other helpers that carry a description start from this and add their own keys.
QJsonObject property(const QString &type, const QString &description)
{
    QJsonObject schema {{QStringLiteral("description"), description}};
    // An empty type leaves the key out, and a JSON Schema without "type" accepts any kind of
    // value. The value argument of set_parameter depends on this, since it may be a number, a
    // boolean, a string or an array; naming one type would shut out the others.
    if (!type.isEmpty())
        schema.insert(QStringLiteral("type"), type);
    return schema;
}

// A string argument limited to fixed words. The order of the values is kept, so the export format
// reads "enum": ["stl", "3mf"]. The default is told in the description alone, as the schema gets
// no "default" key.
QJsonObject choice(const QStringList &values, const QString &description)
{
    QJsonObject schema = property(QStringLiteral("string"), description);
    schema.insert(QStringLiteral("enum"), QJsonArray::fromStringList(values));
    return schema;
}

// A bare schema without a description, for the places nested inside another argument: the elements
// of an array or the values of an object. The description of the enclosing argument covers them.
QJsonObject typed(const QString &type)
{
    return QJsonObject {{QStringLiteral("type"), type}};
}

// An array argument whose elements must be numbers: [0, 2, 5] fits and ["0"] does not. No least
// length is set, so an empty array fits the schema too.
QJsonObject numbers(const QString &description)
{
    QJsonObject schema = property(QStringLiteral("array"), description);
    schema.insert(QStringLiteral("items"), typed(QStringLiteral("number")));
    return schema;
}

// An object argument whose keys are not known in advance, here the parameter names of whichever
// model is open. Listing them under "properties" is therefore impossible.
QJsonObject arraysByName(const QString &description)
{
    QJsonObject schema = property(QStringLiteral("object"), description);
    // Given a schema instead of true or false, "additionalProperties" applies it to the value of
    // any key not listed. So {"width": [10, 20, 30], "lid": [true, false]} fits, while {"width":
    // 10} does not. The elements stay unrestricted, because one parameter may take numbers and
    // another booleans. The limits on names, values and builds stand only in the description of
    // batch_build.
    schema.insert(QStringLiteral("additionalProperties"), typed(QStringLiteral("array")));
    return schema;
}

// Shorthand for the commonest kind of argument, free text. Whether it may be left out is decided
// by the required list given to tool(), not here.
QJsonObject text(const QString &description)
{
    return property(QStringLiteral("string"), description);
}

// The property texts several tools share.
QJsonObject libraryPath()
{
    // For tools that must be given a model. list_builds and set_note word their path themselves:
    // the first may go without one, and the second wants the model that owns the build.
    return text(QStringLiteral("The path exactly as list_models returned it."));
}

// Shares the key "path" with libraryPath() but means something else: a file in the project, not a
// model from list_models. Swapping the two helpers would compile and misinform the model.
QJsonObject projectPath()
{
    return text(QStringLiteral("Absolute path inside the project folder, or one relative to it."));
}

// Says "complete" because replace_model and write_file take the whole text, not a patch or a
// fragment.
QJsonObject newText()
{
    return text(QStringLiteral("The complete new file contents."));
}

// Both tools that use this leave it out of their required list, so the text has to say what
// omission means. flag() reads arguments the same way: an absent key, and even the text "true",
// give false.
QJsonObject applyFlag()
{
    return property(QStringLiteral("boolean"), QStringLiteral("false or omitted is a dry run."));
}

// Assembles one definition. The two defaults serve tools without arguments, whose schema becomes
// {"type": "object", "properties": {}}. Names in `required` must be spelled as the keys of
// `properties`; nothing compares the two, so a misspelt one would demand an argument that is not
// described.
QJsonObject tool(const QString &name, const QString &description,
    const QJsonObject &properties = {}, const QStringList &required = {})
{
    QJsonObject schema {
        {QStringLiteral("type"), QStringLiteral("object")},
        {QStringLiteral("properties"), properties},
    };
    // The key is left out instead of holding an empty list, which early drafts of JSON Schema do
    // not allow. Without it, all arguments count as optional.
    if (!required.isEmpty())
        schema.insert(QStringLiteral("required"), QJsonArray::fromStringList(required));
    // MCP clients expect exactly these three key names, "inputSchema" with its capital S included.
    // specs() and names() look the same strings up again: a renamed "description" would turn into
    // empty text there, and a renamed "name" would empty names().
    return QJsonObject {
        {QStringLiteral("name"), name},
        {QStringLiteral("description"), description},
        {QStringLiteral("inputSchema"), schema},
    };
}

} // namespace

namespace AgentTools {

// Also the allowed words of screenshot's view argument, so a view added here reaches that schema
// by itself. The sentence in the tool's description that lists the views is separate text and has
// to be edited along with it.
QStringList views()
{
    return {QStringLiteral("top"), QStringLiteral("front"), QStringLiteral("side"),
        QStringLiteral("iso")};
}

// The source of the whole vocabulary. A new tool needs an entry here and one in the table of
// ToolDispatch.cpp under the same name. With only the entry here, a model would be offered a tool
// that call() refuses, in a message that still lists it as available.
QJsonArray definitions()
{
    // Used both as a property key and in the required lists, so the two cannot drift apart in
    // spelling.
    const QString path = QStringLiteral("path");
    // The braces after a description are the arguments, and the last braces, where present, the
    // required names. Rules that link arguments or bound a number are told in words only: paint
    // marks just the colour as required, though it wants exactly one target besides, and
    // list_builds states its maximum of 100 as text. The entry of run_command is completed at run
    // time with the file name of the shell, so /bin/zsh is shown as "zsh" and the text follows
    // whatever ShellCommand::program() answers.
    return QJsonArray {
        tool(QStringLiteral("list_models"),
            QStringLiteral("Every model in the library: path, name, project, its folder, whether "
                           "the file still exists, parameter count. Call this first; the other "
                           "tools take a path from here.")),
        tool(QStringLiteral("list_builds"),
            QStringLiteral("The builds Tolvan kept for one model or for all of them: date, size, "
                           "triangles, the values used, the thumbnail and every file exported "
                           "from that build, plus the project folder. Omit path for every model "
                           "that has builds. Builds live outside the project folder, in Tolvan's "
                           "own store, so the paths returned here are the ones to read."),
            {
                {path,
                    text(QStringLiteral(
                        "A model path from list_models. Omit for all models with builds."))},
                {QStringLiteral("limit"),
                    property(QStringLiteral("number"),
                        QStringLiteral(
                            "Builds per model, newest first. 20 when omitted, 100 at most."))},
            }),
        tool(QStringLiteral("set_note"),
            QStringLiteral("Sets or clears the note on one kept build. The note shows in "
                           "Tolvan's history and survives a relaunch. Empty text clears it."),
            {
                {path,
                    text(QStringLiteral(
                        "The model path from list_models that the build belongs to."))},
                {QStringLiteral("id"), text(QStringLiteral("The build id from list_builds."))},
                {QStringLiteral("text"), text(QStringLiteral("The note. Empty clears it."))},
            },
            {path, QStringLiteral("id"), QStringLiteral("text")}),
        tool(QStringLiteral("inspect_model"),
            QStringLiteral("One model: its tabs, every parameter with default and current value, "
                           "and the size and triangle count of the last build."),
            {{path, libraryPath()}}, {path}),
        tool(QStringLiteral("load_model"),
            QStringLiteral("Opens a model in the window, as a click in the sidebar would. The "
                           "user sees the preview and the parameters change."),
            {{path, libraryPath()}}, {path}),
        tool(QStringLiteral("unload_model"),
            QStringLiteral("Closes the open model. The window goes back to its empty state.")),
        tool(QStringLiteral("set_parameter"),
            QStringLiteral("Sets one parameter of the open model and rebuilds. Returns the new "
                           "build: size, triangles, status and log. This is how a render is "
                           "guided. When the value could not be kept beside the script, so it "
                           "is gone after a restart, not_kept says why."),
            {
                {QStringLiteral("name"),
                    text(QStringLiteral("Parameter name, exactly as inspect_model returned it."))},
                {QStringLiteral("value"),
                    property({},
                        QStringLiteral("Number, boolean, string, or an array of numbers for a "
                                       "vector."))},
            },
            {QStringLiteral("name"), QStringLiteral("value")}),
        tool(QStringLiteral("build"),
            QStringLiteral("Rebuilds the open model with its current values and waits for the "
                           "result. Use when the script text changed under the app.")),
        tool(QStringLiteral("batch_build"),
            QStringLiteral("Builds a set of variants and stacks them into one stack, as the "
                           "Batch sheet does. Each named parameter is an array of values; every "
                           "combination becomes one full build, one after another. One to four "
                           "parameters, at most 64 values each, at most 512 builds. This is how "
                           "to ask for a sample of builds: give the values, then say what "
                           "landed."),
            {
                {QStringLiteral("values"),
                    arraysByName(QStringLiteral(
                        "Parameter name to an array of values, for example {\"width\": [10, 20, "
                        "30], \"lid\": [true, false]}. The last name moves fastest in the "
                        "stack."))},
            },
            {QStringLiteral("values")}),
        tool(QStringLiteral("paint_report"),
            QStringLiteral("Every connected solid in the open build, with its index, triangle "
                           "count, size, centre and the colour most of it shows. Call this "
                           "before paint to choose solid indices. It reads the mesh, so it can "
                           "take a moment.")),
        tool(QStringLiteral("paint"),
            QStringLiteral("Paints the open build with a hexadecimal colour. Give exactly one "
                           "target: solids (indices from paint_report), scope all, scope "
                           "unpainted, or replace (every triangle now showing that colour). The "
                           "stage repaints and the colour is saved with the build."),
            {
                {QStringLiteral("colour"), text(QStringLiteral("A colour: #RRGGBB."))},
                {QStringLiteral("solids"),
                    numbers(
                        QStringLiteral("Indices from paint_report. Each is one connected body."))},
                {QStringLiteral("scope"),
                    choice({QStringLiteral("all"), QStringLiteral("unpainted")},
                        QStringLiteral("all paints every triangle; unpainted only the triangles "
                                       "with no hand paint yet."))},
                {QStringLiteral("replace"),
                    text(QStringLiteral("A colour: repaint every triangle now showing it."))},
            },
            {QStringLiteral("colour")}),
        tool(QStringLiteral("erase_paint"),
            QStringLiteral("Removes the hand paint from the open build and goes back to the "
                           "colours the script asked for.")),
        tool(QStringLiteral("status"),
            QStringLiteral(
                "The current build status and the tail of the OpenSCAD log, without rebuilding.")),
        tool(QStringLiteral("hide_model"),
            QStringLiteral("Hides a model from the sidebar without touching the file."),
            {{path, libraryPath()}}, {path}),
        tool(QStringLiteral("show_model"),
            QStringLiteral("Puts a hidden model back in the sidebar."), {{path, libraryPath()}},
            {path}),
        tool(QStringLiteral("replace_model"),
            QStringLiteral("Rewrites a script's whole text. Without apply it changes nothing and "
                           "returns the diff: always call it that way first, show the user, then "
                           "call again with apply true. The old text is kept automatically."),
            {
                {path, libraryPath()},
                {QStringLiteral("text"), newText()},
                {QStringLiteral("apply"), applyFlag()},
            },
            {path, QStringLiteral("text")}),
        tool(QStringLiteral("delete_model"),
            QStringLiteral("Moves a model file to the Trash and removes its row. Recoverable "
                           "from the Trash, never unlinked."),
            {{path, libraryPath()}}, {path}),
        tool(QStringLiteral("export_model"),
            QStringLiteral(
                "Writes the current build to disk in stl or 3mf and returns the file path."),
            {
                {QStringLiteral("format"),
                    choice({QStringLiteral("stl"), QStringLiteral("3mf")},
                        QStringLiteral("stl by default."))},
            }),
        tool(QStringLiteral("send_to_slicer"),
            QStringLiteral("Sends the current build to the configured slicer, with the selected "
                           "printer. Reports the slicer, the printer and the file.")),
        tool(QStringLiteral("run_command"),
            QStringLiteral("Runs one shell command in the project folder, with the user's "
                           "permission: a check script, a validator, a file listing. The user "
                           "sees the exact command and can refuse. Output is stdout and stderr "
                           "together, capped. Use it for what the other tools cannot do; never "
                           "for installing software without being asked."),
            {
                {QStringLiteral("command"),
                    text(QStringLiteral("One command line, run by %1 in the project folder.")
                             .arg(QFileInfo(ShellCommand::program()).fileName()))},
            },
            {QStringLiteral("command")}),
        tool(QStringLiteral("list_files"),
            QStringLiteral("Every file in the open project, relative to its folder, with size in "
                           "bytes. Skips .git and hidden machinery. Use it before reading or "
                           "writing a file."),
            {
                {QStringLiteral("folder"),
                    text(
                        QStringLiteral("A project folder. Defaults to the open model's project."))},
            }),
        tool(QStringLiteral("read_file"),
            QStringLiteral("Reads a text file inside the project: a README, a note, a tools "
                           "script. Not the model (use inspect_model) and not a picture or an "
                           "STL."),
            {{path, projectPath()}}, {path}),
        tool(QStringLiteral("write_file"),
            QStringLiteral("Writes a text file inside the project, such as README.md, AGENTS.md "
                           "or docs/DECISIONS.md. Without apply it changes nothing and returns "
                           "the diff: always call it that way first, then again with apply true. "
                           "The previous text is kept in .tolvan/undo."),
            {
                {path, projectPath()},
                {QStringLiteral("text"), newText()},
                {QStringLiteral("apply"), applyFlag()},
            },
            {path, QStringLiteral("text")}),
        tool(QStringLiteral("read_image"),
            QStringLiteral("Looks at a picture inside the project: a photo of the printed part, a "
                           "screenshot, a sketch in pics/. Returns the size and attaches the "
                           "image to your next turn, so you can describe or compare it. JPEG, "
                           "PNG, HEIC and TIFF; the image is downscaled to 1400 px and "
                           "re-encoded, which also drops GPS and other metadata."),
            {{path, projectPath()}}, {path}),
        tool(QStringLiteral("screenshot"),
            QStringLiteral("Renders the open model's 3D preview from one view and attaches the "
                           "picture to your next turn, so you can check the result and correct "
                           "it. Use it after a build to see the shape, the fit and the colours. "
                           "Views: top, front, side, iso. Needs a built model."),
            {
                {QStringLiteral("view"),
                    choice(views(), QStringLiteral("Which side to look from. iso when omitted."))},
            }),
        tool(QStringLiteral("web_search"),
            QStringLiteral("Searches the web and returns titles, snippets and links. Only when "
                           "the user has turned web search on in Settings; a query leaves this "
                           "computer. Use it for a printer's tolerances, a filament's settings, a "
                           "MakerWorld rule or a licence, and cite the links you used."),
            {
                {QStringLiteral("query"),
                    text(QStringLiteral("What to search for, in the user's language."))},
                {QStringLiteral("count"),
                    property(QStringLiteral("number"),
                        QStringLiteral("How many results, 1 to 8. 5 when omitted."))},
            },
            {QStringLiteral("query")}),
        tool(QStringLiteral("duplicate_project"),
            QStringLiteral("Copies a project into a new folder, marks the copy editable and "
                           "opens it. Refuses while the open project is read only: ask the user "
                           "first. src/, docs/ and the notes travel, exports/ and pics/ stay "
                           "behind, and the values come along. One call, because a half-made "
                           "copy is worse than none."),
            {
                {QStringLiteral("source"),
                    text(QStringLiteral("A model path from list_models, or a project folder."))},
                {QStringLiteral("name"),
                    text(QStringLiteral("Name of the new project and its folder."))},
                {QStringLiteral("folder"),
                    text(QStringLiteral(
                        "Absolute path of an existing folder to create the copy in."))},
            },
            {QStringLiteral("source"), QStringLiteral("name"), QStringLiteral("folder")}),
        tool(QStringLiteral("create_project"),
            QStringLiteral("Creates a new parametric project: a folder with src/main.scad and a "
                           "starter script, added to the library and opened. The user picks the "
                           "parent folder; you propose the name."),
            {
                {QStringLiteral("name"),
                    text(QStringLiteral("Project and folder name, letters digits spaces dashes, "
                                        "at most 60 characters."))},
                {QStringLiteral("folder"),
                    text(QStringLiteral(
                        "Absolute path of an existing folder to create the project in."))},
            },
            {QStringLiteral("name"), QStringLiteral("folder")}),
    };
}

// Flattens the definitions into plain strings, with the schema turned into JSON text. For
// unload_model, which takes no arguments, that text is {"properties":{},"type":"object"}.
QList<ToolSpec> specs()
{
    QList<ToolSpec> result;
    // The array made by definitions() lives until the loop ends, so walking the temporary directly
    // is valid.
    for (const QJsonValue &entry : definitions()) {
        const QJsonObject definition = entry.toObject();
        // Kept as a QJsonValue so that its kind can be tested first. toObject() on anything else
        // gives an empty object, which would lose the "type" key; the fallback below supplies it.
        // Definitions made by tool() hold an object and do not need the fallback.
        const QJsonValue schema = definition.value(QStringLiteral("inputSchema"));
        // The three values are all QString and are told apart by position alone: name,
        // description, schema. A swap would not be caught by their types.
        result.append(ToolSpec {
            definition.value(QStringLiteral("name")).toString(),
            definition.value(QStringLiteral("description")).toString(),
            QString::fromUtf8(Json::compact(schema.isObject()
                    ? schema.toObject()
                    : QJsonObject {{QStringLiteral("type"), QStringLiteral("object")}})),
        });
    }
    return result;
}

// Read from the definitions, not from the dispatch table, so the list in the refusal of call() is
// the one that models are offered.
QStringList names()
{
    QStringList result;
    for (const QJsonValue &entry : definitions()) {
        const QJsonValue name = entry.toObject().value(QStringLiteral("name"));
        // A definition without a text name is skipped instead of adding an empty string. The
        // result would then be shorter than specs(), and equal positions would no longer mean the
        // same tool. With tool() filling in the name, the two line up.
        if (name.isString())
            result.append(name.toString());
    }
    return result;
}

} // namespace AgentTools
