#include "SchemaText.h"
#include "TestFiles.h"
#include "TolvanTest.h"

#include "WexaCore/Scripts/DefineError.h"
#include "WexaCore/Scripts/Defines.h"
#include "WexaCore/Scripts/ScadParser.h"

#include <QFile>

using Plates = QList<qint64>;

class ScadParserTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Real customizer headers as people write them, each file read whole.
    void headers_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QStringList>("parameters");
        QTest::addColumn<QStringList>("tabs");
        QTest::addColumn<QStringList>("includes");
        QTest::addColumn<Plates>("plates");

        QTest::newRow("tabs, sliders with and without step, descriptions")
            << "box-tabs.scad"
            << QStringList {"Size | width | slider 10:100 step 1 | 40 | Outer width of the box",
                   "Size | depth | slider 10:100 step 5 | 30 | Outer depth",
                   "Size | height | slider 5:60 step 0.5 | 20 | ",
                   "Lid | lid | toggle | true | Add a lid",
                   "Lid | lid_gap | number | 0.2 | clearance between lid and box"}
            << QStringList {"Size", "Lid"} << QStringList() << Plates();
        QTest::newRow("hidden section ends at the next tab")
            << "hidden-section.scad"
            << QStringList {"Knob | diameter | slider 10:80 step 1 | 30 | ",
                   "Knob | grip_count | slider 6:36 step 1 | 12 | ",
                   "Shaft | shaft | slider 3:12 step 1 | 6 | "}
            << QStringList {"Knob", "Shaft"} << QStringList() << Plates();
        QTest::newRow("labelled and plain choices of numbers")
            << "number-choices.scad"
            << QStringList {"Parameters | count | choice 1=One, 2=Two, 3=Three | 2 | Number of "
                            "compartments",
                   "Parameters | angle | choice 0=0, 45=45, 90=90, 135=135 | 45 | "
                   "Rotation in degrees",
                   "Parameters | only | slider 0:7 step 1 | 7 | A single allowed size",
                   "Parameters | mixed | number | 3 | Mixed list is no choice",
                   "Parameters | layers | choice 0.1=Fine, 0.2=Normal, 0.3=Draft | 0.2 | "}
            << QStringList {"Parameters"} << QStringList() << Plates();
        QTest::newRow("choices of texts, texts with semicolons and escapes")
            << "text-choices.scad"
            << QStringList {"Label | size | choice \"S\"=Small, \"M\"=Medium, \"L\"=Large | \"M\" "
                            "| "
                            "Size of the tag",
                   "Label | shape | choice \"round\"=round, \"square\"=square, "
                   "\"hexagon\"=hexagon | \"round\" | ",
                   "Label | label | text | \"Hello; world\" | Text on the tag",
                   "Label | quoted | text | \"say \\\"hi\\\" \\\\ bye\" | a quoted text",
                   "Label | empty | text | \"\" | ",
                   "Label | side | slider 1:5 step 1 | \"left\" | "}
            << QStringList {"Label"} << QStringList() << Plates();
        QTest::newRow("vectors, empty ones give nothing")
            << "vectors.scad"
            << QStringList {"Parameters | size | vector | [10,20,5] | Outer size",
                   "Parameters | offset | vector | [0,0] | shift of the part",
                   "Parameters | pad | vector | [1,2] | ",
                   "Parameters | neg | vector | [-1.5,0.5,3] | "}
            << QStringList {"Parameters"} << QStringList() << Plates();
        QTest::newRow("colours need a number sign")
            << "colours.scad"
            << QStringList {"Colours | body | color | \"#FF6600\" | Body colour",
                   "Colours | accent | color | \"#11223344\" | ",
                   "Colours | named | text | \"red\" | color",
                   "Colours | count | number | 3 | color"}
            << QStringList {"Colours"} << QStringList() << Plates();
        QTest::newRow("fonts need a text")
            << "fonts.scad"
            << QStringList {"Text | face | font | \"Liberation Sans:style=Bold\" | Font of the "
                            "label",
                   "Text | size | number | 3 | font",
                   "Text | message | text | \"Tolvan\" | the message"}
            << QStringList {"Text"} << QStringList() << Plates();
        QTest::newRow("plate modules anywhere, also below the stop and in comments")
            << "plates.scad" << QStringList {"Parameters | part_count | slider 1:8 step 1 | 4 | "}
            << QStringList {"Parameters"} << QStringList {"plates/common.scad"} << Plates {1, 2, 3};
        QTest::newRow("nothing after the first module body")
            << "after-module.scad"
            << QStringList {"Parameters | width | slider 1:20 step 1 | 10 | "}
            << QStringList {"Parameters"} << QStringList {"before.scad"} << Plates();
        QTest::newRow("tabs as indentation and separators")
            << "tab-indented.scad"
            << QStringList {"Shape | wall | slider 0.4:4 step 0.2 | 1.2 | Wall thickness",
                   "Shape | sides | slider 3:12 step 1 | 6 | ",
                   "Shape | round | toggle | false | Rounded edges"}
            << QStringList {"Shape"} << QStringList() << Plates();
        QTest::newRow("Windows line ends keep descriptions")
            << "crlf.scad"
            << QStringList {"Frame | frame | slider 10:50 step 1 | 25 | Frame width",
                   "Frame | glass | toggle | true | Show glass"}
            << QStringList {"Frame"} << QStringList() << Plates();
        QTest::newRow("global tab, includes, empty and repeated tabs")
            << "global-includes.scad"
            << QStringList {"Parameters | thickness | slider 1:5 step 1 | 2 | ",
                   "Global | resolution | slider 16:128 step 1 | 48 | Resolution",
                   "Size | length | slider 50:200 step 1 | 100 | ",
                   "Size | width | slider 20:100 step 1 | 50 | "}
            << QStringList {"Parameters", "Global", "Size"}
            << QStringList {"BOSL2/std.scad", "lib/knobs.scad", "base.scad"} << Plates();
    }

    void headers()
    {
        QFETCH(QString, file);
        QFETCH(QStringList, parameters);
        QFETCH(QStringList, tabs);
        QFETCH(QStringList, includes);
        QFETCH(Plates, plates);

        const ScriptSchema schema = ScadParser::parse(QString::fromUtf8(
            TestFiles::read(QStringLiteral(TOLVAN_FIXTURES "/Scripts/headers/") + file)));
        QCOMPARE(SchemaText::lines(schema), parameters);
        QCOMPARE(schema.tabs, tabs);
        QCOMPARE(schema.includes, includes);
        QCOMPARE(schema.plates, plates);
    }

    // One line each; an empty expectation means the line gives no parameter.
    void lines_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("expected");
        QTest::newRow("label without number range") << "count = 2; // [1:x]"
                                                    << "Parameters | count | choice 1=x | 2 | ";
        QTest::newRow("switch takes no options") << "show = true; // [0:1]"
                                                 << "Parameters | show | toggle | true | ";
        QTest::newRow("negative step in the middle")
            << "w = 5.; // [.5:-.5:5.]"
            << "Parameters | w | slider 0.5:5 step -0.5 | 5 | ";
        QTest::newRow("lone number is the top of a slider")
            << "count = 2; // [7]"
            << "Parameters | count | slider 0:7 step 1 | 2 | ";
        QTest::newRow("lone fraction is the top of a slider")
            << "w = 0.5; // [ 2.5 ]"
            << "Parameters | w | slider 0:2.5 step 1 | 0.5 | ";
        QTest::newRow("lone labelled number stays a choice")
            << "count = 7; // [7:Seven]"
            << "Parameters | count | choice 7=Seven | 7 | ";
        QTest::newRow("lone option of a text stays a choice")
            << "s = \"7\"; // [7]"
            << "Parameters | s | choice \"7\"=7 | \"7\" | ";
        QTest::newRow("quoted text options")
            << "shape = \"round\"; // [\"round\", \"flat\"]"
            << "Parameters | shape | choice \"round\"=round, \"flat\"=flat | \"round\" | ";
        QTest::newRow("quoted empty text with labels")
            << "style = \"\"; // [\"\":Regular, \"b\":Bold]"
            << "Parameters | style | choice \"\"=Regular, \"b\"=Bold | \"\" | ";
        QTest::newRow("quoted empty text without a label shows its quotes")
            << "style = \"\"; // [\"\", \"b\"]"
            << "Parameters | style | choice \"\"=\"\", \"b\"=b | \"\" | ";
        QTest::newRow("colon and escaped quote inside the quotes")
            << "t = \"a:b\"; // [\"a:b\":Both, \"say \\\"hi\\\"\"]"
            << "Parameters | t | choice \"a:b\"=Both, \"say \\\"hi\\\"\"=say \"hi\" | \"a:b\" | ";
        QTest::newRow("comma inside the quotes")
            << "t = \"a, b\"; // [\"a, b\":First, \"c\":Second]"
            << "Parameters | t | choice \"a, b\"=First, \"c\"=Second | \"a, b\" | ";
        QTest::newRow("brace in the comment does not stop") << "x = 5; // {"
                                                            << "Parameters | x | number | 5 | {";
        QTest::newRow("exponent") << "x = 1e3;"
                                  << "";
        QTest::newRow("plus sign") << "x = +1;"
                                   << "";
        QTest::newRow("expression") << "x = a + 1;"
                                    << "";
        QTest::newRow("no semicolon") << "x = 5"
                                      << "";
        QTest::newRow("block comment after") << "x = 5; /* note */"
                                             << "";
        QTest::newRow("digits of another script") << "x = \u0663;"
                                                  << "";
        QTest::newRow("dollar variable") << "$fn = 48;"
                                         << "";
        QTest::newRow("brace inside a text stops") << "brace = \"{\";"
                                                   << "";
    }

    void lines()
    {
        QFETCH(QString, text);
        QFETCH(QString, expected);
        const ScriptSchema schema = ScadParser::parse(text);
        QCOMPARE(SchemaText::lines(schema).join(QLatin1Char('\n')), expected);
    }

    // Customizer hints of public scripts whose own default the parameter once refused.
    void defaultsOfPublicScriptsAreTaken_data()
    {
        QTest::addColumn<QString>("text");
        QTest::newRow("lone number") << "count = 2; // [7]";
        QTest::newRow("quoted texts") << "shape = \"round\"; // [\"round\", \"flat\"]";
        QTest::newRow("quoted empty text") << "style = \"\"; // [\"\":Regular, \"b\":Bold]";
        QTest::newRow("default not in its own list") << "size = 10; // [5, 20, 40]";
        QTest::newRow("text default not in its own list") << "s = \"x\"; // [\"a\", \"b\"]";
    }
    void defaultsOfPublicScriptsAreTaken()
    {
        QFETCH(QString, text);
        const ScriptSchema schema = ScadParser::parse(text);
        QCOMPARE(schema.parameters.size(), 1);
        const Parameter &parameter = schema.parameters.first();
        try {
            Defines::check(parameter, parameter.defaultValue);
        } catch (const DefineError &error) {
            QFAIL(qPrintable(error.message()));
        }
    }

    void readingStopsAtTheFirstBrace()
    {
        const ScriptSchema schema = ScadParser::parse(
            QStringLiteral("a = 1;\nb = \"{\";\nc = 3;\ninclude <late.scad>\n"));
        QCOMPARE(SchemaText::lines(schema), QStringList {"Parameters | a | number | 1 | "});
        QVERIFY(schema.includes.isEmpty());
    }

    void descriptionIsTheCommentDirectlyAbove()
    {
        const ScriptSchema schema
            = ScadParser::parse(QStringLiteral("// first\n// second\na = 1;\n// gone\n\nb = 2;\n// "
                                               "cleared by a tab\n/* [T] */\nc = 3;\n"));
        QCOMPARE(SchemaText::lines(schema),
            (QStringList {"Parameters | a | number | 1 | second", "Parameters | b | number | 2 | ",
                "T | c | number | 3 | "}));
    }
};

TOLVAN_TEST_MAIN(ScadParserTest)
#include "tst_scadparser.moc"
