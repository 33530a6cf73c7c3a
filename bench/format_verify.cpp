// Checks formatNumber against MPFR's exact decimal conversion for every finite single-precision
// value, both signs, spread over all cores. Prints how many values were checked and how many
// differ, with the first few that do.

#include <algorithm>
#include <atomic>
#include <bit>
#include <cinttypes>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "console/numbers.h"
#include "tests/unit/format_reference.h"

namespace yagi {

namespace {

struct Tally {
    std::uint64_t checked = 0;
    std::uint64_t differing = 0;
};

std::mutex reportLock;
int reported = 0;

Tally checkRange(std::uint64_t first, std::uint64_t last) {
    ReferenceNumber r;
    Tally t;
    for (std::uint64_t bits = first; bits < last; ++bits) {
        const float f = std::bit_cast<float>(static_cast<std::uint32_t>(bits));
        if (!std::isfinite(f)) continue;
        ++t.checked;
        const std::string actual = formatNumber(f);
        if (actual != referenceFreeForm(r, f)) {
            ++t.differing;
            const std::lock_guard<std::mutex> lock(reportLock);
            if (++reported <= 20) {
                std::printf("differs: bits 0x%08" PRIx64 " got [%s] expected [%s]\n", bits,
                            actual.c_str(), referenceFreeForm(r, f).c_str());
            }
        }
    }
    return t;
}

}  // namespace

}  // namespace yagi

using namespace yagi;

int main() {
    const unsigned threads = std::max(1u, std::thread::hardware_concurrency());
    constexpr std::uint64_t kAll = std::uint64_t{1} << 32;
    constexpr std::uint64_t kChunk = std::uint64_t{1} << 20;
    std::vector<Tally> tallies(threads);
    std::vector<std::thread> workers;
    std::atomic<std::uint64_t> next{0};
    for (unsigned i = 0; i < threads; ++i) {
        workers.emplace_back([&, i] {
            for (;;) {
                const std::uint64_t start = next.fetch_add(kChunk);
                if (start >= kAll) break;
                const Tally t = checkRange(start, start + kChunk);
                tallies[i].checked += t.checked;
                tallies[i].differing += t.differing;
            }
        });
    }
    for (std::thread& w : workers) w.join();
    Tally total;
    for (const Tally& t : tallies) {
        total.checked += t.checked;
        total.differing += t.differing;
    }
    std::printf("threads: %u\nchecked: %" PRIu64 "\ndiffering: %" PRIu64 "\n", threads,
                total.checked, total.differing);
    return total.differing == 0 ? 0 : 1;
}
