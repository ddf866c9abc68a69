// Without libFuzzer: runs each file named on the command line, or each file in each
// folder named, through the fuzz target once.
#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cstdint>
#include <cstdio>

// Both paths through main, a named file or a folder's entries, hand the file's bytes to this entry
// point in the same process, so an abort inside it ends the run before the count is printed.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size);

static int replay(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        std::fprintf(stderr, "replay: cannot read %s\n", qPrintable(path));
        return 1;
    }
    const QByteArray data = file.readAll();
    LLVMFuzzerTestOneInput(reinterpret_cast<const std::uint8_t*>(data.constData()),
                           static_cast<std::size_t>(data.size()));
    return 0;
}

int main(int argc, char* argv[]) {
    int failures = 0, inputs = 0;
    for (int i = 1; i < argc; ++i) {
        const QString arg = QString::fromLocal8Bit(argv[i]);
        if (QFileInfo(arg).isDir()) {
            // Takes files directly in the folder; subfolders and hidden files are skipped.
            for (const QFileInfo& entry : QDir(arg).entryInfoList(QDir::Files)) {
                failures += replay(entry.filePath());
                ++inputs;
            }
        } else {
            failures += replay(arg);
            ++inputs;
        }
    }
    std::printf("replay: %d inputs\n", inputs);
    // An empty folder leaves inputs at 0 and exits 1, so replaying nothing cannot pass.
    return failures == 0 && inputs > 0 ? 0 : 1;
}
