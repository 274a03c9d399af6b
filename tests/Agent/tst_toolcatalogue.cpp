/*
 * Checks the tool catalogue in its three forms: the names, the JSON definitions, and the specs
 * that carry each schema as text. `definition` and `schemaOf` look a tool up by name in freshly
 * fetched definitions, and the tests compare what they find with fixed lists and texts. One test
 * walks through all definitions and gathers every breach of the schema rules, with
 * `propertyProblems` judging the single properties. Another runs a real command, so that the shell
 * named in a description is compared with the one that answers.
 */
#include "WexaCore/Agent/ToolCatalogue.h"

#include "TolvanTest.h"

#include "WexaCore/Agent/ShellCommand.h"

#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSet>
#include <QTemporaryDir>
#include <QTest>

#include <qcoro/qcorotask.h>

// The catalogue handed to models and MCP clients: its order, its texts, and schemas that keep
// to the part of JSON Schema the tools use.
class ToolCatalogueTest : public QObject
{
    Q_OBJECT

private:
    // An unknown name gives an empty object, so the chained lookups that follow yield empty values
    // and the comparison fails with a readable message. It is static, so the lambda in
    // `descriptionsNameTheProduct` can call it without capturing anything.
    static QJsonObject definition(const QString &name)
    {
        for (const QJsonValue &entry : AgentTools::definitions()) {
            if (entry.toObject().value(QStringLiteral("name")).toString() == name)
                return entry.toObject();
        }
        return {};
    }

    static QJsonObject schemaOf(const QString &name)
    {
        return definition(name).value(QStringLiteral("inputSchema")).toObject();
    }

    // The problems of one property schema against the rules the catalogue keeps.
    static QStringList propertyProblems(const QString &name, const QJsonObject &property)
    {
        static const QSet<QString> types {QStringLiteral("string"), QStringLiteral("number"),
            QStringLiteral("boolean"), QStringLiteral("array"), QStringLiteral("object")};
        // A closed list: any other JSON Schema keyword, such as "minimum" or "default", is
        // reported even though it is valid in the standard.
        static const QSet<QString> keys {QStringLiteral("type"), QStringLiteral("description"),
            QStringLiteral("enum"), QStringLiteral("items"),
            QStringLiteral("additionalProperties")};
        QStringList problems;
        for (const QString &key : property.keys()) {
            if (!keys.contains(key))
                problems << name + QStringLiteral(": unknown key ") + key;
        }
        if (!property.value(QStringLiteral("description")).isString()
            || property.value(QStringLiteral("description")).toString().isEmpty())
            problems << name + QStringLiteral(": no description");
        const QJsonValue type = property.value(QStringLiteral("type"));
        // A missing type is allowed, for a property that takes several kinds of value, as `value`
        // of set_parameter does. A type given as a list turns into an empty text and is reported.
        if (!type.isUndefined() && !types.contains(type.toString()))
            problems << name + QStringLiteral(": type ") + type.toString();
        // An enum needs "string" stated as its type and at least one entry. For an enum that is no
        // array, `toArray` is empty, so the loop below adds nothing to the one problem already
        // noted.
        if (property.contains(QStringLiteral("enum"))) {
            const QJsonValue values = property.value(QStringLiteral("enum"));
            if (!values.isArray() || values.toArray().isEmpty()
                || type.toString() != QLatin1String("string"))
                problems << name + QStringLiteral(": enum is no list of texts");
            for (const QJsonValue &value : values.toArray()) {
                if (!value.isString())
                    problems << name + QStringLiteral(": enum holds a non-text");
            }
        }
        // True for a schema with "type" as its sole key: {"type": "number"} passes for "number",
        // while {"type": "number", "minimum": 0} does not.
        const auto typeOnly = [](const QJsonValue &value, const QString &wanted) {
            return value.isObject() && value.toObject().keys() == QStringList {"type"}
            && value.toObject().value(QStringLiteral("type")).toString() == wanted;
        };
        // Items may be given for arrays alone and must be plain numbers. An array property without
        // items passes.
        if (property.contains(QStringLiteral("items"))
            && (type.toString() != QLatin1String("array")
                || !typeOnly(property.value(QStringLiteral("items")), QStringLiteral("number"))))
            problems << name + QStringLiteral(": items");
        // Here the keyword has to be a schema for arrays, as in batch_build, where parameter names
        // lead to lists of values. The boolean form that JSON Schema also knows is reported.
        if (property.contains(QStringLiteral("additionalProperties"))
            && (type.toString() != QLatin1String("object")
                || !typeOnly(property.value(QStringLiteral("additionalProperties")),
                    QStringLiteral("array"))))
            problems << name + QStringLiteral(": additionalProperties");
        return problems;
    }

private Q_SLOTS:
    void namesInOrder()
    {
        // The order counts as well as the names, so a tool added, dropped, doubled or moved fails
        // here. `specs` must follow the same order.
        const QStringList expected {"list_models", "list_builds", "set_note", "inspect_model",
            "load_model", "unload_model", "set_parameter", "build", "batch_build", "paint_report",
            "paint", "erase_paint", "status", "hide_model", "show_model", "replace_model",
            "delete_model", "export_model", "send_to_slicer", "run_command", "list_files",
            "read_file", "write_file", "read_image", "screenshot", "web_search",
            "duplicate_project", "create_project"};
        QCOMPARE(AgentTools::names(), expected);
        QStringList specNames;
        for (const ToolSpec &spec : AgentTools::specs())
            specNames << spec.name;
        QCOMPARE(specNames, expected);
    }

    void definitionsAreValidSchemas()
    {
        // Problems from all tools are collected and checked once at the end, so a single run shows
        // every tool that needs work.
        QStringList problems;
        for (const QJsonValue &entry : AgentTools::definitions()) {
            const QJsonObject tool = entry.toObject();
            const QString name = tool.value(QStringLiteral("name")).toString();
            QStringList keys = tool.keys();
            // QJsonObject returns its keys sorted, so the expected list is alphabetical whatever
            // order the definition was written in.
            if (keys != QStringList {"description", "inputSchema", "name"})
                problems << name + QStringLiteral(": keys ") + keys.join(',');
            if (tool.value(QStringLiteral("description")).toString().isEmpty())
                problems << name + QStringLiteral(": no description");
            const QJsonObject schema = tool.value(QStringLiteral("inputSchema")).toObject();
            for (const QString &key : schema.keys()) {
                if (key != QLatin1String("type") && key != QLatin1String("properties")
                    && key != QLatin1String("required"))
                    problems << name + QStringLiteral(": top-level key ") + key;
            }
            if (schema.value(QStringLiteral("type")).toString() != QLatin1String("object"))
                problems << name + QStringLiteral(": type is not object");
            if (!schema.value(QStringLiteral("properties")).isObject())
                problems << name + QStringLiteral(": properties is not an object");
            const QJsonObject properties = schema.value(QStringLiteral("properties")).toObject();
            for (auto property = properties.begin(); property != properties.end(); ++property) {
                // The loop goes on after this: a value that is no object turns into an empty one,
                // and `propertyProblems` then reports the missing description too.
                if (!property->isObject())
                    problems << name + QStringLiteral(": property is no object");
                problems << propertyProblems(
                    name + QLatin1Char('.') + property.key(), property->toObject());
            }
            // A tool without required arguments leaves the key out; an empty list is a problem.
            if (schema.contains(QStringLiteral("required"))) {
                const QJsonValue required = schema.value(QStringLiteral("required"));
                if (!required.isArray() || required.toArray().isEmpty())
                    problems << name + QStringLiteral(": required is no list of names");
                for (const QJsonValue &key : required.toArray()) {
                    // Catches a required name that is misspelt or whose property was removed: with
                    // "path" declared, a required "pth" is reported.
                    if (!key.isString() || !properties.contains(key.toString()))
                        problems << name + QStringLiteral(": required ") + key.toString()
                                + QStringLiteral(" is no property");
                }
            }
        }
        QVERIFY2(problems.isEmpty(), qPrintable(problems.join('\n')));
    }

    void specsCarryCompactSortedSchemas()
    {
        // Specs and definitions are paired by index, which works because both follow the
        // catalogue's order; a shift between them shows up as differing descriptions.
        const QList<ToolSpec> specs = AgentTools::specs();
        const QJsonArray definitions = AgentTools::definitions();
        QCOMPARE(specs.size(), 28);
        for (qsizetype index = 0; index < specs.size(); ++index) {
            const ToolSpec &spec = specs[index];
            const QJsonObject definition = definitions[index].toObject();
            QCOMPARE(spec.description, definition.value(QStringLiteral("description")).toString());
            QJsonParseError error;
            const QJsonDocument parsed = QJsonDocument::fromJson(spec.schema.toUtf8(), &error);
            QVERIFY2(parsed.isObject(), qPrintable(spec.name + ": " + error.errorString()));
            // Compares the parsed content, which says nothing about layout or key order. The
            // checks below and the exact text in `toolsWithoutArguments` cover the written form.
            QCOMPARE(parsed.object(), definition.value(QStringLiteral("inputSchema")).toObject());
            QVERIFY2(!spec.schema.contains(QStringLiteral(" :")), qPrintable(spec.schema));
            // JSON allows a slash to be written plain or as "\/", and this refuses both. A
            // property description with a path such as "parts/lid" would therefore fail here.
            QVERIFY2(!spec.schema.contains(QLatin1Char('/')), qPrintable(spec.schema));
        }
    }

    void toolsWithoutArguments_data()
    {
        QTest::addColumn<QString>("name");
        for (const char *name : {"list_models", "unload_model", "build", "paint_report",
                 "erase_paint", "status", "send_to_slicer"})
            QTest::newRow(name) << QString::fromLatin1(name);
    }

    void toolsWithoutArguments()
    {
        QFETCH(QString, name);
        for (const ToolSpec &spec : AgentTools::specs()) {
            // The exact text fixes the compact form: keys in sorted order, no blanks, an empty
            // "properties" still present, and no "required".
            if (spec.name == name)
                QCOMPARE(spec.schema, QStringLiteral("{\"properties\":{},\"type\":\"object\"}"));
        }
    }

    void optionalArgumentsOnly_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QStringList>("properties");
        // Listed alphabetically, as `keys` returns them, and not in the order of declaration.
        QTest::newRow("list_builds") << "list_builds" << QStringList {"limit", "path"};
        QTest::newRow("export_model") << "export_model" << QStringList {"format"};
        QTest::newRow("list_files") << "list_files" << QStringList {"folder"};
        QTest::newRow("screenshot") << "screenshot" << QStringList {"view"};
    }

    void optionalArgumentsOnly()
    {
        QFETCH(QString, name);
        QFETCH(QStringList, properties);
        const QJsonObject schema = schemaOf(name);
        QVERIFY(!schema.contains(QStringLiteral("required")));
        // Also catches an unknown tool name: its empty schema has no "required" and would pass the
        // line above, but it has no properties either.
        QCOMPARE(schema.value(QStringLiteral("properties")).toObject().keys(), properties);
    }

    void requiredInDeclaredOrder_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QStringList>("required");
        // A JSON array keeps its order, unlike the keys of an object. Here "path", "id", "text"
        // differs from the sorted "id", "path", "text", so sorting the list would fail.
        QTest::newRow("set_note") << "set_note" << QStringList {"path", "id", "text"};
        QTest::newRow("set_parameter") << "set_parameter" << QStringList {"name", "value"};
        QTest::newRow("replace_model") << "replace_model" << QStringList {"path", "text"};
        QTest::newRow("duplicate_project")
            << "duplicate_project" << QStringList {"source", "name", "folder"};
        QTest::newRow("create_project") << "create_project" << QStringList {"name", "folder"};
        QTest::newRow("paint") << "paint" << QStringList {"colour"};
    }

    void requiredInDeclaredOrder()
    {
        QFETCH(QString, name);
        QFETCH(QStringList, required);
        QStringList actual;
        for (const QJsonValue &key : schemaOf(name).value(QStringLiteral("required")).toArray())
            actual << key.toString();
        QCOMPARE(actual, required);
    }

    void particularProperties()
    {
        const QJsonObject value = schemaOf(QStringLiteral("set_parameter"))
                                      .value(QStringLiteral("properties"))
                                      .toObject()
                                      .value(QStringLiteral("value"))
                                      .toObject();
        // No "type" beside the description, because the parameter may be a number, a boolean, a
        // string or an array.
        QCOMPARE(value.keys(), QStringList {"description"});
        QCOMPARE(value.value(QStringLiteral("description")).toString(),
            QStringLiteral("Number, boolean, string, or an array of numbers for a vector."));

        const QJsonObject values = schemaOf(QStringLiteral("batch_build"))
                                       .value(QStringLiteral("properties"))
                                       .toObject()
                                       .value(QStringLiteral("values"))
                                       .toObject();
        // The extra parentheses are needed: the preprocessor does not treat braces as grouping, so
        // the comma inside them would split the macro's argument.
        QCOMPARE(values.value(QStringLiteral("additionalProperties")).toObject(),
            (QJsonObject {{"type", "array"}}));
        QCOMPARE(values.value(QStringLiteral("description")).toString(),
            QStringLiteral("Parameter name to an array of values, for example {\"width\": [10, "
                           "20, 30], \"lid\": [true, false]}. The last name moves fastest in the "
                           "stack."));

        // Ties the schema's choices to `views()`, in the same order; the next check then fixes
        // what that list holds.
        QCOMPARE(schemaOf(QStringLiteral("screenshot"))
                     .value(QStringLiteral("properties"))
                     .toObject()
                     .value(QStringLiteral("view"))
                     .toObject()
                     .value(QStringLiteral("enum"))
                     .toArray(),
            QJsonArray::fromStringList(AgentTools::views()));
        QCOMPARE(AgentTools::views(), (QStringList {"top", "front", "side", "iso"}));
        QCOMPARE(schemaOf(QStringLiteral("set_parameter")).keys(),
            (QStringList {"properties", "required", "type"}));
    }

    void descriptionsNameTheProduct()
    {
        const auto description = [](const char *name) {
            return definition(QString::fromLatin1(name))
                .value(QStringLiteral("description"))
                .toString();
        };
        // Counts the mentions, so a description that loses one of the two or gains a third fails.
        QCOMPARE(description("list_builds").count(QStringLiteral("Tolvan")), 2);
        QVERIFY(description("set_note").contains(QStringLiteral("Tolvan's history")));
        QVERIFY(description("write_file").contains(QStringLiteral(".tolvan/undo")));
    }

    // What a description tells of the system the tools run on holds on this one: the shell
    // that runs a command, as the shell itself names its program, and the computer a web query
    // leaves.
    void descriptionsSpeakOfThisSystem_data()
    {
        QTest::addColumn<QString>("tool");
        QTest::addColumn<QString>("property"); // empty: the tool's own description
        QTest::addColumn<QString>("says");
        // Needed just while the command runs. The rows keep texts, so the folder may go when this
        // function returns.
        QTemporaryDir folder;
        QVERIFY(folder.isValid());
        // `$0` is the name the shell was started under, so the expected text follows the machine
        // the test runs on and is not fixed to one shell.
        const ShellCommand::Result shell
            = QCoro::waitFor(ShellCommand::run(QStringLiteral("echo \"$0\""), folder.path()));
        QCOMPARE(shell.status, 0);
        // The output may be a whole path, of which the last part is used: "/bin/zsh" gives "run by
        // zsh in the project folder."
        QTest::newRow("run_command names the shell that runs the command")
            << "run_command"
            << "command"
            << QStringLiteral("run by %1 in the project folder.")
                   .arg(QFileInfo(shell.output).fileName());
        QTest::newRow("web_search says the query leaves this computer")
            << "web_search" << QString() << "a query leaves this computer.";
    }

    void descriptionsSpeakOfThisSystem()
    {
        QFETCH(QString, tool);
        QFETCH(QString, property);
        QFETCH(QString, says);
        // An empty `property` selects the tool's own description, any other name that of the
        // property. A name that does not exist ends in an empty description, which cannot contain
        // `says`, so the row fails.
        const QJsonObject described = property.isEmpty() ? definition(tool)
                                                         : schemaOf(tool)
                                                               .value(QStringLiteral("properties"))
                                                               .toObject()
                                                               .value(property)
                                                               .toObject();
        const QString description = described.value(QStringLiteral("description")).toString();
        QVERIFY2(description.contains(says), qPrintable(description));
    }

    void freshOnEveryCall()
    {
        // `first` is the test's own array: taking one entry off leaves 27 in it, and the next call
        // must still give all 28.
        QJsonArray first = AgentTools::definitions();
        first.removeFirst();
        QCOMPARE(AgentTools::definitions().size(), 28);
    }
};

TOLVAN_TEST_MAIN(ToolCatalogueTest)
#include "tst_toolcatalogue.moc"
