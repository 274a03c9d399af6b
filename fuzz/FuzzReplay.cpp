// A fuzz target's entry function run over every file of its corpus folder in the ordinary
// build: an input that once crashed a reader is committed there, so each test run reads it again
// and a fixed crash cannot come back unnoticed.
#include <QDir>
#include <QFile>

#include <cstdint>
#include <cstdio>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size);

int main(int argc, char **argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "Usage: %s <corpus folder>\n", argv[0]);
        return 2;
    }
    const QDir folder(QString::fromLocal8Bit(argv[1]));
    const QFileInfoList inputs = folder.entryInfoList(QDir::Files, QDir::Name);
    if (inputs.isEmpty()) {
        std::fprintf(stderr, "The corpus folder \"%s\" holds no inputs.\n", argv[1]);
        return 1;
    }
    for (const QFileInfo &input : inputs) {
        QFile file(input.filePath());
        if (!file.open(QIODevice::ReadOnly)) {
            std::fprintf(stderr, "Cannot read \"%s\".\n", qPrintable(input.filePath()));
            return 1;
        }
        const QByteArray bytes = file.readAll();
        // Printed first, so the input that crashes is the last one named.
        std::fprintf(stderr, "%s\n", qPrintable(input.fileName()));
        LLVMFuzzerTestOneInput(
            reinterpret_cast<const uint8_t *>(bytes.constData()), size_t(bytes.size()));
    }
    std::printf("Replayed %lld inputs.\n", static_cast<long long>(inputs.size()));
    return 0;
}
