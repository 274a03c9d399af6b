/*
 * Holds the history strip's cards and answers lookups by card or by build. reload() makes the
 * cards anew from the visible builds and hands them to patch(), with the card's id as the key.
 * Rows shift as cards come and go, so keep the id of a card or build and ask rowOf() or
 * rowHolding() again, rather than keep a row number.
 */
#include "App/History/HistoryCards.h"

#include "App/History/CardText.h"
#include "App/Studio/BuildHistory.h"
#include "App/Studio/BuildsModel.h"

#include "WexaCore/Library/RunCards.h"

HistoryCards::HistoryCards(const BuildsModel &builds, const BuildHistory &history, QObject *parent)
    : PatchedListModel(parent)
    , m_history(history)
{
    connect(&builds, &BuildsModel::runsChanged, this, &HistoryCards::reload);
    connect(&history, &BuildHistory::exportedOnlyChanged, this, &HistoryCards::reload);
    // The first fill needs no patch, since no view can be attached to the model yet.
    m_cards = RunCards::cards(history.visibleRuns());
}

int HistoryCards::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_cards.size());
}

QVariant HistoryCards::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= m_cards.size())
        return {};
    const BuildCard &card = m_cards.at(index.row());
    if (role == Qt::DisplayRole)
        return card.id;
    // What a screen reader says of the card: its name or time, or the stack's title.
    if (role == Qt::AccessibleTextRole)
        return card.isStack() ? CardText::stackTitle(card)
                              : card.cover().name.value_or(CardText::time(card.cover()));
    return {};
}

int HistoryCards::rowOf(const QString &cardId) const
{
    for (qsizetype row = 0; row < m_cards.size(); ++row) {
        if (m_cards.at(row).id == cardId)
            return int(row);
    }
    return -1;
}

int HistoryCards::rowHolding(const std::optional<QUuid> &run) const
{
    if (!run)
        return -1;
    // A build inside a stack gives the stack's row, whether or not it is the cover.
    for (qsizetype row = 0; row < m_cards.size(); ++row) {
        for (const Run &kept : m_cards.at(row).runs) {
            if (kept.id == *run)
                return int(row);
        }
    }
    return -1;
}

void HistoryCards::reload()
{
    patch(m_cards, RunCards::cards(m_history.visibleRuns()),
        [](const BuildCard &card) -> const QString & { return card.id; });
}
