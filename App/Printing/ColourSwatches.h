#pragma once

#include <QColorDialog>
#include <QList>
#include <QPointer>
#include <QString>
#include <QWidget>

class QAbstractButton;

// The colour row of the export sheet: twelve swatches of common filament colours and a custom
// colour chooser, opened window-modal with open(). It marks the swatch of the colour it is given
// (compared in upper case) and reports a colour picked as upper-case "#RRGGBB".
class ColourSwatches : public QWidget
{
    Q_OBJECT

public:
    // The swatches' colours, in their order.
    static const QStringList &swatches();

    explicit ColourSwatches(QWidget *parent = nullptr);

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

    QString m_colour;
    QList<QAbstractButton *> m_swatches;
    QAbstractButton *m_custom;
    QPointer<QColorDialog> m_chooser;
};
