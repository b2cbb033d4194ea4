// A deterministic mutation loop around a fuzz harness, for the test run: the seed files are run
// as they are, then a fixed number of mutants made from them with a fixed random seed (bit
// flips, byte changes, insertions and deletions, duplicated ranges, splices of two seeds, and
// tokens the file formats care about). The same runs every time, so a failure reproduces.
//
// usage: fuzz-driver [--runs N] [--seed S] SEED_FILE_OR_DIRECTORY...

#include "FuzzTarget.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

namespace {

constexpr std::size_t kMaxInput = 1 << 16;

const char* const kTokens[] = {
    "Version",
    "Version=",
    "Version:\t",
    "=",
    ":",
    "\t",
    " ",
    "\r\n",
    "\n",
    "\r",
    "-",
    ".",
    "0",
    "1",
    "4",
    "6",
    "100",
    "101",
    "-1",
    "2147483647",
    "-2147483648",
    "99999999999999999999",
    "nan",
    "inf",
    "-inf",
    "1e39",
    "1e-45",
    "0x1p3",
    "Segments=",
    "Samples:\t ",
    "Units=",
    "Units:\t",
    "dBuV/Hz",
    "dBmV",
    "[Graph]",
    "[Options]",
    "[Paths]",
    "SpecLimit=",
    "Range1=",
    "Limit=",
    "\"",
    "'",
    ";",
    "[",
    "]",
    "\xff",
    "\x80",
    "\xc3\xa9",
    "" /* a NUL byte */,
};

std::string ReadFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

void Mutate(std::string& data, const std::vector<std::string>& seeds, std::mt19937& rng) {
    auto pick = [&rng](std::size_t n) {
        return n == 0 ? std::size_t{0} : std::uniform_int_distribution<std::size_t>(0, n - 1)(rng);
    };
    const int count = 1 + static_cast<int>(pick(4));
    for (int m = 0; m < count; ++m) {
        switch (pick(8)) {
        case 0: // flip a bit
            if (!data.empty()) {
                data[pick(data.size())] ^= static_cast<char>(1 << pick(8));
            }
            break;
        case 1: // set a byte
            if (!data.empty()) {
                data[pick(data.size())] = static_cast<char>(pick(256));
            }
            break;
        case 2: // insert a byte
            data.insert(pick(data.size() + 1), 1, static_cast<char>(pick(256)));
            break;
        case 3: { // delete a range
            if (!data.empty()) {
                std::size_t at = pick(data.size());
                data.erase(at, 1 + pick(std::min<std::size_t>(32, data.size() - at)));
            }
            break;
        }
        case 4: { // duplicate a range
            if (!data.empty()) {
                std::size_t at = pick(data.size());
                std::string piece = data.substr(at, 1 + pick(64));
                data.insert(pick(data.size() + 1), piece);
            }
            break;
        }
        case 5: // splice with another seed
            if (!seeds.empty()) {
                const std::string& other = seeds[pick(seeds.size())];
                std::size_t cut = pick(data.size() + 1);
                data = data.substr(0, cut) + other.substr(pick(other.size() + 1));
            }
            break;
        case 6: { // a token the formats care about
            std::string token = kTokens[pick(sizeof kTokens / sizeof kTokens[0])];
            if (token.empty()) {
                token.assign(1, '\0');
            }
            data.insert(pick(data.size() + 1), token);
            break;
        }
        default: // truncate
            data.resize(pick(data.size() + 1));
            break;
        }
    }
    if (data.size() > kMaxInput) {
        data.resize(kMaxInput);
    }
}

int Run(const std::string& data) {
    return LLVMFuzzerTestOneInput(reinterpret_cast<const std::uint8_t*>(data.data()), data.size());
}

} // namespace

int main(int argc, char** argv) {
    long runs = 2000;
    unsigned seed = 20260315;
    std::vector<std::string> seeds;
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        if (arg == "--runs" && i + 1 < argc) {
            runs = std::strtol(argv[++i], nullptr, 10);
        } else if (arg == "--seed" && i + 1 < argc) {
            seed = static_cast<unsigned>(std::strtoul(argv[++i], nullptr, 10));
        } else if (std::filesystem::is_directory(arg)) {
            for (const auto& entry : std::filesystem::directory_iterator(arg)) {
                if (entry.is_regular_file()) {
                    seeds.push_back(ReadFile(entry.path()));
                }
            }
        } else {
            seeds.push_back(ReadFile(arg));
        }
    }
    seeds.push_back(std::string());

    for (const std::string& s : seeds) {
        Run(s);
    }
    std::mt19937 rng(seed);
    std::string last;
    for (long r = 0; r < runs; ++r) {
        // Mostly fresh mutants of a seed; sometimes the last mutant mutated further.
        std::string data = (r % 4 == 3) ? last : seeds[rng() % seeds.size()];
        Mutate(data, seeds, rng);
        Run(data);
        last = std::move(data);
    }
    std::printf("%ld mutated inputs and %zu seeds run\n", runs, seeds.size());
    return 0;
}
