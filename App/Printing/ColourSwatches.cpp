#include "App/Printing/ColourSwatches.h"

#include "App/Theme/Accent.h"
#include "App/Theme/Theme.h"

#include <QAbstractButton>
#include <QColorDialog>
#include <QHBoxLayout>
#include <QPainter>
#include <QToolButton>

namespace {

constexpr int circle = 18;
constexpr int ringGap = 4;

// A filled circle of one colour, ringed when it is the selected one.
class Swatch : public QAbstractButton
{
public:
    Swatch(const QString &hex, QWidget *parent)
        : QAbstractButton(parent)
        , m_hex(hex)
    {
        setToolTip(hex);
        setAccessibleName(hex);
        setCheckable(true);
        setCursor(Qt::PointingHandCursor);
        setFixedSize(circle + 2 * ringGap + 2, circle + 2 * ringGap + 2);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const QRectF disc
            = QRectF(rect()).adjusted(ringGap + 1, ringGap + 1, -ringGap - 1, -ringGap - 1);
        painter.setBrush(Accent::color(m_hex));
        painter.setPen(QPen(QColor(Theme::Colors::borderStrong), 1));
        painter.drawEllipse(disc);
        if (isChecked()) {
            painter.setBrush(Qt::NoBrush);
            painter.setPen(QPen(QColor(Theme::Colors::text), 2));
            painter.drawEllipse(disc.adjusted(-ringGap, -ringGap, ringGap, ringGap));
        }
    }

private:
    QString m_hex;
};

} // namespace

const QStringList &ColourSwatches::swatches()
{
    static const QStringList all {QStringLiteral("#000000"), QStringLiteral("#FFFFFF"),
        QStringLiteral("#8A8D91"), QStringLiteral("#E5484D"), QStringLiteral("#F76B15"),
        QStringLiteral("#FFB224"), QStringLiteral("#46A758"), QStringLiteral("#12A594"),
        QStringLiteral("#0090FF"), QStringLiteral("#6E56CF"), QStringLiteral("#D6409F"),
        QStringLiteral("#7B5B3A")};
    return all;
}

ColourSwatches::ColourSwatches(QWidget *parent)
    : ColourSwatches(swatches(), Qt::CaseInsensitive, parent)
{ }

ColourSwatches::ColourSwatches(QStringList colours, Qt::CaseSensitivity matching, QWidget *parent)
    : QWidget(parent)
    , m_colours(std::move(colours))
    , m_matching(matching)
{
    auto *line = new QHBoxLayout(this);
    line->setContentsMargins(0, 0, 0, 0);
    line->setSpacing(0);
    for (const QString &hex : std::as_const(m_colours)) {
        auto *swatch = new Swatch(hex, this);
        connect(swatch, &QAbstractButton::clicked, this, [this, hex] {
            // The mark follows the colour the owner gives back, not the click.
            setColour(m_colour);
            Q_EMIT picked(hex);
        });
        line->addWidget(swatch);
        m_swatches.append(swatch);
    }
    auto *custom = new QToolButton(this);
    custom->setObjectName(QStringLiteral("custom"));
    custom->setText(QStringLiteral("Custom"));
    custom->setAccessibleName(QStringLiteral("Custom"));
    custom->setToolTip(QStringLiteral("Custom"));
    custom->setFixedSize(circle + 8, circle + 8);
    connect(custom, &QToolButton::clicked, this, &ColourSwatches::openChooser);
    line->addSpacing(4);
    line->addWidget(custom);
    m_custom = custom;
    setColour(m_colours.value(0));
}

void ColourSwatches::setColour(const QString &hex)
{
    m_colour = hex;
    const std::optional<qsizetype> marked = selected();
    for (qsizetype at = 0; at < m_swatches.size(); ++at)
        m_swatches.at(at)->setChecked(marked == at);
    QPixmap well(12, 12);
    well.fill(Accent::color(hex));
    static_cast<QToolButton *>(m_custom)->setIcon(QIcon(well));
}

std::optional<qsizetype> ColourSwatches::selected() const
{
    for (qsizetype at = 0; at < m_colours.size(); ++at) {
        if (m_colours.at(at).compare(m_colour, m_matching) == 0)
            return at;
    }
    return std::nullopt;
}

void ColourSwatches::openChooser()
{
    if (m_chooser && m_chooser->isVisible())
        return;
    auto *chooser = new QColorDialog(Accent::color(m_colour), this);
    chooser->setAttribute(Qt::WA_DeleteOnClose);
    chooser->setWindowModality(Qt::WindowModal);
    chooser->setOption(QColorDialog::ShowAlphaChannel, false);
    connect(chooser, &QColorDialog::colorSelected, this,
        [this](const QColor &colour) { Q_EMIT picked(Accent::hex(colour)); });
    m_chooser = chooser;
    chooser->open();
}
