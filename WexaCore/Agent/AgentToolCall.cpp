/*
 * Turns a tool call into stored JSON and back, into debug output and into the short label a person
 * reads. toJson() and fromJson() mirror each other, so a call written by the one comes back equal
 * through the other. summary() goes its own way: it reads the arguments through parsed(), picks a
 * subject from them and builds a phrase with the small text helpers below it. Arguments that are
 * malformed still give a label, since parsed() turns them into an empty object.
 */
#include "WexaCore/Agent/AgentToolCall.h"

#include "WexaCore/Support/Json.h"
#include "WexaCore/Support/NumberText.h"

#include <QJsonArray>

QJsonObject AgentToolCall::parsed() const
{
    // The same reading as the tools give their arguments: anything but an object is empty.
    return Json::parseObject(arguments.toUtf8()).value_or(QJsonObject {});
}

QJsonObject AgentToolCall::toJson() const
{
    QJsonObject object {{QStringLiteral("id"), id}, {QStringLiteral("name"), name},
        {QStringLiteral("arguments"), arguments}, {QStringLiteral("failed"), failed}};
    // The key is left out when there is no value, so that reading back can tell an absent
    // signature or result from an empty one.
    if (signature)
        object.insert(QStringLiteral("signature"), *signature);
    if (result)
        object.insert(QStringLiteral("result"), *result);
    return object;
}

namespace {

// A member that may be absent but, when present, must be text.
bool optionalText(const QJsonObject &object, const QString &key, std::optional<QString> &into)
{
    // An absent key gives undefined, while an explicit JSON null does not: "signature": null gets
    // past this test and fails the next one as a wrong type. On failure `into` is left untouched.
    const QJsonValue value = object.value(key);
    if (value.isUndefined())
        return true;
    if (!value.isString())
        return false;
    into = value.toString();
    return true;
}

} // namespace

std::optional<AgentToolCall> AgentToolCall::fromJson(const QJsonObject &object, QString *error)
{
    // Returns nullopt itself, so that each check can set the message and leave in one statement.
    // `error` may be null.
    const auto fail = [error](const QString &what) {
        if (error)
            *error = what;
        return std::nullopt;
    };
    const QJsonValue id = object.value(QStringLiteral("id"));
    const QJsonValue name = object.value(QStringLiteral("name"));
    // Checked before anything else because the later messages quote the id.
    if (!id.isString() || !name.isString())
        return fail(QStringLiteral("a tool call lacks an \"id\" or \"name\" text"));
    AgentToolCall call {id.toString(), name.toString(), QStringLiteral("{}"), {}, {}, false};
    // Read into a local because optionalText() fills an optional and call.arguments is a plain
    // string; its "{}" from the line above stays when the key is absent.
    std::optional<QString> arguments;
    if (!optionalText(object, QStringLiteral("arguments"), arguments)
        || !optionalText(object, QStringLiteral("signature"), call.signature)
        || !optionalText(object, QStringLiteral("result"), call.result))
        return fail(
            QStringLiteral("the tool call \"%1\" holds a value of the wrong type").arg(call.id));
    if (arguments)
        call.arguments = *arguments;
    const QJsonValue failed = object.value(QStringLiteral("failed"));
    if (!failed.isUndefined() && !failed.isBool())
        return fail(
            QStringLiteral("the tool call \"%1\" has a \"failed\" that is not true or false")
                .arg(call.id));
    // An undefined value falls back to false here; a value of another type has already been turned
    // away.
    call.failed = failed.toBool(false);
    return call;
}

QDebug operator<<(QDebug debug, const AgentToolCall &call)
{
    // Puts the caller's spacing settings back on return, since nospace() changes the stream
    // itself.
    QDebugStateSaver saver(debug);
    debug.nospace() << "AgentToolCall(" << call.id << ", " << call.name << ", " << call.arguments;
    if (call.signature)
        debug << ", signed " << *call.signature;
    if (call.result)
        debug << ", result " << *call.result;
    if (call.failed)
        debug << ", failed";
    return debug << ')';
}

// The one-line labels of tool calls, which the chat pane shows for each step and the fold
// writes into its transcript.

namespace {

// A value as label text: a non-empty string as it is, a whole number as integer digits, other
// numbers in shortest round-trip form, a boolean as "on" or "off"; nothing for the rest.
std::optional<QString> text(const QJsonValue &value)
{
    if (value.isString() && !value.toString().isEmpty())
        return value.toString();
    if (value.isBool())
        return value.toBool() ? QStringLiteral("on") : QStringLiteral("off");
    if (value.isDouble()) {
        // Tried first so that a whole number shows as plain digits: 12.0 becomes "12", while 2.5
        // goes on to the general format.
        if (const std::optional<qint64> whole = Json::integer(value))
            return QString::number(*whole);
        // Past the 64-bit range a whole number keeps the exponent form ("1e+20").
        return NumberText::format(value.toDouble());
    }
    return std::nullopt;
}

QString textOr(const QJsonValue &value, const QString &fallback)
{
    return text(value).value_or(fallback);
}

// An array element in its plain form: what text() gives, else its JSON ("[1]", "null").
QString element(const QJsonValue &value)
{
    // Strings are taken before text() is asked, because text() gives nothing for an empty one and
    // the JSON fallback would then show it as a pair of quotes.
    if (value.isString())
        return value.toString();
    if (const std::optional<QString> plain = text(value))
        return *plain;
    return QString::fromUtf8(Json::compact(value));
}

// " " and the last path component of the subject, a trailing "/" ignored; empty for an empty
// subject or one that is only slashes.
QString shortForm(const QString &subject)
{
    QString trimmed = subject;
    while (trimmed.endsWith(QLatin1Char('/')))
        trimmed.chop(1);
    // Without a slash lastIndexOf() gives -1, so mid(0) keeps the whole name. "parts/gear/" is
    // first cut to "parts/gear" and then gives " gear". The leading space lets callers append the
    // result directly to a verb.
    const QString last = trimmed.mid(trimmed.lastIndexOf(QLatin1Char('/')) + 1);
    return last.isEmpty() ? QString() : QLatin1Char(' ') + last;
}

// Makes a readable label from a tool name: "check_wall_THICKNESS" becomes "Check Wall Thickness".
// Doubled underscores give empty words, which are skipped here and come back as doubled spaces in
// the join.
QString capitalised(const QString &name)
{
    QStringList words
        = QString(name).replace(QLatin1Char('_'), QLatin1Char(' ')).split(QLatin1Char(' '));
    for (QString &word : words) {
        if (!word.isEmpty())
            word = word.left(1).toUpper() + word.mid(1).toLower();
    }
    return words.join(QLatin1Char(' '));
}

// Accepts true and the number 1. Anything else counts as not applying, including a missing value,
// 0 and the string "true".
bool applies(const QJsonValue &apply)
{
    return apply.isBool() ? apply.toBool() : apply.isDouble() && apply.toDouble() == 1;
}

} // namespace

QString AgentToolCall::summary() const
{
    const QJsonObject arguments = parsed();
    QString subject;
    // The order is the priority: the first key that yields text wins. A key holding an empty
    // string, null or an array is passed over, so {"name": "", "path": "a/b.py"} takes its subject
    // from "path".
    for (const char *key : {"name", "path", "project"}) {
        if (const std::optional<QString> found = text(arguments.value(QLatin1String(key)))) {
            subject = *found;
            break;
        }
    }
    const QString shortSubject = shortForm(subject);
    // The fallbacks begin with a space because shortSubject does too. "Read" becomes "Read b.py"
    // for the path a/b.py and "Read a file" when there is no subject.
    const auto shortOr = [&shortSubject](const char *fallback) {
        return shortSubject.isEmpty() ? QString::fromUtf8(fallback) : shortSubject;
    };
    // Drops the joining word together with a missing subject, so the label is "Look at the builds
    // of gear" or just "Look at the builds".
    const auto with = [&shortSubject](const char *joint) {
        return shortSubject.isEmpty() ? QString() : QString::fromUtf8(joint) + shortSubject;
    };

    if (name == u"set_parameter") {
        // Uses the full subject rather than its short form, since a parameter name is not a path
        // to be cut at slashes. An array value is spelled out element by element: size with [10,
        // 2.5, true] reads "Set size to [10, 2.5, on]".
        if (subject.isEmpty())
            return QStringLiteral("Change a parameter");
        const QJsonValue value = arguments.value(QStringLiteral("value"));
        if (value.isArray()) {
            QStringList elements;
            for (const QJsonValue &entry : value.toArray())
                elements.append(element(entry));
            return QStringLiteral("Set ") + subject + QStringLiteral(" to [")
                + elements.join(QStringLiteral(", ")) + QLatin1Char(']');
        }
        return QStringLiteral("Set ") + subject + QStringLiteral(" to ") + textOr(value, {});
    }
    if (name == u"list_models")
        return QStringLiteral("Look through the library");
    if (name == u"inspect_model")
        return QStringLiteral("Inspect") + shortOr(" the model");
    if (name == u"list_builds")
        return QStringLiteral("Look at the builds") + with(" of");
    if (name == u"set_note")
        return QStringLiteral("Write a note on a build") + with(" of");
    if (name == u"list_files")
        return QStringLiteral("List the project files");
    if (name == u"read_file")
        return QStringLiteral("Read") + shortOr(" a file");
    if (name == u"write_file")
        return QStringLiteral("Write") + shortOr(" a file");
    if (name == u"run_command")
        return QStringLiteral("Run a command");
    if (name == u"load_model")
        return QStringLiteral("Open") + shortOr(" a model");
    if (name == u"unload_model")
        return QStringLiteral("Close the model");
    if (name == u"build")
        return QStringLiteral("Build");
    if (name == u"status")
        return QStringLiteral("Check the build");
    // No fallback is needed in this phrase: with an empty subject it still reads "Hide from the
    // sidebar".
    if (name == u"hide_model")
        return QStringLiteral("Hide") + shortSubject + QStringLiteral(" from the sidebar");
    if (name == u"show_model")
        return QStringLiteral("Put") + shortSubject + QStringLiteral(" back in the sidebar");
    // The verb tells a real change from a mere look: only a call whose "apply" is true or 1 is
    // labelled "Rewrite".
    if (name == u"replace_model") {
        return (applies(arguments.value(QStringLiteral("apply"))) ? QStringLiteral("Rewrite")
                                                                  : QStringLiteral("Look at"))
            + shortSubject;
    }
    if (name == u"delete_model")
        return QStringLiteral("Move") + shortSubject + QStringLiteral(" to the Trash");
    if (name == u"export_model") {
        return QStringLiteral("Export as ")
            + textOr(arguments.value(QStringLiteral("format")), QStringLiteral("stl"));
    }
    if (name == u"send_to_slicer")
        return QStringLiteral("Send to the slicer");
    if (name == u"create_project")
        return QStringLiteral("Create") + shortOr(" a project");
    if (name == u"duplicate_project")
        return QStringLiteral("Copy the project") + with(" as");
    // A tool with no phrase of its own still gets a label, made from its name alone without its
    // arguments.
    return capitalised(name);
}
