// Runs one real rename or copy of a project, as the window does, for a test that kills it at a
// step it sees on disk. "rename <runs> <folder> <name> <script>..." renames the project folder and
// carries the scripts' build histories in the store at <runs>; "duplicate <source> <name>
// <folder>" copies a project into a folder. Exits 0 when done, 1 with the refusal on its error
// output, 2 for arguments it does not know.

#include "WexaCore/Library/Project.h"
#include "WexaCore/Library/ProjectCopy.h"
#include "WexaCore/Library/ProjectRename.h"
#include "WexaCore/Library/RunStore.h"
#include "WexaCore/Support/Error.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QStringList>

#include <cstdio>

int main(int argc, char **argv)
{
    QCoreApplication application(argc, argv);
    const QStringList arguments = application.arguments().mid(1);
    try {
        if (arguments.size() >= 5 && arguments.at(0) == QLatin1String("rename")) {
            const QString folder = arguments.at(2);
            Project project {folder, QFileInfo(folder).fileName(), QFileInfo(folder).path(), {},
                std::nullopt, std::nullopt};
            for (const QString &script : arguments.mid(4))
                project.scripts.append({script, true});
            Library::rename(project, arguments.at(3), RunStore(arguments.at(1)));
            return 0;
        }
        if (arguments.size() == 4 && arguments.at(0) == QLatin1String("duplicate")) {
            ProjectCopy::duplicate(arguments.at(1), arguments.at(2), arguments.at(3));
            return 0;
        }
    } catch (const TolvanError &error) {
        std::fprintf(stderr, "%s\n", error.what());
        return 1;
    }
    return 2;
}
