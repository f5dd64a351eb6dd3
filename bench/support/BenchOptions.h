#pragma once
// The options the real-document comparisons share: `--runs N` pairs, and
// `--dir DIR` where the documents are made once and kept for later runs
// (a temporary folder otherwise).
#include <QString>

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace davu::bench {

struct BenchOptions {
    int runs;
    QString dir; // empty: a temporary folder
};

inline BenchOptions benchOptions(int argc, char** argv, int defaultRuns)
{
    BenchOptions options{defaultRuns, {}};
    for (int i = 1; i + 1 < argc; ++i) {
        if (std::strcmp(argv[i], "--runs") == 0)
            options.runs = std::max(1, std::atoi(argv[i + 1]));
        if (std::strcmp(argv[i], "--dir") == 0)
            options.dir = QString::fromLocal8Bit(argv[i + 1]);
    }
    return options;
}

} // namespace davu::bench
