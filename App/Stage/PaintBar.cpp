/*
 * Switches one bar between a spinner, a message and the paint tools, all built once in the
 * constructor. The controls write to StagePaint; its signals and those of BuildsModel lead to
 * follow, which reads the state again and updates what is shown. Asking for the paint to be
 * prepared is a separate path through showEvent and followRun, taken only while the bar is
 * visible.
 */
#include "App/Stage/PaintBar.h"

#include "App/Stage/PaintSwatch.h"
#include "App/Stage/SegmentedPicker.h"
#include "App/Studio/BuildsModel.h"
#include "App/Studio/StagePaint.h"
#include "App/Theme/Accent.h"
#include "App/Theme/Spinner.h"
#include "App/Theme/SymbolLabel.h"
#include "App/Theme/Symbols.h"
#include "App/Theme/ThemedLabel.h"

#include <QColorDialog>
#include <QHBoxLayout>
#include <QPainter>
#include <QToolButton>

namespace {

// Margins are cleared because these rows are nested and the style's default margins would add up;
// the outermost row gets the panel's own margins afterwards.
QHBoxLayout *row(QWidget *widget, int spacing)
{
    auto *layout = new QHBoxLayout(widget);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(spacing);
    return layout;
}

QToolButton *borderless(const QString &symbol, const QString &help, QWidget *parent)
{
    auto *button = new QToolButton(parent);
    button->setIcon(Symbols::icon(symbol));
    button->setAutoRaise(true);
    button->setToolTip(help);
    button->setAccessibleName(help);
    return button;
}

QIcon wellIcon(RGB colour)
{
    QPixmap face(QSize(16, 16));
    face.fill(Qt::transparent);
    QPainter painter(&face);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(QColor(Theme::Colors::border), 1));
    painter.setBrush(QColor(colour.r, colour.g, colour.b));
    // The half-pixel inset centres the 1 wide outline on pixel middles, so it fills columns 0 and
    // 15 of the 16 without blurring.
    painter.drawRoundedRect(QRectF(0.5, 0.5, 15, 15), 3, 3);
    return QIcon(face);
}

} // namespace

PaintBar::PaintBar(StagePaint &paint, const BuildsModel &builds, QWidget *parent)
    : StagePanel(
        Theme::Colors::surface, Theme::Colors::borderSubtle, QMargins(12, 8, 12, 8), 0, parent)
    , m_paint(paint)
    , m_builds(builds)
{
    setObjectName(QStringLiteral("paintBar"));
    auto *layout = row(this, 8);
    layout->setContentsMargins(contentMargins());

    m_preparing = new QWidget(this);
    auto *preparing = row(m_preparing, 8);
    preparing->addWidget(new Spinner(14, m_preparing));
    auto *reading = new ThemedLabel(Theme::Colors::textMuted, Theme::Fonts::sm(), m_preparing);
    reading->setText(QStringLiteral("Reading the parts…"));
    preparing->addWidget(reading);
    layout->addWidget(m_preparing);

    m_tooDense = new QWidget(this);
    auto *dense = row(m_tooDense, 8);
    dense->addWidget(new SymbolLabel(QStringLiteral("exclamationmark.triangle"),
        Theme::Colors::dangerText, Theme::Fonts::sm(), m_tooDense));
    auto *denseText = new ThemedLabel(Theme::Colors::dangerText, Theme::Fonts::sm(), m_tooDense);
    denseText->setText(QStringLiteral("This mesh is too dense to paint"));
    dense->addWidget(denseText);
    layout->addWidget(m_tooDense);

    m_tools = new QWidget(this);
    auto *toolRow = row(m_tools, 8);
    auto *swatches = new QWidget(m_tools);
    m_swatches = row(swatches, 4);
    toolRow->addWidget(swatches);
    m_well = new QToolButton(m_tools);
    m_well->setObjectName(QStringLiteral("colourWell"));
    m_well->setAccessibleName(QStringLiteral("Colour"));
    m_well->setToolTip(QStringLiteral("Any colour"));
    connect(m_well, &QToolButton::clicked, this, &PaintBar::chooseColour);
    toolRow->addWidget(m_well);
    // Index 0 is solid and 1 is surface, here and in follow; the two must change together.
    m_mode = new SegmentedPicker(
        {QStringLiteral("Solid"), QStringLiteral("Surface")}, 142,
        [&paint](
            int index) { paint.setPaintMode(index == 0 ? PaintMode::solid : PaintMode::surface); },
        m_tools);
    m_mode->setObjectName(QStringLiteral("fill"));
    m_mode->setToolTip(QStringLiteral("Fill a whole solid, or the flat face under the pointer"));
    toolRow->addWidget(m_mode);
    m_fillAll = borderless(QStringLiteral("paintbrush.fill"),
        QStringLiteral("Fill every part with this colour"), m_tools);
    connect(m_fillAll, &QToolButton::clicked, this, [&paint] { paint.fillAllPaint(); });
    toolRow->addWidget(m_fillAll);
    m_eraser = borderless(QStringLiteral("eraser"),
        QStringLiteral("Erase the hand paint and go back to the script's colours"), m_tools);
    connect(m_eraser, &QToolButton::clicked, this, [&paint] { paint.erasePaint(); });
    toolRow->addWidget(m_eraser);
    auto *hint = new ThemedLabel(Theme::Colors::textSubtle, Theme::Fonts::xs(), m_tools);
    hint->setText(QStringLiteral("Click a part"));
    toolRow->addWidget(hint);
    layout->addWidget(m_tools);

    connect(&paint, &StagePaint::paintPreparingChanged, this, &PaintBar::follow);
    connect(&paint, &StagePaint::paintRegionsChanged, this, &PaintBar::follow);
    connect(&paint, &StagePaint::paintColourChanged, this, &PaintBar::follow);
    connect(&paint, &StagePaint::paintModeChanged, this, &PaintBar::follow);
    connect(&builds, &BuildsModel::coloursRevisionChanged, this, &PaintBar::follow);
    // A new current run goes to followRun, which may start preparing; the other signals only
    // refresh what the bar shows.
    connect(&builds, &BuildsModel::currentRunChanged, this, &PaintBar::followRun);
    follow();
}

// Read from the visibility that follow set, and relative to the bar, so it is also right while the
// bar is hidden.
PaintBar::Content PaintBar::content() const
{
    if (m_preparing->isVisibleTo(this))
        return Content::preparing;
    return m_tooDense->isVisibleTo(this) ? Content::tooDense : Content::tools;
}

QList<PaintSwatch *> PaintBar::swatches() const
{
    QList<PaintSwatch *> shown;
    // The cast holds because fillSwatches is the only place that fills this row, and it adds
    // nothing but PaintSwatch widgets.
    for (int i = 0; i < m_swatches->count(); ++i)
        shown.append(static_cast<PaintSwatch *>(m_swatches->itemAt(i)->widget()));
    return shown;
}

void PaintBar::showEvent(QShowEvent *event)
{
    StagePanel::showEvent(event);
    // Forgetting the last run makes each showing prepare again, even for the same build, and
    // catches up on runs that changed while the bar was hidden.
    m_preparedFor.reset();
    followRun();
}

// Asks for preparation once per change of run. With run A prepared, another signal for A does
// nothing, while B prepares again. When the bar is shown without a run, both ids are empty and
// nothing is asked for.
void PaintBar::followRun()
{
    if (!isVisible())
        return;
    const std::optional<Run> &run = m_builds.currentRun();
    const std::optional<QUuid> id = run ? std::optional(run->id) : std::nullopt;
    if (id == m_preparedFor)
        return;
    // Stored before the call, so a signal that leads back here during it finds the ids equal and
    // stops.
    m_preparedFor = id;
    m_paint.preparePaint();
}

// Exactly one of the three contents is visible afterwards: the spinner while preparing, whatever
// the regions are; then the tools if there are regions, else the message.
void PaintBar::follow()
{
    const StagePaint &paint = m_paint;
    const bool preparing = paint.paintPreparing();
    m_preparing->setVisible(preparing);
    m_tooDense->setVisible(!preparing && !paint.paintRegions());
    m_tools->setVisible(!preparing && paint.paintRegions());
    // Rebuilt on every call, as a new paint colour changes which swatch is the current one.
    fillSwatches();
    m_well->setIcon(wellIcon(paint.paintColour()));
    m_mode->follow(paint.paintMode() == PaintMode::solid ? 0 : 1);
    const std::optional<MeshColours> &colours = m_builds.colours();
    // Without colours, or with colours that hold no hand paint, there is nothing to erase.
    m_eraser->setEnabled(colours && colours->hasPaint());
    adjustSize();
}

void PaintBar::fillSwatches()
{
    // Later: the swatch clicked may be the one whose signal got here.
    while (QLayoutItem *item = m_swatches->takeAt(0)) {
        // Deletion waits for the event loop, so the old swatch is hidden now to keep it from
        // showing beside the new ones.
        item->widget()->hide();
        item->widget()->deleteLater();
        // takeAt hands over the layout item but leaves the widget alone, so each is disposed of
        // separately.
        delete item;
    }
    StagePaint &paint = m_paint;
    for (const RGB &colour : paint.paintPalette()) {
        auto *swatch = new PaintSwatch(colour, colour == paint.paintColour(), m_tools);
        // The colour is captured by value because the palette entry may be gone by the time of the
        // click.
        connect(swatch, &QAbstractButton::clicked, this,
            [&paint, colour] { paint.setPaintColour(colour); });
        m_swatches->addWidget(swatch);
        // A child added to a parent already on screen stays hidden until shown; doing it here lets
        // the adjustSize in follow count it.
        swatch->show();
    }
}

void PaintBar::chooseColour()
{
    // A click while the dialog is open brings it to the front instead of making a second one.
    if (m_chooser) {
        m_chooser->raise();
        return;
    }
    const RGB current = m_paint.paintColour();
    auto *chooser = new QColorDialog(QColor(current.r, current.g, current.b), this);
    chooser->setAttribute(Qt::WA_DeleteOnClose);
    chooser->setWindowTitle(QStringLiteral("Colour"));
    StagePaint &paint = m_paint;
    // colorSelected comes only when the dialog is accepted, so cancelling leaves the paint colour
    // as it was. A colour whose hex text cannot be read back is ignored.
    connect(chooser, &QColorDialog::colorSelected, this, [&paint](const QColor &picked) {
        if (const std::optional<RGB> colour = RGB::fromHex(Accent::hex(picked)))
            paint.setPaintColour(*colour);
    });
    m_chooser = chooser;
    // open returns at once, so the choice arrives through the signal and the dialog has to outlive
    // this method.
    chooser->open();
}
