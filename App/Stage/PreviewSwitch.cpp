/*
 * Shows and flips the preview flag held by BuildsModel. A click only sets the flag; the face, tool
 * tip and accessible texts are redone in follow() when the model signals a change, so the switch
 * shows the model's state and not its own guess.
 */
#include "App/Stage/PreviewSwitch.h"

#include "App/Studio/BuildsModel.h"
#include "App/Theme/Theme.h"

namespace {

PillFace faceFor(bool previewing)
{
    PillFace face;
    face.symbol = previewing ? QStringLiteral("bolt.fill") : QStringLiteral("bolt");
    face.text = QStringLiteral("Preview");
    face.font = Theme::Fonts::sm();
    // The mode is captured by value while the accent is read when the colours are asked for, so a
    // change of accent needs no new face but a change of mode does.
    face.colours = [previewing] {
        if (!previewing)
            return PillFace::Colours {
                Theme::Colors::textMuted, Theme::Colors::surface, Theme::Colors::borderSubtle};
        const QColor accent = Theme::accent();
        QColor fill = accent;
        fill.setAlphaF(0.14f);
        QColor outline = accent;
        outline.setAlphaF(0.45f);
        return PillFace::Colours {accent, fill, outline};
    };
    return face;
}

} // namespace

PreviewSwitch::PreviewSwitch(BuildsModel &builds, QWidget *parent)
    : PillButton(faceFor(false), 12, parent)
    , m_builds(builds)
{
    setObjectName(QStringLiteral("previewSwitch"));
    connect(this, &QAbstractButton::clicked, this,
        [&builds] { builds.setPreviewing(!builds.previewing()); });
    connect(&builds, &BuildsModel::previewingChanged, this, &PreviewSwitch::follow);
    connect(&builds, &BuildsModel::previewFacetsChanged, this, &PreviewSwitch::follow);
    // The base class was given the face for "off"; this replaces it with the model's present
    // state.
    follow();
}

QString PreviewSwitch::help(bool previewing, int facets)
{
    if (!previewing)
        return QStringLiteral("Builds at once at coarse resolution and rebuilds when a value "
                              "changes. A preview is never exported.");
    return QStringLiteral("Coarse, ") + QString::number(facets)
        + QStringLiteral(" facets. Every value change rebuilds it at once. It cannot be exported. "
                         "Click to build the full piece again.");
}

void PreviewSwitch::follow()
{
    const bool previewing = m_builds.previewing();
    setFace(faceFor(previewing));
    setToolTip(help(previewing, m_builds.previewFacets()));
    // Has to come after setFace(), which sets the accessible name to the face's text, "Preview".
    setAccessibleName(QStringLiteral("Preview quality"));
    setAccessibleDescription(previewing ? QStringLiteral("on") : QStringLiteral("off"));
}
