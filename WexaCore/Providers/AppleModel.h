#pragma once

#include "WexaCore/Support/Error.h"

#include <QString>

#include <qcoro/qcorotask.h>

// The platform's on-device language model. This system has none, so it always reports itself
// unavailable and its one-word test fails with that sentence; it is never a chat model.
namespace AppleModel {

struct Answer
{
    QString text;
};

// The failure of the on-device model.
class Unavailable : public TolvanError
{
public:
    Unavailable();
};

// The availability line shown in the provider's row; never waits.
QString status();

// Asks the model for one word. Throws Unavailable here.
QCoro::Task<Answer> test();

} // namespace AppleModel
