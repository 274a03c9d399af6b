#include "WexaCore/Scripts/SourceConflict.h"

#include "WexaCore/Scripts/TextDiff.h"

#include <QDebug>

QString SourceConflict::diskDiff() const
{
    return TextDiff::unified(base, theirs);
}

QString SourceConflict::mineDiff() const
{
    return TextDiff::unified(theirs, mine);
}

QDebug operator<<(QDebug debug, const SourceConflict &conflict)
{
    QDebugStateSaver saver(debug);
    debug.nospace() << "SourceConflict(" << conflict.path << ", base " << conflict.base << ", mine "
                    << conflict.mine << ", theirs " << conflict.theirs << ", "
                    << conflict.diskLineEnding << ')';
    return debug;
}
