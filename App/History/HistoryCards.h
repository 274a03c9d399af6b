#pragma once

#include "App/History/PatchedListModel.h"

#include "WexaCore/Library/BuildCard.h"

#include <QUuid>

#include <optional>

class BuildHistory;
class BuildsModel;

// The cards of the history strip as a list model: RunCards::cards of the builds the strip
// lists, made again whenever the builds or the "Exported only" filter change and patched in,
// so only the cards that changed are reported. The delegate paints each card from card(); the
// model keeps nothing else.
class HistoryCards : public PatchedListModel
{
    Q_OBJECT

public:
    HistoryCards(const BuildsModel &builds, const BuildHistory &history, QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;

    const QList<BuildCard> &cards() const { return m_cards; }
    const BuildCard &card(int row) const { return m_cards.at(row); }
    // The row of the card with this id; -1 for none.
    int rowOf(const QString &cardId) const;
    // The row of the first card holding the build; -1 for none.
    int rowHolding(const std::optional<QUuid> &run) const;

private:
    void reload();

    const BuildHistory &m_history;
    QList<BuildCard> m_cards;
};
