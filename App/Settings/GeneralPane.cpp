/*
 * Lays out the general settings as form sections and ties each control to the model that keeps its
 * value. A change by the user goes straight to the model; the model's change signal comes back to
 * follow(), which reads all the settings again and sets every control. The check boxes and the
 * spin box are silenced while follow() sets them, so that showing a value does not write it. The
 * appearance icons are drawn as pixmaps in a fixed colour, so they are made anew when the palette
 * changes.
 */
#include "App/Settings/GeneralPane.h"

#include "App/Printing/ColourSwatches.h"
#include "App/Settings/FormSection.h"
#include "App/Settings/ThemeSettings.h"
#include "App/Stage/SegmentedPicker.h"
#include "App/Studio/BuildsModel.h"
#include "App/Studio/ScriptModel.h"
#include "App/Studio/ServiceSettings.h"
#include "App/Theme/Accent.h"
#include "App/Theme/AppearanceSetting.h"
#include "App/Theme/SelectableText.h"

#include <QCheckBox>
#include <QEvent>
#include <QPainter>
#include <QPainterPath>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// The symbol of an appearance ("circle.lefthalf.filled", "sun.max", "moon"), drawn here in one
// colour: the icon theme has no moon, nor a half-filled circle that reads at this size.
QIcon appearanceIcon(AppearanceSetting setting, const QColor &colour, qreal ratio)
{
    constexpr int side = 16;
    // Sized in device pixels but drawn in units of 16: at a ratio of 2 the pixmap is 32 pixels
    // wide and the coordinates below stay the same.
    QPixmap pixmap(QSize(side, side) * ratio);
    pixmap.setDevicePixelRatio(ratio);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    const QPointF centre(side / 2.0, side / 2.0);
    switch (setting) {
    case AppearanceSetting::system: {
        painter.setPen(QPen(colour, 1.5));
        painter.setBrush(Qt::NoBrush);
        painter.drawEllipse(centre, 6.0, 6.0);
        QPainterPath half;
        half.moveTo(centre);
        // Angles run anticlockwise from three o'clock, so starting at 90 and sweeping 180 goes
        // from the top over the left to the bottom and fills the left half.
        half.arcTo(QRectF(centre.x() - 6, centre.y() - 6, 12, 12), 90, 180);
        half.closeSubpath();
        painter.fillPath(half, colour);
        break;
    }
    case AppearanceSetting::light:
        painter.setPen(QPen(colour, 1.5, Qt::SolidLine, Qt::RoundCap));
        painter.setBrush(Qt::NoBrush);
        painter.drawEllipse(centre, 3.2, 3.2);
        for (int ray = 0; ray < 8; ++ray) {
            // Eight rays, 45 degrees apart. Each is drawn from 0.72 of its length, about 5 units
            // from the centre, out to 7, which leaves a gap around the circle of radius 3.2.
            const QLineF line = QLineF::fromPolar(7.0, ray * 45.0).translated(centre);
            painter.drawLine(QLineF(line.pointAt(0.72), line.p2()));
        }
        break;
    case AppearanceSetting::dark: {
        QPainterPath disc;
        disc.addEllipse(centre, 6.0, 6.0);
        QPainterPath bite;
        // Cutting out a smaller disc, shifted right and up, leaves a crescent that is thick at the
        // lower left.
        bite.addEllipse(centre + QPointF(3.6, -2.6), 5.0, 5.0);
        painter.fillPath(disc.subtracted(bite), colour);
        break;
    }
    }
    // Painting has to be finished before the pixmap is handed to the icon.
    painter.end();
    return QIcon(pixmap);
}

} // namespace

const QString GeneralPane::usageText = QStringLiteral(
    "Counts four kinds of event: launch, build, export and paint. Each count sends only the "
    "program's name, a random install ID, the kind of event, the day (UTC), Tolvan's version "
    "and the system's name and version. No file names, paths, parameters or errors leave this "
    "computer.");

GeneralPane::GeneralPane(ThemeSettings &theme, ScriptModel &script, BuildsModel &builds,
    ServiceSettings &services, QWidget *parent)
    : QWidget(parent)
    , m_theme(theme)
    , m_script(script)
    , m_builds(builds)
    , m_services(services)
{
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(20, 20, 20, 20);
    column->setSpacing(16);

    auto *look = new FormSection({}, this);
    // The options carry icons instead of words, so the picker gets one empty label for each
    // appearance; the names go into the tool tips and accessible names below.
    QStringList blank;
    for ([[maybe_unused]] AppearanceSetting setting : AppearanceSettings::all)
        blank.append(QString());
    m_appearance = new SegmentedPicker(
        blank, 120, [this](int index) { m_theme.setAppearance(AppearanceSettings::all[index]); });
    // An option's index in the picker is its index in AppearanceSettings::all. The picker's
    // callback, tintIcons() and follow() all rely on that.
    for (int at = 0; at < int(std::size(AppearanceSettings::all)); ++at) {
        const AppearanceSetting setting = AppearanceSettings::all[at];
        QString name = AppearanceSettings::raw(setting);
        // Capitalises the first letter, as "dark" to "Dark"; the name must not be empty.
        name[0] = name[0].toUpper();
        QToolButton *option = m_appearance->option(at);
        option->setToolTip(name);
        option->setAccessibleName(name);
    }
    look->addRow(QStringLiteral("Appearance"), m_appearance);
    m_accent = new ColourSwatches(Accent::presets(), Qt::CaseSensitive);
    connect(m_accent, &ColourSwatches::picked, &theme, &ThemeSettings::setAccent);
    look->addRow(QStringLiteral("Accent"), m_accent);
    column->addWidget(look);

    auto *building = new FormSection({}, this);
    m_formatOnSave = new QCheckBox;
    connect(m_formatOnSave, &QCheckBox::toggled, &script, &ScriptModel::setFormatOnSave);
    building->addRow(QStringLiteral("Format on save"), m_formatOnSave,
        QStringLiteral("Re-indents by brackets and trims trailing spaces when you save. It never "
                       "reorders code."));
    m_facets = new QSpinBox;
    // Set before the signal is connected: a new spin box holds 0, and raising it to the lowest
    // allowed value would otherwise be written to the builds model as if the user had chosen it.
    m_facets->setRange(fewestFacets, mostFacets);
    m_facets->setFont(Theme::Fonts::mono());
    // Reports a typed number only once it is finished; otherwise typing 48 would first set 4.
    m_facets->setKeyboardTracking(false);
    connect(m_facets, &QSpinBox::valueChanged, &builds, &BuildsModel::setPreviewFacets);
    building->addRow(QStringLiteral("Preview facets"), m_facets,
        QStringLiteral("Facets per curve in a preview. Lower is faster and rougher. Previews "
                       "never export."));
    column->addWidget(building);

    auto *usage = new FormSection({}, this);
    m_shareUsage = new QCheckBox;
    connect(m_shareUsage, &QCheckBox::toggled, &services, &ServiceSettings::setShareUsage);
    connect(&services, &ServiceSettings::shareUsageChanged, this, &GeneralPane::follow);
    usage->addRow(QStringLiteral("Share anonymous usage counts"), m_shareUsage, usageText);
    usage->setFooter(usageText);
    column->addWidget(usage);

    auto *about = new FormSection({}, this);
    m_version = new SelectableText(Theme::Colors::textMuted, Theme::Fonts::mono());
    m_version->setText(appVersion());
    about->addRow(QStringLiteral("Tolvan"), m_version);
    column->addWidget(about);
    column->addStretch(1);

    connect(&theme, &ThemeSettings::appearanceChanged, this, &GeneralPane::follow);
    connect(&theme, &ThemeSettings::accentChanged, this, &GeneralPane::follow);
    connect(&script, &ScriptModel::formatOnSaveChanged, this, &GeneralPane::follow);
    connect(&builds, &BuildsModel::previewFacetsChanged, this, &GeneralPane::follow);
    // Touches every control, so it can run only after all of them have been made.
    follow();
    tintIcons();
}

void GeneralPane::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    // The pixmaps keep the colour they were drawn with, so a switch between light and dark needs
    // new ones.
    if (event->type() == QEvent::PaletteChange)
        tintIcons();
}

void GeneralPane::tintIcons()
{
    for (int at = 0; at < int(std::size(AppearanceSettings::all)); ++at)
        m_appearance->option(at)->setIcon(
            appearanceIcon(AppearanceSettings::all[at], Theme::Colors::text, devicePixelRatioF()));
}

// Version "1.4" with build "77" gives "1.4 (77)"; without a build it is "1.4", and with neither it
// is "dev".
QString GeneralPane::appVersion(
    const std::optional<QString> &version, const std::optional<QString> &build)
{
    QString text = version.value_or(QStringLiteral("dev"));
    if (build)
        text += QStringLiteral(" (") + *build + QLatin1Char(')');
    return text;
}

QString GeneralPane::appVersion()
{
    const QString build = QStringLiteral(TOLVAN_BUILD);
    // An empty build becomes no build at all, which avoids a trailing pair of empty parentheses.
    // The version is handed over as it is, so "dev" does not come from this call.
    return appVersion(QStringLiteral(TOLVAN_VERSION),
        build.isEmpty() ? std::nullopt : std::optional<QString>(build));
}

void GeneralPane::follow()
{
    const AppearanceSetting appearance = m_theme.appearance();
    // Turns the setting into its index by the distance from the start of the list. The setting has
    // to be in the list, or the index would be one past the last option.
    m_appearance->follow(int(std::find(std::begin(AppearanceSettings::all),
                                 std::end(AppearanceSettings::all), appearance)
        - std::begin(AppearanceSettings::all)));
    m_accent->setColour(m_theme.accent());
    // The blockers last until the end of the method. Without them, setChecked and setValue would
    // emit their signals and send the value just read back to its model.
    const QSignalBlocker quietSwitch(m_formatOnSave);
    m_formatOnSave->setChecked(m_script.formatOnSave());
    const QSignalBlocker quietFacets(m_facets);
    m_facets->setValue(m_builds.previewFacets());
    const QSignalBlocker quietUsage(m_shareUsage);
    m_shareUsage->setChecked(m_services.shareUsage());
}
