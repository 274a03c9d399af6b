#pragma once

#include "WexaCore/Library/BuildCard.h"

#include <QList>

// The cards of a run list: each stack stands once, where its first run stands.
namespace RunCards {

QList<BuildCard> cards(const QList<Run> &runs);

} // namespace RunCards
