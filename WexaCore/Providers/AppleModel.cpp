#include "WexaCore/Providers/AppleModel.h"

namespace AppleModel {

namespace {

const QString unavailableText
    = QStringLiteral("The on-device model is not available on this system.");

} // namespace

Unavailable::Unavailable()
    : TolvanError(unavailableText)
{ }

QString status()
{
    return unavailableText;
}

QCoro::Task<Answer> test()
{
    throw Unavailable();
    co_return Answer {};
}

} // namespace AppleModel
