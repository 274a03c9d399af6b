#pragma once

#include <QColorDialog>
#include <QList>
#include <QPointer>
#include <QString>
#include <QWidget>

class QAbstractButton;

// A row of colour swatches and a custom colour chooser, opened window-modal with open(): the
// export sheet's twelve filament colours, or the accent presets of the settings. It marks the
// swatch of the colour it is given (in upper case for the filaments, as written for the accents)
// and reports a colour picked as upper-case "#RRGGBB".
class ColourSwatches : public QWidget
{
    Q_OBJECT

public:
    // The filament colours of the export sheet, in their order.
    static const QStringList &swatches();

    // The filament colours, matched in any letter case.
    explicit ColourSwatches(QWidget *parent = nullptr);
    ColourSwatches(QStringList colours, Qt::CaseSensitivity matching, QWidget *parent = nullptr);

    void setColour(const QString &hex);
    // The swatch marked as selected; none when the colour is not one of them.
    std::optional<qsizetype> selected() const;
    const QList<QAbstractButton *> &buttons() const { return m_swatches; }
    QAbstractButton *customButton() const { return m_custom; }
    // The custom chooser while it is open.
    QColorDialog *chooser() const { return m_chooser; }

Q_SIGNALS:
    void picked(const QString &hex);

private:
    void openChooser();

    QStringList m_colours;
    Qt::CaseSensitivity m_matching;
    QString m_colour;
    QList<QAbstractButton *> m_swatches;
    QAbstractButton *m_custom;
    QPointer<QColorDialog> m_chooser;
};
