// Replays a fuzz target's corpus as a regression test, without the fuzzer runtime.
#include <QDir>
#include <QFile>
#include <QTextStream>

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);

int main(int argc, char* argv[]) {
    // Each setup failure has its own exit code: 2 for wrong arguments, 3 for no inputs, 4 for an
    // unreadable file.
    if (argc != 2)
        return 2;
    const QDir corpus(QString::fromLocal8Bit(argv[1]));
    const QStringList files = corpus.entryList(QDir::Files);
    // A missing directory also lists as empty, so a wrong path fails here instead of passing with
    // nothing replayed.
    if (files.isEmpty())
        return 3;
    for (const QString& name : files) {
        QFile file(corpus.filePath(name));
        if (!file.open(QIODevice::ReadOnly))
            return 4;
        const QByteArray data = file.readAll();
        // The result is ignored: a target reports failure by trapping, which ends this process.
        LLVMFuzzerTestOneInput(reinterpret_cast<const uint8_t*>(data.constData()),
                               size_t(data.size()));
    }
    QTextStream(stdout) << "replayed " << files.size() << " inputs\n";
    return 0;
}
