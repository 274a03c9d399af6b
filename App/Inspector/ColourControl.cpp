/*
 * Shows a colour as a swatch beside its text and lets the user pick another in a dialog. display()
 * sets both from the value; pick() only emits edited() and leaves the swatch and text for a later
 * display() to change.
 */
#include "App/Inspector/ColourControl.h"

#include "App/Theme/Accent.h"
#include "App/Theme/ThemedLabel.h"

#include <QColorDialog>
#include <QHBoxLayout>
#include <QPainter>
#include <QPushButton>

namespace {

// A button showing a colour swatch.
class Well : public QPushButton
{
public:
    Well(const QColor &colour, QWidget *parent)
        : QPushButton(parent)
        , m_colour(colour)
    {
        setFixedSize(44, 24);
    }

protected:
    void paintEvent(QPaintEvent *event) override
    {
        QPushButton::paintEvent(event);
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(QPen(Theme::Colors::border.resolved(), 1));
        painter.setBrush(m_colour);
        // The inset leaves a swatch of 33 by 13 in the 44 by 24 button. The half pixels centre the
        // one-pixel border on whole pixels, which keeps its straight edges sharp.
        painter.drawRoundedRect(QRectF(rect()).adjusted(5.5, 5.5, -5.5, -5.5), 3, 3);
    }

private:
    // A reference to the control's own colour, so a change there needs only an update() of the
    // well. It must stay valid for as long as the well is painted.
    const QColor &m_colour;
};

} // namespace

ColourControl::ColourControl(QWidget *parent)
    : ParamControl(parent)
    , m_well(new Well(m_colour, this))
    , m_text(new ThemedLabel(Theme::Colors::textMuted, Theme::Fonts::mono(), this))
{
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(8);
    row->addWidget(m_well);
    row->addWidget(m_text, 1);
    setFocusProxy(m_well);
    connect(m_well, &QPushButton::clicked, this, &ColourControl::pick);
}

void ColourControl::display(const ParamValue &value)
{
    const std::optional<QString> text = value.asString();
    // A value that is not a string gives a black swatch and an empty text.
    m_colour = Accent::color(text.value_or(QStringLiteral("#000000")));
    m_text->setText(text.value_or(QString()));
    m_well->update();
}

void ColourControl::pick()
{
    auto *sheet = new QColorDialog(m_colour, window());
    sheet->setAttribute(Qt::WA_DeleteOnClose);
    sheet->setOption(QColorDialog::DontUseNativeDialog);
    sheet->setWindowModality(Qt::WindowModal);
    sheet->setWindowTitle(accessibleName());
    // Sent only when the dialog is accepted, so cancelling emits nothing.
    connect(sheet, &QColorDialog::colorSelected, this,
        [this](const QColor &picked) { Q_EMIT edited(ParamValue::string(Accent::hex(picked))); });
    // open() returns without waiting, hence a dialog on the heap that deletes itself when closed.
    sheet->open();
}
