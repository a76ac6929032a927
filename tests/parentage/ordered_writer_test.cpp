/*
 * Drives OrderedWriter with units whose right output can be worked out in advance. run_unit()
 * calls the test's hook before each piece, appends the piece to the slot's text and reports how
 * much the slot holds; deliver() moves that text to `written`, and discard() drops it. A hook that
 * throws thus fails a unit at a chosen piece. Tests that expect success compare `written` with
 * expected(), so a lost, doubled or misplaced piece shows up; the last test checks which exception
 * leaves run().
 */
#include "parentage/ordered_writer.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <new>
#include <random>
#include <string>
#include <thread>
#include <vector>

namespace morvanti {
namespace {

// Units that write their number a number of times, one piece at a time, and
// may fail as the test says on their first attempt.
class CountingUnits final : public OrderedUnits {
   public:
    CountingUnits(std::vector<std::size_t> lengths, std::function<void(std::size_t unit, std::size_t piece)> hook)
        : lengths_(std::move(lengths)), hook_(std::move(hook)) {}

    std::size_t unit_count() const override { return lengths_.size(); }
    void prepare_slots(std::size_t count) override { slots_.assign(count, {}); }
    void prepare_thread(std::size_t) override {}
    void release_thread(std::size_t) override {}
    void run_unit(std::size_t unit, std::size_t, std::size_t slot, UnitProgress& progress) override {
        for (std::size_t piece = 0; piece < lengths_[unit]; ++piece) {
            // The hook comes before the append, so a unit failing at piece 3 leaves three pieces
            // in its slot; unless they are dropped, the next attempt would add to them.
            if (hook_) hook_(unit, piece);
            slots_[slot] += std::to_string(unit) + ",";
            // The size is read anew after each piece, so text that deliver() has taken out no
            // longer counts.
            progress.held(slots_[slot].size());
        }
    }
    bool deliver(std::size_t slot) override {
        // `written` has no lock: deliveries must not overlap, and they must come in unit order for
        // the text to match expected().
        written += slots_[slot];
        slots_[slot].clear();
        return true;
    }
    void discard(std::size_t slot) override { slots_[slot].clear(); }

    std::string expected() const {
        std::string text;
        for (std::size_t unit = 0; unit < lengths_.size(); ++unit)
            for (std::size_t piece = 0; piece < lengths_[unit]; ++piece) text += std::to_string(unit) + ",";
        return text;
    }

    std::string written;

   private:
    std::vector<std::size_t> lengths_;
    std::function<void(std::size_t, std::size_t)> hook_;
    std::vector<std::string> slots_;
};

TEST(OrderedWriter, UnitsThatRunOutOfMemoryAreRunAgainAndTheOutputKeepsItsOrder) {
    for (std::uint32_t seed = 1; seed <= 30; ++seed) {
        std::mt19937 random(seed);
        std::vector<std::size_t> lengths(1 + random() % 200);
        for (std::size_t& length : lengths) length = random() % 4 == 0 ? 0 : random() % 300;
        // About one unit in ten fails on its first attempt, some part way.
        std::vector<std::size_t> fail_at(lengths.size(), SIZE_MAX);
        for (std::size_t unit = 0; unit < lengths.size(); ++unit)
            if (random() % 10 == 0 && lengths[unit] > 0) fail_at[unit] = random() % lengths[unit];
        std::vector<std::atomic<bool>> failed(lengths.size());
        const int threads = 2 + static_cast<int>(seed % 7);
        // Every failure retires a thread: one is always left.
        std::atomic<int> failures_left{threads - 1};
        CountingUnits units(lengths, [&](std::size_t unit, std::size_t piece) {
            // The order of the tests matters. exchange() lets a unit reach the budget once, so its
            // second attempt passes the same piece without spending a failure. Once the budget is
            // used up, the remaining marked units simply run through.
            if (piece == fail_at[unit] && !failed[unit].exchange(true) && failures_left.fetch_sub(1) > 0)
                throw std::bad_alloc();
        });
        // Even seeds make the first piece exceed the limit, as "0," is already 2 bytes; with 400,
        // units of short output stay below it.
        const std::size_t held_limit = seed % 2 == 0 ? 1 : 400;
        OrderedWriter(units, {threads, held_limit, InjectedFailure::none, 0}).run();
        ASSERT_EQ(units.written, units.expected()) << "seed " << seed;
    }
}

TEST(OrderedWriter, AUnitWaitingToWriteEarlyGivesWayToAnEarlierUnitHandedBack) {
    // Unit 1 outgrows the held limit and waits for unit 0; unit 0 then runs
    // out of memory and its thread retires, so the one thread left, waiting
    // in unit 1, must take unit 0 over.
    std::atomic<bool> unit1_waits{false};
    std::atomic<bool> unit0_failed{false};
    CountingUnits units({3, 5, 2}, [&](std::size_t unit, std::size_t) {
        if (unit == 1) unit1_waits = true;
        if (unit == 0 && !unit0_failed) {
            while (!unit1_waits) std::this_thread::yield();
            // The flag is set in the hook, before unit 1 has appended its piece and reported its
            // size; the pause gives it time to get from there into the wait.
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
            // Set before the throw, so that the second attempt at unit 0 succeeds.
            unit0_failed = true;
            throw std::bad_alloc();
        }
    });
    OrderedWriter(units, {2, 1, InjectedFailure::none, 0}).run();
    EXPECT_EQ(units.written, units.expected());
}

TEST(OrderedWriter, TheLastThreadOutOfMemoryAndAnyOtherFailureReachTheCaller) {
    for (const int threads : {1, 2, 5}) {
        // Every attempt fails here, whichever thread makes it, so no thread is left to take a unit
        // over.
        CountingUnits out_of_memory(std::vector<std::size_t>(50, 20),
                                    [](std::size_t, std::size_t) { throw std::bad_alloc(); });
        EXPECT_THROW(OrderedWriter(out_of_memory, {threads, 1, InjectedFailure::none, 0}).run(), std::bad_alloc);
        CountingUnits error(std::vector<std::size_t>(50, 20), [](std::size_t unit, std::size_t) {
            if (unit == 17) throw std::logic_error("unit 17");
        });
        EXPECT_THROW(OrderedWriter(error, {threads, 1, InjectedFailure::none, 0}).run(), std::logic_error);
    }
}

}  // namespace
}  // namespace morvanti
