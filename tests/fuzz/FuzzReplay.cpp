// Every fuzz target's kept corpus, run once through the target's own checks, without libFuzzer and
// with the project's compiler: an input that once found a fault fails here if the fault comes back.
// Usage: wumpets_fuzz_replay CORPUS_DIR (one folder per target, named as the target).
#include <QDir>
#include <QFile>
#include <cstdint>
#include <cstdio>

#define FUZZ_TARGET(name) extern "C" int name##TestOneInput(const uint8_t* data, size_t size);
#include "FuzzTargets.inc"
#undef FUZZ_TARGET

namespace {

struct Target {
    const char* name;
    int (*run)(const uint8_t*, size_t);
};

const Target targets[] = {
#define FUZZ_TARGET(name) {#name, name##TestOneInput},
#include "FuzzTargets.inc"
#undef FUZZ_TARGET
};

}

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s CORPUS_DIR\n", argv[0]);
        return 2;
    }
    int inputs = 0;
    for (const Target& target : targets) {
        const QDir folder(QString::fromLocal8Bit(argv[1]) + QLatin1Char('/') + QLatin1String(target.name));
        const QStringList files = folder.entryList(QDir::Files, QDir::Name);
        if (files.isEmpty()) {
            std::fprintf(stderr, "%s: no corpus in %s\n", target.name, qPrintable(folder.path()));
            return 1;
        }
        for (const QString& name : files) {
            QFile file(folder.filePath(name));
            if (!file.open(QIODevice::ReadOnly)) {
                std::fprintf(stderr, "%s: cannot read %s\n", target.name, qPrintable(file.fileName()));
                return 1;
            }
            const QByteArray bytes = file.readAll();
            std::fprintf(stderr, "%s %s\n", target.name, qPrintable(name)); // the last line names an input that crashes
            target.run(reinterpret_cast<const uint8_t*>(bytes.constData()), size_t(bytes.size()));
            ++inputs;
        }
    }
    // On stderr: some targets silence the backend's log by sending stdout elsewhere.
    std::fprintf(stderr, "replayed %d inputs of %zu fuzz targets\n", inputs, std::size(targets));
    return 0;
}
