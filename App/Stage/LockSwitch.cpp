/*
 * Mirrors the model's editing permission on a pill. A click changes only the model; the model's
 * change signal then leads to follow, which sets the face, the tooltip and the accessible texts
 * together. A change made elsewhere reaches the pill the same way.
 */
#include "App/Stage/LockSwitch.h"

#include "App/Studio/ScriptModel.h"
#include "App/Theme/Theme.h"

namespace {

PillFace faceFor(bool writable)
{
    PillFace face;
    face.symbol = writable ? QStringLiteral("lock.open") : QStringLiteral("lock.fill");
    face.text = writable ? QStringLiteral("Writable") : QStringLiteral("Read only");
    face.font = Theme::Fonts::sm();
    // Captures the state by value, because the function is kept in the face and runs after faceFor
    // has returned.
    face.colours = [writable] {
        using namespace Theme::Colors;
        if (writable)
            return PillFace::Colours {textMuted, surface, borderSubtle};
        return PillFace::Colours {warningText, warningSubtle, warningText};
    };
    return face;
}

} // namespace

// The read-only face is just a start, as the base class needs one before m_model is set; the call
// of follow at the end puts in the model's real state.
LockSwitch::LockSwitch(ScriptModel &model, QWidget *parent)
    : PillButton(faceFor(false), 12, parent)
    , m_model(model)
{
    setObjectName(QStringLiteral("lockSwitch"));
    connect(this, &QAbstractButton::clicked, this,
        [&model] { model.setEditingAllowed(!model.editingAllowed()); });
    connect(&model, &ScriptModel::editingAllowedChanged, this, &LockSwitch::follow);
    follow();
}

QString LockSwitch::help(bool writable)
{
    if (writable)
        return QStringLiteral("The script can be typed into and the agent may rewrite it. Click "
                              "to make it read only.");
    return QStringLiteral("The script cannot be typed into, and the agent asks before it writes. "
                          "Values still change the model. Click to allow editing.");
}

void LockSwitch::follow()
{
    const bool writable = m_model.editingAllowed();
    setFace(faceFor(writable));
    setToolTip(help(writable));
    setAccessibleName(QStringLiteral("Script editing"));
    setAccessibleDescription(writable ? QStringLiteral("writable") : QStringLiteral("read only"));
}
