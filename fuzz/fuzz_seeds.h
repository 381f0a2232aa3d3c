#pragma once

// Seed inputs for a fuzz target: written into the corpus folder (the first argument that is not
// an option) when that folder is empty, so every run starts from valid documents.

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QList>

namespace fuzz_seeds {

inline void writeIfEmpty(int argc, char** argv, const QList<QByteArray>& seeds)
{
    for (int i = 1; i < argc; ++i) {
        if (argv[i][0] == '-') continue;
        QDir corpus(QString::fromLocal8Bit(argv[i]));
        if (!corpus.exists() || !corpus.isEmpty()) return;
        for (qsizetype n = 0; n < seeds.size(); ++n) {
            QFile file(corpus.filePath(QStringLiteral("seed%1").arg(n)));
            if (file.open(QIODevice::WriteOnly)) file.write(seeds[n]);
        }
        return;
    }
}

} // namespace fuzz_seeds
